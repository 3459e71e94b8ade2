/*
 * Builds two grids of smoothed onsets, reference and recognised, and slides one along the other to
 * find the time shift at which they agree best. The constructors size the grids, addOnset fills
 * them, and correlate and rowSums only read them. Both layers share the same sample and row
 * layout, which lets correlate multiply them cell by cell.
 */
#include "document/research/COnsetAlignment.h"

#include <algorithm>
#include <cmath>

#include "pitch/PitchBasics.h"
#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "recog/RecogInstrPool.h"
#include "tools/Err.h"
#include "tools/Tools.h"

COnsetAlignment::COnsetAlignment(int sampleCount, int minPitch, int pitchCount, bool pitchClass)
    : m_pitchClass(pitchClass), m_sampleCount(std::max(0, sampleCount)), m_minPitch(minPitch),
      m_rowCount(pitchClass ? 12 : std::max(0, pitchCount))
{
    for (std::vector<double>& layer : m_layers)
        layer.assign(std::size_t(m_sampleCount) * std::size_t(m_rowCount), 0.0);
}

COnsetAlignment::COnsetAlignment(const RecogDoc* doc, bool pitchClass, const QVector<MusicDatasetNote>* notes)
    : COnsetAlignment(doc->sampleCount(), doc->minPitch(), doc->pitchCount(), pitchClass)
{
    fillFromDoc(*doc, notes);
}

void COnsetAlignment::fillFromDoc(const RecogDoc& doc, const QVector<MusicDatasetNote>* notes)
{
    if (notes) {
        // Adding 0.5 before floor rounds to the nearest sample: 41.5 becomes 42 and 41.4 becomes
        // 41.
        for (const MusicDatasetNote& note : *notes)
            addOnset(0, int(std::floor(doc.timeToSampleF(note.begin) + 0.5)), note.pitch);
    } else {
        for (const QVector<RecogTone>& voice : doc.result().tones) {
            for (const RecogTone& tone : voice)
                addOnset(0, tone.beginSample, tone.pitch);
        }
    }

    const OnsetSegmentData& segments = doc.onsetValues().segData;
    const std::vector<int>& slotList = instrIndicesOfGroup(doc.instrPool());
    for (int i = 0; i < segments.segmentCount(); ++i) {
        const int position = segments.segmentStarts()[std::size_t(i)];
        for (int j = 0; j < doc.pitchCount(); ++j) {
            // A combined state of 0 is what counts as an onset here. The index j starts at the
            // document's lowest pitch, so minPitch is added to get the pitch addOnset expects.
            if (segments.combinedSegmentState(slotList, j, i).state == 0)
                addOnset(1, position, j + doc.minPitch());
        }
    }
}

void COnsetAlignment::addOnset(int layer, int position, int pitch)
{
    if (layer < 0 || layer > 1)
        ERR(QStringLiteral("COnsetAlignment::addOnset - Invalid layer %1").arg(layer));
    // With pitch classes, octaves fall into the same row. Otherwise the row is the distance from
    // the lowest pitch, so pitch 60 with a minimum of 21 goes to row 39.
    const int row = m_pitchClass ? pitchClass(pitch) : pitch - m_minPitch;
    if (row < 0 || row >= m_rowCount)
        return;
    // The window is clipped to the grid: position 3 fills samples 0 to 13. A position up to 10
    // samples outside still leaves its tail in the grid, and one further away gives an empty loop.
    const int from = std::max(0, position - 10);
    const int to = std::min(m_sampleCount - 1, position + 10);
    std::vector<double>& cells = m_layers[layer];
    // Values are added, not replaced, so onsets that lie close together in one row build up.
    for (int s = from; s <= to; ++s)
        cells[std::size_t(s) * std::size_t(m_rowCount) + std::size_t(row)] += gaussian(position, 5.0, s);
}

QVector<double> COnsetAlignment::correlate(int first, int last, int* best) const
{
    if (last < first)
        ERR(QStringLiteral("COnsetAlignment::correlate - Empty shift range %1 .. %2").arg(first).arg(last));
    const std::size_t rows = std::size_t(m_rowCount);

    // Samples whose rows are all zero add nothing; only samples with content
    // in layer 1 are visited, and of those only the ones whose partner in
    // layer 0 has content.
    auto occupied = [&](int layer) {
        std::vector<char> used(std::size_t(m_sampleCount), 0);
        for (int s = 0; s < m_sampleCount; ++s) {
            const double* row = &m_layers[layer][std::size_t(s) * rows];
            used[std::size_t(s)] = std::any_of(row, row + rows, [](double v) { return v != 0.0; });
        }
        return used;
    };
    const std::vector<char> used0 = occupied(0);
    const std::vector<char> used1 = occupied(1);
    std::vector<int> samples1;
    for (int j = 0; j < m_sampleCount; ++j) {
        if (used1[std::size_t(j)])
            samples1.push_back(j);
    }

    // Index k stands for shift first + k: a range of -5 to 5 gives 11 values, with shift 0 at
    // index 5.
    QVector<double> values(last - first + 1, 0.0);
    for (int k = 0; k < values.size(); ++k) {
        const int d = first + k;
        double sum = 0.0;
        for (int j : samples1) {
            // A recognised onset at sample 120 meets a reference onset at 100 when d is 20, so a
            // positive shift means the recognised onsets come later.
            const int i = j - d;
            if (i < 0 || i >= m_sampleCount || !used0[std::size_t(i)])
                continue;
            const double* a = &m_layers[1][std::size_t(j) * rows];
            const double* b = &m_layers[0][std::size_t(i) * rows];
            double dot = 0.0;
            for (std::size_t r = 0; r < rows; ++r)
                dot += a[r] * b[r];
            sum += dot;
        }
        values[k] = sum;
    }
    if (best) {
        int bestIndex = 0;
        // The strict comparison keeps the earliest of equal maxima. If nothing overlaps at any
        // shift, all sums are 0 and best becomes first.
        for (int k = 1; k < values.size(); ++k) {
            if (values[k] > values[bestIndex])
                bestIndex = k;
        }
        *best = first + bestIndex;
    }
    return values;
}

QVector<double> COnsetAlignment::rowSums(int layer) const
{
    if (layer < 0 || layer > 1)
        ERR(QStringLiteral("COnsetAlignment::rowSums - Invalid layer %1").arg(layer));
    QVector<double> sums(m_sampleCount, 0.0);
    const std::size_t rows = std::size_t(m_rowCount);
    for (int s = 0; s < m_sampleCount; ++s) {
        const double* row = &m_layers[layer][std::size_t(s) * rows];
        double sum = 0.0;
        for (std::size_t r = 0; r < rows; ++r)
            sum += row[r];
        sums[s] = sum;
    }
    return sums;
}
