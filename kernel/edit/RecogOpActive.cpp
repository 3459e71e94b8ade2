/*
 * Flips an active flag and, on undo, restores the list saved in the constructor. Going forwards
 * the flag is written and the present harmonies or tones stay; going backwards the saved list
 * replaces them, its order or indices are renewed, and the voice chords are recomputed last.
 */
#include "edit/RecogOpActive.h"

#include "document/RecogDoc.h"

RecogOpHarmoniesActive::RecogOpHarmoniesActive(RecogDoc* doc, const RecogSel& selBefore, bool active)
    : RecogOp(doc, selBefore)
    , m_before(doc->harmonies().params.active)
    , m_after(active)
    , m_harmonies(doc->harmonies().harmonies)
{
}

void RecogOpHarmoniesActive::apply(bool redo)
{
    RecogHarmonies& harmonies = m_doc->harmonies();
    harmonies.params.active = redo ? m_after : m_before;
    if (redo) {
        m_selAfter = m_selBefore;
        return;
    }
    harmonies.harmonies = m_harmonies;
    harmonies.resort();
    m_doc->recalcVoiceChords();
}

// value() yields a default for a voice out of range, so construction works with any index; apply
// checks the index again and then does nothing.
RecogOpVoiceTabActive::RecogOpVoiceTabActive(RecogDoc* doc, const RecogSel& selBefore, int voice, bool active)
    : RecogOp(doc, selBefore)
    , m_voice(voice)
    , m_before(doc->voiceTable().voiceValues().value(voice).active)
    , m_after(active)
    , m_tones(doc->result().tones.value(voice))
{
}

void RecogOpVoiceTabActive::apply(bool redo)
{
    QVector<VoiceValues>& values = m_doc->voiceTable().voiceValues();
    if (m_voice < 0 || m_voice >= values.size())
        return;
    values[m_voice].active = redo ? m_after : m_before;
    values[m_voice].syncEnsRecog();
    if (redo) {
        m_selAfter = m_selBefore;
        return;
    }
    RecogResult& result = m_doc->result();
    if (m_voice < result.tones.size()) {
        result.tones[m_voice] = m_tones;
        result.updateIndices(m_voice, true, true);
        result.calcScorePositions(m_voice, m_doc->beatTable());
    }
    m_doc->recalcVoiceChords();
}
