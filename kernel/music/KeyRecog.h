#pragma once

#include "music/CMusicKey.h"

#include <vector>

// One key suggestion: mode 0 major, 1 minor; fifths -6 .. 6.
struct KeyCandidate
{
    int mode = 0;
    int fifths = 0;

    bool operator==(const KeyCandidate& o) const { return mode == o.mode && fifths == o.fifths; }
    bool operator!=(const KeyCandidate& o) const { return !(*this == o); }
};

// The key of a suggestion.
CMusicKey toMusicKey(const KeyCandidate& candidate);

// Ranks the 26 keys (major and minor with -6 .. 6 fifths) against a
// pitch-class amplitude profile (12 values, C first) by weighted scale
// membership: major scales weigh every degree 1.0, minor scales the degrees
// 0 2 3 5 7 8 with 1.0 and the sixth and seventh (10, 11) with 0.75.
// Candidate index = mode * 13 + fifths + 6. A plain work object.
class KeyRecog
{
public:
    KeyRecog() = default;

    // Builds the candidates and the per-class lists (once).
    void init();
    bool isInit() const { return m_initialised; }

    // Up to count best candidates with positive score, best first, and their
    // scores relative to the best; equal scores go to the lower index. True
    // when at least one was found. Fatal when not initialised, when profile
    // has not 12 values or when count < 1.
    bool analyzeKey(const std::vector<double>& profile, int count, std::vector<KeyCandidate>& keys,
                    std::vector<double>& relScores);

    const std::vector<KeyCandidate>& candidates() const { return m_candidates; }
    // The candidate indices and weights of the scales that contain pitch class c.
    const std::vector<int>& candidatesOfClass(int c) const { return m_candidatesOfClass[size_t(c)]; }
    const std::vector<double>& weightsOfClass(int c) const { return m_weightsOfClass[size_t(c)]; }

private:
    bool m_initialised = false;
    std::vector<KeyCandidate> m_candidates;
    std::vector<int> m_candidatesOfClass[12];
    std::vector<double> m_weightsOfClass[12];
    std::vector<double> m_scores;
};
