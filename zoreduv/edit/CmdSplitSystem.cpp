#include "edit/CmdSplitSystem.h"

#include "document/Score.h"
#include "model/System.h"

CmdSplitSystem::CmdSplitSystem(Score* score, int index)
    : m_score(score)
    , m_index(index)
    , m_first(score && score->System(index) ? score->System(index)->Clone() : nullptr)
{
}

CmdSplitSystem::~CmdSplitSystem()
{
    delete m_first;
    delete m_second;
}

void CmdSplitSystem::SetSelections(const TSelection& before, const TSelection& after)
{
    m_before = before;
    m_after = after;
}

void CmdSplitSystem::Undo(TPos& cursor, int* flags)
{
    if (!m_score || !m_first || m_second || !m_score->System(m_index + 1))
        return;
    m_score->ReleaseEmbeddedFilesOfSystem(m_index);
    m_first = m_score->ReplaceSystem(m_index, m_first);
    m_score->MarkSystemChanged(m_index, 0);
    m_score->ReleaseEmbeddedFilesOfSystem(m_index + 1);
    m_second = m_score->RemoveSystem(m_index + 1);
    if (flags)
        *flags |= SystemsMoved;
    if (m_score->RemoveSystemNode(m_index + 1))
        m_score->UpdateSystemsNode(m_index, m_index);
    m_score->ComputeBarNumbers();
    cursor = m_before.cursor;
}

bool CmdSplitSystem::Redo(TPos& cursor, int* flags)
{
    if (!m_score || !m_first || !m_second || !m_score->System(m_index))
        return false;
    m_score->ReleaseEmbeddedFilesOfSystem(m_index);
    m_first = m_score->ReplaceSystem(m_index, m_first);
    if (!m_score->InsertSystem(m_index + 1, m_second))
        return false;
    m_second = nullptr;
    m_score->MarkSystemChanged(m_index, 0);
    if (flags)
        *flags |= SystemsMoved;
    if (m_score->UpdateSystemsNode(m_index, m_index))
        m_score->InsertSystemNode(m_index + 1);
    m_score->ComputeBarNumbers();
    cursor = m_after.cursor;
    return true;
}
