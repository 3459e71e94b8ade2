#pragma once

#include <QObject>
#include <QVector>

#include "document/research/MusicDatasetNote.h"
#include "neural/NetInputFeatures.h"

class COnsetAlignment;
class FeatureMatrix;

// The research curves the transcription views draw in research mode: one
// program-wide store, filled by the research actions and read by the views
// on the GUI thread.
//
// - Semitone series: the network input features of user action 2 (this
//   store is their holder); series i is the matrix of feature kind i when it
//   was computed.
// - Sample-measure curves (10): curves 0 and 1 are the layers of the last
//   onset alignment summed over their rows (reference and recognised
//   onsets), one value per spectrum sample.
// - Markers: the begins (seconds) and pitches of the current research
//   document's reference notes.
//
// Every change emits si_changed.
class ResearchCurves : public QObject
{
    Q_OBJECT
public:
    static constexpr int sampleMeasureCount = 10;

    static ResearchCurves& instance();

    // The holder of the features; call featuresChanged after filling it.
    NetInputFeatures& features() { return m_features; }
    void featuresChanged() { emit si_changed(); }
    // The matrix of series i; null when it was not computed or i is no kind.
    const FeatureMatrix* semitoneSeries(int i) const;

    // Curve i (0 .. 9); empty when nothing filled it.
    const QVector<double>& sampleMeasure(int i) const;
    void setSampleMeasure(int i, const QVector<double>& values);
    // Curves 0 and 1 from the alignment's two layers.
    void setAlignment(const COnsetAlignment& alignment);

    const QVector<double>& markers() const { return m_markers; }
    // The notes' pitches, in the order of markers().
    const QVector<int>& markerPitches() const { return m_markerPitches; }
    // The notes' begins and pitches in their order.
    void setMarkers(const QVector<MusicDatasetNote>& notes);

    // Empties every curve, marker and feature matrix.
    void clear();

signals:
    void si_changed();

private:
    ResearchCurves() = default;

    NetInputFeatures m_features;
    QVector<double> m_sampleMeasures[sampleMeasureCount];
    QVector<double> m_markers;
    QVector<int> m_markerPitches;
};
