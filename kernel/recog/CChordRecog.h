#pragma once

#include <vector>

#include "music/CChord.h"

// Finds the chord that best explains a set of tone amplitudes by template
// matching over the 144 chords of 12 types on 12 roots (bass = root): the
// chord whose weighted sum of the observed amplitudes is largest wins; a
// known bass tone can pull the choice towards chords on that root.
class CChordRecog
{
public:
    CChordRecog() = default;

    // Builds the candidates and the per-pitch-class tables (once).
    void init();
    bool isInitialised() const { return m_initialised; }

    // ampl[i] and weight[i] belong to pitch lowPitch + i; bassPitch < 0 means
    // no bass. Returns false with an invalid result when no chord (or only a
    // single tone) explains the amplitudes. Fatal before init and for vectors
    // of different lengths.
    bool analyzeChord(int lowPitch, const std::vector<double>& ampl, const std::vector<double>& weight,
                      int bassPitch, CChord& result);

private:
    bool m_initialised = false;
    std::vector<CChord> m_chords;
    std::vector<int> m_toneChords[12];
    std::vector<double> m_toneWeights[12];
    std::vector<double> m_scores;
};
