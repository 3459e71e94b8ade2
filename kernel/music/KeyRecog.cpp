/*
 * Rates musical keys by how much of a pitch-class profile falls into their scales. init builds the
 * candidates and, for each pitch class, the list of keys containing it with their weights; it must
 * run before analyzeKey. analyzeKey adds each class's amplitude to those keys and then picks the
 * highest scores one after another. The scores are a member reused between calls, so one object
 * should not analyse on two threads at once.
 */
#include "music/KeyRecog.h"

#include "pitch/PitchBasics.h"
#include "tools/Err.h"

CMusicKey toMusicKey(const KeyCandidate& candidate)
{
    return CMusicKey(candidate.fifths, candidate.mode == 1);
}

void KeyRecog::init()
{
    if (m_initialised)
        return;
    static const int majorDegrees[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorDegrees[8] = {0, 2, 3, 5, 7, 8, 10, 11};
    static const double minorWeights[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.75, 0.75};
    m_candidates.clear();
    // This order fixes the candidate index, and with it which key wins a tie.
    for (int mode = 0; mode < 2; ++mode)
        for (int fifths = -6; fifths <= 6; ++fifths)
            m_candidates.push_back(KeyCandidate{mode, fifths});
    for (int c = 0; c < 12; ++c) {
        m_candidatesOfClass[c].clear();
        m_weightsOfClass[c].clear();
    }
    for (int i = 0; i < int(m_candidates.size()); ++i) {
        const KeyCandidate& k = m_candidates[size_t(i)];
        // A fifth is 7 semitones, counted from C (60) for major and A (57) for minor: minor with
        // one sharp gives 64, class 4, E.
        const int tonic = pitchClass((k.mode == 1 ? 57 : 60) + 7 * k.fifths);
        const int* degrees = k.mode == 1 ? minorDegrees : majorDegrees;
        const int count = k.mode == 1 ? 8 : 7;
        for (int d = 0; d < count; ++d) {
            const int c = pitchClass(tonic + degrees[d]);
            m_candidatesOfClass[c].push_back(i);
            m_weightsOfClass[c].push_back(k.mode == 1 ? minorWeights[d] : 1.0);
        }
    }
    m_initialised = true;
}

bool KeyRecog::analyzeKey(const std::vector<double>& profile, int count, std::vector<KeyCandidate>& keys,
                          std::vector<double>& relScores)
{
    if (!m_initialised)
        ERR(QStringLiteral("KeyRecog::analyzeKey - Not init"));
    if (profile.size() != 12)
        ERR(QStringLiteral("KeyRecog::analyzeKey - Invalid tone-ampl vector size"));
    if (count < 1)
        ERR(QStringLiteral("KeyRecog::analyzeKey - Invalid suggestion count"));

    // With amplitude 1 on the seven notes of C major, C major scores 7 and A minor 6.75, as its G
    // weighs 0.75 and G sharp adds nothing.
    m_scores.assign(m_candidates.size(), 0.0);
    for (int c = 0; c < 12; ++c) {
        const std::vector<int>& indices = m_candidatesOfClass[c];
        const std::vector<double>& weights = m_weightsOfClass[c];
        for (size_t j = 0; j < indices.size(); ++j)
            m_scores[size_t(indices[j])] += profile[size_t(c)] * weights[j];
    }

    keys.clear();
    relScores.clear();
    double best = 0.0;
    for (int pass = 0; pass < count; ++pass) {
        int found = -1;
        double top = 0.0;
        for (int i = 0; i < int(m_scores.size()); ++i) {
            // The strict comparison leaves out scores of 0 and keeps the lower index on a tie.
            if (m_scores[size_t(i)] > top) {
                top = m_scores[size_t(i)];
                found = i;
            }
        }
        if (pass == 0)
            best = found >= 0 ? top : 0.0;
        if (found < 0)
            break;
        keys.push_back(m_candidates[size_t(found)]);
        relScores.push_back(top / best);
        // Clearing the winner lets the next pass find the runner-up.
        m_scores[size_t(found)] = 0.0;
    }
    return !keys.empty();
}
