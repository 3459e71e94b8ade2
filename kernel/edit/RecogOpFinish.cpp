/*
 * Puts a saved finishing result back, the same way in both directions. The run is stopped before
 * anything is written, so that it doesn't work on a result that is being replaced, and the voice
 * chords are recomputed once tones and harmonies are back.
 */
#include "edit/RecogOpFinish.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"

#include <QMutexLocker>

RecogOpFinish::RecogOpFinish(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOp(doc, selBefore)
    , m_tones(doc->result().tones)
    , m_harmonies(doc->harmonies().harmonies)
{
    if (doc->recogMethod() > 3) {
        m_segParams = doc->onsetValues().segParams;
        m_segData = doc->onsetValues().segData;
    }
}

void RecogOpFinish::apply(bool redo)
{
    m_doc->editor()->stopFinishing();
    m_mask = 224;
    // Segments are written just when their parameters differ. The mask is then 228 instead of 224,
    // so changeMask has to be read after apply.
    if (m_doc->recogMethod() > 3 && m_segParams != m_doc->onsetValues().segParams) {
        m_doc->onsetValues().setSegmentData(m_segParams, m_segData);
        m_doc->result().invalidateSegmentRhythm();
        m_mask = 228;
    }
    {
        QMutexLocker lock(m_doc->resultLock());
        m_doc->result().tones = m_tones;
        m_doc->result().updateIndices(-1, true, true);
        m_doc->harmonies().harmonies = m_harmonies;
        m_doc->harmonies().resort();
    }
    m_doc->recalcVoiceChords();
    if (redo)
        m_selAfter = m_selBefore;
}
