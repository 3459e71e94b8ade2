/*
 * Swaps the harmony list and its active flag between two states and keeps the accompaniment voices
 * in step. The constructor notes which voices are active accompaniments and saves their tones;
 * redo rebuilds those voices from the new harmonies, undo puts the saved tones back.
 */
#include "edit/RecogOpHarmoniesDrag.h"

#include "document/RecogDoc.h"

#include <QMutexLocker>

RecogOpHarmoniesDrag::RecogOpHarmoniesDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOp(doc, selBefore)
    , m_activeBefore(doc->harmonies().params.active)
    , m_activeAfter(m_activeBefore)
    , m_before(doc->harmonies().harmonies)
    , m_after(m_before)
{
    m_selAfter = selBefore;
    const QVector<VoiceValues>& values = doc->voiceTable().voiceValues();
    m_dependent.fill(false, values.size());
    m_dependentTones.resize(values.size());
    for (int v = 0; v < values.size(); ++v) {
        const int type = values[v].type;
        if (values[v].active && (type == VoiceValues::Acc || type == VoiceValues::AccForMel)) {
            m_dependent[v] = true;
            m_dependentTones[v] = doc->result().tones.value(v);
        }
    }
}

bool RecogOpHarmoniesDrag::setNew(const QVector<RecogHarmony>& harmonies, const RecogSel* selAfter)
{
    m_after = harmonies;
    if (selAfter)
        m_selAfter = *selAfter;
    const bool changed = m_after != m_before;
    // The comparison is with the first state, not the last call: dragging a harmony back to where
    // it was restores the flag as well.
    m_activeAfter = changed ? false : m_activeBefore;
    return changed;
}

void RecogOpHarmoniesDrag::apply(bool redo)
{
    RecogHarmonies& harmonies = m_doc->harmonies();
    harmonies.params.active = redo ? m_activeAfter : m_activeBefore;
    harmonies.harmonies = redo ? m_after : m_before;
    // Must come before createAccompaniments, which is given this list.
    harmonies.resort();
    if (m_dependent.contains(true)) {
        QMutexLocker lock(m_doc->resultLock());
        RecogResult& result = m_doc->result();
        for (int v = 0; v < m_dependent.size() && v < result.tones.size(); ++v) {
            if (!m_dependent[v])
                continue;
            if (redo)
                result.createAccompaniments(v, m_doc->beatTable(), m_doc->voiceTable(), harmonies);
            else
                result.tones[v] = m_dependentTones[v];
            result.updateIndices(v, true, true);
            result.calcScorePositions(v, m_doc->beatTable());
        }
    }
    m_doc->recalcVoiceChords();
    // Runs last, when the harmonies and tones that the selection refers to are in place.
    if (redo)
        m_selAfter.removeInvalid(*m_doc);
}
