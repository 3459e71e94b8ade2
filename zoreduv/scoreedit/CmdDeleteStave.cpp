/*
 * Moves one stave between its system and this command, which owns it while it is out. Redo and
 * undo both change the model first, then resynchronise the system's voices, then bring the XML
 * nodes in line. The held pointer also tells the state: redo needs it null, undo needs it set.
 */
#include "scoreedit/CmdDeleteStave.h"

#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

CmdDeleteStave::CmdDeleteStave(System* system, int index)
    : m_score(system ? system->score : nullptr)
    , m_system(system ? system->FindIndex() : -1)
    , m_index(index)
{
}

CmdDeleteStave::~CmdDeleteStave()
{
    // Null while the stave is in the score, so a stave still in use is not deleted here.
    delete m_held;
}

bool CmdDeleteStave::Redo(TPos&, int* flags)
{
    System* system = m_score && !m_held ? m_score->System(m_system) : nullptr;
    if (!system || m_system < 0 || m_index < 0 || m_index >= system->NStaves())
        return false;
    m_held = system->RemoveStave(m_index);
    system->SynchVoices(false, false);
    m_score->ReleaseEmbeddedFilesOfStave(m_held);
    m_score->DeleteStaffNode(m_system, m_index);
    if (flags)
        *flags |= SystemsMoved;
    return true;
}

void CmdDeleteStave::Undo(TPos&, int* flags)
{
    System* system = m_score && m_held ? m_score->System(m_system) : nullptr;
    if (!system)
        return;
    system->InsertStave(m_index, m_held);
    m_held = nullptr;
    system->SynchVoices(false, false);
    m_score->InsertStaffNode(m_system, m_index);
    if (flags)
        *flags |= SystemsMoved;
}
