/*
 * Swaps a stored key with the one in the key object at a fixed position, so a second run restores
 * the first state. The object is looked up afresh on each run; when it is missing or of another
 * type, the run fails having changed nothing but the cursor.
 */
#include "scoreedit/CmdChangeKey.h"

#include "model/KeyObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <utility>

CmdChangeKey::CmdChangeKey(Stave* stave, const TPos& pos, const Key& key)
    : m_score(stave && stave->system ? stave->system->score : nullptr)
    , m_pos(pos)
    , m_key(key)
{
}

bool CmdChangeKey::Redo(TPos& cursor, int*)
{
    cursor = m_pos;
    VozOvudo* voice = m_score ? m_score->VoiceAt(m_pos) : nullptr;
    NoteObj* found = voice ? voice->GetNoteObj(m_pos.object) : nullptr;
    if (!found || found->Type() != NoteObj::TypeKey)
        return false;
    auto* obj = static_cast<KeyObj*>(found);
    std::swap(obj->keyValue, m_key);
    // The objects behind take the signature in effect, and their written form follows it.
    voice->CalcTimes();
    // Comes after CalcTimes, so that the node is written from objects already recalculated for the
    // swapped key.
    m_score->UpdateVoiceNode(m_pos.system, m_pos.stave, m_pos.voice);
    m_score->MarkSystemChanged(m_pos.system, 0);
    return true;
}
