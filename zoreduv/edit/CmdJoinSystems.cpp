/*
 * Switches the score between two systems and their joined form by exchanging owned System objects
 * with it. m_second tells the state: while it is set, Undo can run; while it is null, Redo can.
 * The object must be built before the join, because the constructor clones both systems.
 */
#include "edit/CmdJoinSystems.h"

#include "document/Score.h"
#include "model/System.h"

CmdJoinSystems::CmdJoinSystems(Score* score, int index) : m_score(score), m_index(index)
{
    // Index 0 has no predecessor to join; the copies then stay null and both directions do
    // nothing.
    if (score && index >= 1 && score->System(index)) {
        m_first = score->System(index - 1)->Clone();
        m_second = score->System(index)->Clone();
    }
}

CmdJoinSystems::~CmdJoinSystems()
{
    delete m_first;
    delete m_second;
}

void CmdJoinSystems::SetSelections(const TSelection& before, const TSelection& after)
{
    m_before = before;
    m_after = after;
}

void CmdJoinSystems::Undo(TPos& cursor, int* flags)
{
    if (!m_score || !m_first || !m_second || !m_score->System(m_index - 1))
        return;
    // Runs before the exchange, while the index still refers to the outgoing system.
    m_score->ReleaseEmbeddedFilesOfSystem(m_index - 1);
    m_first = m_score->ReplaceSystem(m_index - 1, m_first);
    if (!m_score->InsertSystem(m_index, m_second))
        return;
    // The score owns the system now; clearing the pointer prevents a second delete and lets Redo
    // run.
    m_second = nullptr;
    m_score->MarkSystemChanged(m_index - 1, 0);
    if (flags)
        *flags |= SystemsMoved;
    if (m_score->UpdateSystemsNode(m_index - 1, m_index - 1))
        m_score->InsertSystemNode(m_index);
    m_score->ComputeBarNumbers();
    cursor = m_before.cursor;
}

bool CmdJoinSystems::Redo(TPos& cursor, int* flags)
{
    if (!m_score || !m_first || m_second || !m_score->System(m_index))
        return false;
    // With index 3 this covers systems 2 and 3, before the removal shifts later indexes.
    m_score->ReleaseEmbeddedFilesOfSystems(m_index - 1, m_index);
    m_first = m_score->ReplaceSystem(m_index - 1, m_first);
    m_score->MarkSystemChanged(m_index - 1, 0);
    m_second = m_score->RemoveSystem(m_index);
    if (flags)
        *flags |= SystemsMoved;
    if (m_score->RemoveSystemNode(m_index))
        m_score->UpdateSystemsNode(m_index - 1, m_index - 1);
    m_score->ComputeBarNumbers();
    cursor = m_after.cursor;
    return true;
}
