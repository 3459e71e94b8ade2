/*
 * Moves one voice between its stave and this command, which owns it while it is out. The stave is
 * found again through its indexes on each run, because other commands may have replaced the system
 * object in the meantime. Redo refuses while a voice is held, and undo does nothing without one.
 */
#include "scoreedit/CmdDeleteVoice.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

CmdDeleteVoice::CmdDeleteVoice(Stave* stave, int index)
    : m_score(stave && stave->system ? stave->system->score : nullptr)
    , m_system(stave && stave->system ? stave->system->FindIndex() : -1)
    , m_stave(stave ? stave->FindIndex() : -1)
    , m_index(index)
{
}

CmdDeleteVoice::~CmdDeleteVoice()
{
    delete m_held;
}

Stave* CmdDeleteVoice::stave() const
{
    const System* system = m_score && m_system >= 0 ? m_score->System(m_system) : nullptr;
    return system && m_stave >= 0 && m_stave < system->NStaves() ? system->GetStave(m_stave) : nullptr;
}

bool CmdDeleteVoice::Redo(TPos&, int* flags)
{
    Stave* owner = m_held ? nullptr : stave();
    if (!owner || m_index < 0 || m_index >= owner->NVoices())
        return false;
    m_held = owner->RemoveVoice(m_index);
    owner->system->SynchVoices(false, false);
    m_score->ReleaseEmbeddedFilesOfVoice(m_held);
    m_score->DeleteVoiceNode(m_system, m_stave, m_index);
    if (flags)
        *flags |= SystemsMoved;
    return true;
}

void CmdDeleteVoice::Undo(TPos&, int* flags)
{
    Stave* owner = m_held ? stave() : nullptr;
    if (!owner)
        return;
    owner->InsertVoice(m_index, m_held);
    // The stave found now may be a different object from the one the voice was taken from, so the
    // back pointer is set anew.
    m_held->stave = owner;
    m_held = nullptr;
    // The voice must be back in the stave before this, so that it takes part in the
    // synchronisation.
    owner->system->SynchVoices(false, false);
    m_score->InsertVoiceNode(m_system, m_stave, m_index);
    if (flags)
        *flags |= SystemsMoved;
}
