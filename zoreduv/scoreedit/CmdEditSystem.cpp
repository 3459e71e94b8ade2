/*
 * Exchanges a copied system with the one at the same index in the score; redo and undo share that
 * exchange and differ in how they treat the cursor.
 */
#include "scoreedit/CmdEditSystem.h"

#include "model/System.h"
#include "scoredoc/Score.h"

CmdEditSystem::CmdEditSystem(Score* score, int index, const TSelection& before)
    : before(before)
    , m_score(score)
    , m_index(index)
    , m_held(score && score->System(index) ? score->System(index)->Clone() : nullptr)
{
}

CmdEditSystem::~CmdEditSystem()
{
    delete m_held;
}

bool CmdEditSystem::exchange(int* flags)
{
    if (!m_score || !m_held || !m_score->System(m_index))
        return false;
    m_score->ReleaseEmbeddedFilesOfSystem(m_index);
    m_held = m_score->ReplaceSystem(m_index, m_held);
    m_score->MarkSystemChanged(m_index, 0);
    if (flags)
        *flags |= SystemsMoved;
    m_score->UpdateSystemsNode(m_index, m_index);
    return true;
}

bool CmdEditSystem::Redo(TPos& cursor, int* flags)
{
    if (!exchange(flags))
        return false;
    cursor = after.cursor;
    return true;
}

void CmdEditSystem::Undo(TPos& cursor, int* flags)
{
    // The incoming cursor is saved before it is overwritten, so that a later redo can return to
    // it. This happens even if the exchange then fails.
    after.cursor = cursor;
    if (exchange(flags))
        cursor = before.cursor;
}
