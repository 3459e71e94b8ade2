/*
 * Scores chords through an inverted index: init files the weighted tones of 144 candidate chords
 * under their pitch classes, and analyzeChord adds each observed amplitude to the chords listed
 * under its class. The best score, or a near-equal one that suits the bass, becomes the result.
 * init has to run first, and m_scores is scratch space shared by successive calls.
 */
#include "recog/CChordRecog.h"

#include <QString>

#include "analysis/PitchHelpers.h"
#include "tools/Err.h"

void CChordRecog::init()
{
    if (m_initialised)
        return;
    m_chords.clear();
    for (int type = 0; type < CChord::typeCount; ++type)
        for (int root = 0; root < 12; ++root)
            m_chords.emplace_back(type, root, root);
    for (int c = 0; c < 12; ++c) {
        m_toneChords[c].clear();
        m_toneWeights[c].clear();
    }
    std::vector<int> tones;
    std::vector<double> weights;
    for (int i = 0; i < int(m_chords.size()); ++i) {
        m_chords[size_t(i)].getTones(tones, &weights);
        for (size_t k = 0; k < tones.size(); ++k) {
            m_toneChords[tones[k]].push_back(i);
            m_toneWeights[tones[k]].push_back(weights[k]);
        }
    }
    m_initialised = true;
}

bool CChordRecog::analyzeChord(int lowPitch, const std::vector<double>& ampl, const std::vector<double>& weight,
                               int bassPitch, CChord& result)
{
    if (!m_initialised)
        ERR(QStringLiteral("CChordRecog::analyzeChord - Not init"));
    if (ampl.size() != weight.size())
        ERR(QStringLiteral("CChordRecog::analyzeChord - Inconsistent vector length"));
    const int b = bassPitch >= 0 ? pitchClass(bassPitch) : -1;

    m_scores.assign(m_chords.size(), 0.0);
    for (size_t i = 0; i < ampl.size(); ++i) {
        const int c = pitchClass(lowPitch + int(i));
        const double a = ampl[i] * weight[i];
        for (size_t k = 0; k < m_toneChords[c].size(); ++k)
            m_scores[size_t(m_toneChords[c][k])] += a * m_toneWeights[c][k];
    }
    int best = -1;
    double bestScore = 0.0;
    // The strict comparison keeps the lowest index on ties. An index is type * 12 + root, so lower
    // types win first. With scores of zero throughout, best stays -1.
    for (size_t j = 0; j < m_scores.size(); ++j)
        if (m_scores[j] > bestScore) {
            best = int(j);
            bestScore = m_scores[j];
        }
    if (best < 0 || m_chords[size_t(best)].type == 0) {
        result.invalidate();
        return false;
    }
    if (b >= 0) {
        int onBass = -1;
        double onBassScore = 0.0;
        for (size_t j = 0; j < m_scores.size(); ++j) {
            const CChord& c = m_chords[j];
            // Only near-ties may yield to the bass: with a best score of 2.0, a chord needs more
            // than 1.98.
            if (!(m_scores[j] > 0.99 * bestScore) || c.type == 0)
                continue;
            // Type 10 also counts as fitting when the bass lies four semitones below its root,
            // such as root 4 over bass 0.
            if (c.root != b && !(c.type == 10 && pitchClass(c.root - 4) == b))
                continue;
            if (m_scores[j] > onBassScore) {
                onBass = int(j);
                onBassScore = m_scores[j];
            }
        }
        if (onBass >= 0)
            best = onBass;
    }
    const CChord& c = m_chords[size_t(best)];
    result = CChord(c.type, c.root, b >= 0 ? b : c.bass);
    return true;
}
