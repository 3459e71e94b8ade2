/*
 * Ties each settings operation to the place in the document that its value is read from and
 * written to. The constructors hand the current value to RecogOpValuePair, which copies it as both
 * states; where the new value is known at once it then replaces m_after, while the drag operations
 * wait for setNew. write serves undo and redo alike, so its side effects happen in both
 * directions.
 */
#include "edit/RecogOpSettings.h"

#include "document/RecogDoc.h"

RecogOpHarmoniesDisplaySett::RecogOpHarmoniesDisplaySett(RecogDoc* doc, const RecogSel& selBefore,
                                                         const RecogHarmoniesDisplaySett& sett)
    : RecogOpValuePair(doc, selBefore, doc->harmonies().displaySett)
{
    // Set in the body because the base has already filled m_after with the current value.
    m_after = sett;
}

void RecogOpHarmoniesDisplaySett::write(const RecogHarmoniesDisplaySett& value)
{
    m_doc->harmonies().displaySett = value;
}

RecogOpHarmoniesParamsDrag::RecogOpHarmoniesParamsDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOpValuePair(doc, selBefore, doc->harmonies().params)
{
}

void RecogOpHarmoniesParamsDrag::write(const RecogHarmoniesParams& value)
{
    // Replaces the whole parameter set, including the active flag, so undo brings that back too.
    m_doc->harmonies().params = value;
}

RecogOpMidiExportSett::RecogOpMidiExportSett(RecogDoc* doc, const RecogSel& selBefore, const MidiExportSettings& sett)
    : RecogOpValuePair(doc, selBefore, doc->midiExportSettings())
{
    m_after = sett;
}

void RecogOpMidiExportSett::write(const MidiExportSettings& value)
{
    m_doc->midiExportSettings() = value;
}

RecogOpMusicKey::RecogOpMusicKey(RecogDoc* doc, const RecogSel& selBefore, const CMusicKey& key)
    : RecogOpValuePair(doc, selBefore, doc->result().key)
{
    m_after = key;
}

void RecogOpMusicKey::write(const CMusicKey& value)
{
    m_doc->result().key = value;
    // Comes after the key is stored, so that the chords are computed with the new one.
    m_doc->recalcVoiceChords();
}

RecogOpParamsDrag::RecogOpParamsDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOpValuePair(doc, selBefore, doc->result().params)
{
}

void RecogOpParamsDrag::write(const RecogParams& value)
{
    m_doc->result().params = value;
}

RecogOpQuantDrag::RecogOpQuantDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOpValuePair(doc, selBefore, doc->result().quant)
{
}

void RecogOpQuantDrag::write(const CQuantSettings& value)
{
    m_doc->result().quant = value;
    // Undo needs this as much as redo: a rhythm cached in between belongs to the other
    // quantisation.
    m_doc->result().invalidateSegmentRhythm();
}

RecogOpRecogExportSett::RecogOpRecogExportSett(RecogDoc* doc, const RecogSel& selBefore,
                                               const RecogExportSettings& sett)
    : RecogOpValuePair(doc, selBefore, doc->exportSettings())
{
    m_after = sett;
}

void RecogOpRecogExportSett::write(const RecogExportSettings& value)
{
    m_doc->exportSettings() = value;
}

RecogOpVoiceTabValuesDrag::RecogOpVoiceTabValuesDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOpValuePair(doc, selBefore, doc->voiceTable().voiceValues())
{
}

void RecogOpVoiceTabValuesDrag::write(const QVector<VoiceValues>& value)
{
    m_doc->voiceTable().setVoiceValues(value);
}
