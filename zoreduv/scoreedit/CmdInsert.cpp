/*
 * Puts an object into a voice at a fixed position and takes it back out on undo. The command owns
 * the object before the first redo and after an undo; m_obj is null while the voice has it, which
 * also stops a second insertion.
 */
#include "scoreedit/CmdInsert.h"

#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

CmdInsert::CmdInsert(VozOvudo* voice, const TPos& pos, NoteObj* obj)
    : m_score(voice && voice->stave && voice->stave->system ? voice->stave->system->score : nullptr)
    , m_pos(pos)
    , m_obj(obj)
{
}

CmdInsert::~CmdInsert()
{
    delete m_obj;
}

bool CmdInsert::Redo(TPos& cursor, int*)
{
    cursor = m_pos;
    VozOvudo* voice = m_score ? m_score->VoiceAt(m_pos) : nullptr;
    if (!voice || !m_obj)
        return false;
    // The object takes the clef and key in effect at its index, read before it is inserted itself
    // and written to XML.
    m_obj->clef = voice->CurrentClef(m_pos.object);
    m_obj->key = voice->CurrentKey(m_pos.object);
    voice->InsertElem(m_obj, m_pos.object);
    m_score->WriteNoteObjNode(m_obj, nullptr);
    m_obj = nullptr;
    m_score->MarkSystemChanged(m_pos.system, 0);
    return true;
}

void CmdInsert::Undo(TPos& cursor, int*)
{
    cursor = m_pos;
    VozOvudo* voice = m_score ? m_score->VoiceAt(m_pos) : nullptr;
    if (!voice || m_obj || !voice->GetNoteObj(m_pos.object))
        return;
    // Both calls need the object still in the voice, so they come before its removal.
    m_score->RemoveNoteObjNode(m_pos);
    m_score->ReleaseEmbeddedFilesOfObj(voice->GetNoteObj(m_pos.object));
    m_obj = voice->RemoveNoteObjs(m_pos.object, 1);
    m_score->MarkSystemChanged(m_pos.system, 0);
}
