#include "edit/RecogOpFinish.h"

#include "document/RecogDoc.h"

#include <QMutexLocker>

RecogOpFinish::RecogOpFinish(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOp(doc, selBefore)
    , m_tones(doc->result().tones)
    , m_harmonies(doc->harmonies().harmonies)
{
}

void RecogOpFinish::apply(bool redo)
{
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
    m_mask = 224;
}
