/*
 * Holds the curves and markers for drawing in one shared object and announces changes through
 * si_changed. Setters replace their data completely before emitting, so a directly connected view
 * reads a consistent state.
 */
#include "document/research/ResearchCurves.h"

#include "document/research/COnsetAlignment.h"
#include "tools/Err.h"

ResearchCurves& ResearchCurves::instance()
{
    static ResearchCurves store;
    return store;
}

const FeatureMatrix* ResearchCurves::semitoneSeries(int i) const
{
    // The range is checked before the cast, so only real kinds reach the feature matrices.
    if (i < 0 || i >= NetInputFeatures::KindCount)
        return nullptr;
    return m_features.matrix(NetInputFeatures::Kind(i));
}

const QVector<double>& ResearchCurves::sampleMeasure(int i) const
{
    // Static, so that the reference returned for an invalid index stays valid.
    static const QVector<double> none;
    return i >= 0 && i < sampleMeasureCount ? m_sampleMeasures[i] : none;
}

void ResearchCurves::setSampleMeasure(int i, const QVector<double>& values)
{
    if (i < 0 || i >= sampleMeasureCount)
        ERR(QStringLiteral("ResearchCurves::setSampleMeasure - Invalid curve %1").arg(i));
    m_sampleMeasures[i] = values;
    emit si_changed();
}

void ResearchCurves::setAlignment(const COnsetAlignment& alignment)
{
    // Written directly rather than through setSampleMeasure, so both layers change under a single
    // signal.
    m_sampleMeasures[0] = alignment.rowSums(0);
    m_sampleMeasures[1] = alignment.rowSums(1);
    emit si_changed();
}

void ResearchCurves::setMarkers(const QVector<MusicDatasetNote>& notes)
{
    // Both lists are rebuilt together, so index i means the same note in each.
    m_markers.clear();
    m_markerPitches.clear();
    m_markers.reserve(notes.size());
    m_markerPitches.reserve(notes.size());
    for (const MusicDatasetNote& note : notes) {
        m_markers.append(note.begin);
        m_markerPitches.append(note.pitch);
    }
    emit si_changed();
}

void ResearchCurves::clear()
{
    m_features.release();
    for (QVector<double>& curve : m_sampleMeasures)
        curve.clear();
    m_markers.clear();
    m_markerPitches.clear();
    emit si_changed();
}
