/*
 * Moves the tone and its context to positions above the key's tonic, so that one weight table
 * serves all keys, and lets the sign of the summed weighted amplitudes choose sharp or flat.
 */
#include "recog/AlterRecog.h"

#include <cmath>

#include "analysis/PitchHelpers.h"
#include "tools/Err.h"

namespace {

// Rows: the tone's pitch class above the key tonic; columns: a context pitch
// class above the tonic. Positive weights speak for the sharp spelling.
const int AlterRecog_weights[12][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 1, 0, 1, -1, 0, 0, 0, 1, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, -1, 0, 1, -1, 0, -1, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 0, 1, -1, 0, 1, 0, 1, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 1, -1, 0, -1, 0, 1, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

} // namespace

int AlterRecog::recogAlter(int fifths, int pitch, const std::vector<double>& ampl, double* evidence)
{
    if (fifths < -6 || fifths > 6)
        ERR(QStringLiteral("AlterRecog::recogAlter - Invalid key"));
    if (ampl.size() != 12)
        ERR(QStringLiteral("AlterRecog::recogAlter - Invalid ampl vector length"));
    // A fifth is 7 semitones: with fifths = 1, pitch 65 becomes 58, which is class 10 and selects
    // row 10.
    const int c = pitchClass(pitch - 7 * fifths);
    if (!isBlackKey(c)) {
        if (evidence)
            *evidence = -1.0;
        return 0;
    }
    double total = 0.0;
    double sumAbs = 0.0;
    for (int i = 0; i < 12; ++i) {
        // In C major, pitch 66 with F at 1.0 and A at 0.4 gives -1.0 + 0.4 = -0.6, so a flat, with
        // evidence 1.4.
        const double d = AlterRecog_weights[c][pitchClass(i - 7 * fifths)] * ampl[size_t(i)];
        total += d;
        sumAbs += std::fabs(d);
    }
    if (evidence)
        *evidence = sumAbs;
    return total >= 0.0 ? 1 : -1;
}
