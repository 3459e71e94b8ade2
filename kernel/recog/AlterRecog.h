#pragma once

#include <vector>

// Chooses the accidental of a tone outside the key from the amplitudes of the
// twelve pitch classes sounding around it. Stateless.
class AlterRecog
{
public:
    // +1 sharp, -1 flat, 0 when the tone is diatonic in the major key of
    // fifths (-6 .. 6; others are fatal). ampl holds one amplitude per
    // absolute pitch class C .. B (length 12, else fatal). evidence, when
    // given, receives the summed absolute weighted amplitudes (-1 for a
    // diatonic tone). A tie, also an all-zero context, gives the sharp.
    static int recogAlter(int fifths, int pitch, const std::vector<double>& ampl, double* evidence);
};
