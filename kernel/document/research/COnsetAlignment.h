#pragma once

#include <QVector>

#include <vector>

#include "document/research/MusicDatasetNote.h"

class RecogDoc;

// Compares the onsets of reference notes with the onsets a transcription
// recognised, to find the time shift that fits the reference best. Two
// layers of one row of cells per spectrum sample: layer 0 holds the
// reference onsets, layer 1 the recognised ones, each onset smoothed over
// +-10 samples with a Gaussian of standard deviation 5. The rows are the 12
// pitch classes, or every pitch of the document's range.
class COnsetAlignment
{
public:
    // Layer 0 from the notes (their begins converted to spectrum samples),
    // or from the document's recognised tones when notes is null; layer 1
    // from the onset segments of the document's onset values.
    COnsetAlignment(const RecogDoc* doc, bool pitchClass, const QVector<MusicDatasetNote>* notes);
    // Both layers empty: sampleCount samples, pitches from minPitch on.
    COnsetAlignment(int sampleCount, int minPitch, int pitchCount, bool pitchClass);

    int sampleCount() const { return m_sampleCount; }
    int rowCount() const { return m_rowCount; }
    double cell(int layer, int sample, int row) const
    {
        return m_layers[layer][std::size_t(sample) * std::size_t(m_rowCount) + std::size_t(row)];
    }

    // Adds one smoothed onset of the pitch at the sample position to layer
    // 0 or 1; a pitch without a row does nothing.
    void addOnset(int layer, int position, int pitch);

    // For every shift d from first to last: the sum over the samples j (with
    // j - d inside) and rows of layer 1 (j) x layer 0 (j - d). best, when
    // given, becomes the shift of the first largest value; a positive best
    // means the reference fits best when moved d samples later.
    QVector<double> correlate(int first, int last, int* best = nullptr) const;

    // A layer summed over its rows: one value per sample.
    QVector<double> rowSums(int layer) const;

private:
    void fillFromDoc(const RecogDoc& doc, const QVector<MusicDatasetNote>* notes);

    bool m_pitchClass;
    int m_sampleCount;
    int m_minPitch;
    int m_rowCount;
    // Per layer, sample-major: sample * rowCount + row.
    std::vector<double> m_layers[2];
};
