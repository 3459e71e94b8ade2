/*
 * Moves one system between the score and this command, which owns it while it is out.
 */
#include "scoreedit/CmdDeleteSystem.h"

#include "model/System.h"
#include "scoredoc/Score.h"

CmdDeleteSystem::CmdDeleteSystem(Score* score, int index) : m_score(score), m_index(index) {}

CmdDeleteSystem::~CmdDeleteSystem()
{
    delete m_held;
}

bool CmdDeleteSystem::Redo(TPos&, int* flags)
{
    if (m_held || !m_score || !m_score->System(m_index) || m_index < 0)
        return false;
    // Works by index, so it has to run before the system leaves the score.
    m_score->ReleaseEmbeddedFilesOfSystem(m_index);
    m_held = m_score->RemoveSystem(m_index);
    m_score->RemoveSystemNode(m_index);
    if (flags)
        *flags |= SystemsMoved | BarNumbersChanged;
    return true;
}

void CmdDeleteSystem::Undo(TPos&, int* flags)
{
    // If the insertion is refused, m_held stays set and the destructor still frees the system.
    if (!m_held || !m_score->InsertSystem(m_index, m_held))
        return;
    m_held = nullptr;
    m_score->InsertSystemNode(m_index);
    if (flags)
        *flags |= SystemsMoved | BarNumbersChanged;
}
