#pragma once

#include <vector>

// What the tone-area voice recogniser found for one chain, kept in research
// mode for the tone view: the chain's pitch range, its voices, the segment
// positions, the owners of every chain row per segment after the energy split
// and after the tone-wise assignment (voice indices, -1 for none) and the best
// pitch path of every chain position (absolute pitches per segment; empty for
// a position that was not recognised).
struct NeuroResearchRecord
{
    int lowPitch = 0;
    int highPitch = 0;
    std::vector<int> chain;
    int segCount = 0;
    std::vector<int> positions;
    std::vector<std::vector<int>> splitOwners;
    std::vector<std::vector<int>> toneOwners;
    std::vector<std::vector<int>> paths;
};
