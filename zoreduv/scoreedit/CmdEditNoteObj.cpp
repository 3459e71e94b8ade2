/*
 * Swaps a copied note object with the one at the same index in the score, so redo and undo share
 * one exchange and differ in the cursor they leave. After each swap the command owns the object
 * that came out. The derived class changes just the last step, synchronising the system straight
 * away.
 */
#include "scoreedit/CmdEditNoteObj.h"

#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

CmdEditNoteObj::CmdEditNoteObj(Score* score, VozOvudo* voice, NoteObj* obj, int index)
    : m_score(score)
    , m_copy(obj ? obj->Clone() : nullptr)
    , m_index(index)
    , m_voice(voice ? voice->FindIndex() : 0)
    , m_stave(voice && voice->stave ? voice->stave->FindIndex() : 0)
    , m_system(voice && voice->stave && voice->stave->system ? voice->stave->system->FindIndex() : 0)
{
}

CmdEditNoteObj::~CmdEditNoteObj()
{
    delete m_copy;
}

void CmdEditNoteObj::SetCursors(const TPos& before, const TPos& after)
{
    m_before = before;
    m_after = after;
    m_hasCursors = true;
}

void CmdEditNoteObj::swapWithScore(TPos& cursor)
{
    const TPos at(m_system, m_stave, m_voice, m_index, 0, 0, 0);
    VozOvudo* voice = m_score ? m_score->VoiceAt(at) : nullptr;
    if (voice && m_copy && voice->GetNoteObj(m_index)) {
        NoteObj* taken = voice->ReplaceNoteObj(m_index, m_copy);
        // The outgoing object gives up its embedded files first, then the incoming one is written
        // to the XML tree.
        m_score->ReleaseEmbeddedFilesOfObj(taken);
        m_score->UpdateNoteObjNode(m_copy, nullptr);
        m_copy = taken;
        if (synchAtOnce())
            voice->stave->system->SynchVoices(false, false);
        else
            m_score->MarkSystemChanged(m_system, 0);
    }
    // Set whether or not a swap took place; Redo and Undo replace it when SetCursors has supplied
    // positions.
    cursor.SetPos(m_system < 0 ? 0 : m_system, m_stave, m_voice, m_index, 0, 0, 0);
}

bool CmdEditNoteObj::Redo(TPos& cursor, int*)
{
    swapWithScore(cursor);
    if (m_hasCursors)
        cursor = m_after;
    return true;
}

void CmdEditNoteObj::Undo(TPos& cursor, int*)
{
    swapWithScore(cursor);
    if (m_hasCursors)
        cursor = m_before;
}
