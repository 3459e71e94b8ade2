/*
 * Clones every system at construction and trades the full list with the score on each run. Redo
 * notes the incoming cursor in before and Undo notes it in after, so each leaves behind the
 * position the opposite run needs.
 */
#include "scoreedit/CmdScoreX.h"

#include "model/System.h"
#include "scoredoc/Score.h"

CmdScoreX::CmdScoreX(Score* score) : m_score(score)
{
    for (int i = 0; score && i < score->NSystems(); ++i)
        m_held.append(score->System(i)->Clone());
}

CmdScoreX::~CmdScoreX()
{
    qDeleteAll(m_held);
}

void CmdScoreX::exchange()
{
    // Must come before the trade, while the indexes still address the outgoing systems.
    m_score->ReleaseEmbeddedFilesOfSystems(0, m_score->NSystems() - 1);
    QVector<System*> incoming = m_held;
    // The outgoing pointers are taken over before the score's list is cleared, so that the
    // destructor can free whichever systems are out of the score.
    m_held = m_score->systems;
    m_score->systems.clear();
    for (System* system : qAsConst(incoming))
        m_score->InsertSystem(m_score->NSystems(), system);
    m_score->UpdateSystemsNode(0, m_score->NSystems() - 1);
}

bool CmdScoreX::Redo(TPos& cursor, int* flags)
{
    if (!m_score)
        return false;
    before = cursor;
    exchange();
    if (flags)
        *flags |= SystemsMoved;
    if (!keepCursor)
        cursor = after;
    return true;
}

void CmdScoreX::Undo(TPos& cursor, int* flags)
{
    if (!m_score)
        return;
    after = cursor;
    exchange();
    m_score->Synchronize(0);
    if (flags)
        *flags |= SystemsMoved;
    if (!keepCursor)
        cursor = before;
}
