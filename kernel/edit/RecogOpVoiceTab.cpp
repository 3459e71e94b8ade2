/*
 * Swaps the document's voice layout, and in the widest step also voice values, tones and
 * instrument mask, between a state read at construction and one given by the caller. Each state is
 * complete, so apply overwrites and does not add up differences. Voice chords are recalculated
 * once the layout and any tones are in place.
 */
#include "edit/RecogOpVoiceTab.h"

#include "document/RecogDoc.h"

RecogOpVoiceTab::RecogOpVoiceTab(RecogDoc* doc, const RecogSel& selBefore, const RecogSel& selAfter,
                                 const QString& xml, const QVector<VoiceValues>& values,
                                 const QVector<QVector<RecogTone>>& tones, int mask)
    : RecogOp(doc, selBefore)
{
    m_selAfter = selAfter;
    m_before.xml = doc->voiceTable().layoutXml();
    m_before.values = doc->voiceTable().voiceValues();
    m_before.tones = doc->result().tones;
    // Without valid content info there is no mask to keep, so -1 is stored; apply writes back only
    // masks of 0 and above.
    m_before.mask = doc->contentInfo().valid ? doc->contentInfo().file.instrSet.mask : -1;
    m_after.xml = xml;
    m_after.values = values;
    m_after.tones = tones;
    m_after.mask = mask;
}

void RecogOpVoiceTab::apply(bool redo)
{
    const State& s = redo ? m_after : m_before;
    m_doc->voiceTable().setLayoutXml(s.xml);
    m_doc->voiceTable().setVoiceValues(s.values);
    RecogResult& result = m_doc->result();
    result.tones = s.tones;
    result.updateIndices(-1, true, true);
    result.calcScorePositions(-1, m_doc->beatTable());
    m_doc->recalcVoiceChords();
    if (m_doc->contentInfo().valid && s.mask >= 0)
        m_doc->contentInfo().file.instrSet.mask = s.mask;
    if (redo)
        m_selAfter.removeInvalid(*m_doc);
}

RecogOpVoiceTabXml::RecogOpVoiceTabXml(RecogDoc* doc, const RecogSel& selBefore, const QString& xml)
    : RecogOp(doc, selBefore), m_before(doc->voiceTable().layoutXml()), m_after(xml)
{
}

void RecogOpVoiceTabXml::apply(bool redo)
{
    m_doc->voiceTable().setLayoutXml(redo ? m_after : m_before);
    m_doc->recalcVoiceChords();
    if (redo)
        m_selAfter = m_selBefore;
}

RecogOpVoiceTabXmlDrag::RecogOpVoiceTabXmlDrag(RecogDoc* doc, const RecogSel& selBefore, const QString& startXml)
    : RecogOp(doc, selBefore), m_atConstruction(doc->voiceTable().layoutXml()), m_start(startXml), m_current(startXml)
{
}

// Dragging back to the starting text reports no change. Undo does not use that text: apply returns
// to the layout read at construction.
bool RecogOpVoiceTabXmlDrag::setNew(const QString& xml)
{
    m_current = xml;
    return m_current != m_start;
}

void RecogOpVoiceTabXmlDrag::apply(bool redo)
{
    m_doc->voiceTable().setLayoutXml(redo ? m_current : m_atConstruction);
    m_doc->recalcVoiceChords();
    if (redo)
        m_selAfter = m_selBefore;
}
