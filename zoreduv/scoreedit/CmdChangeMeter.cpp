/*
 * Swaps a stored meter value, space and invisible flag with those of the meter object at a fixed
 * position, so a second run restores the first state. The object is found again by position on
 * each run, and the three values always change hands together.
 */
#include "scoreedit/CmdChangeMeter.h"

#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <utility>

CmdChangeMeter::CmdChangeMeter(Stave* stave, const TPos& pos, const Meter& meter, int space, bool invisible)
    : m_score(stave && stave->system ? stave->system->score : nullptr)
    , m_pos(pos)
    , m_meter(meter)
    , m_space(space)
    , m_invisible(invisible)
{
}

bool CmdChangeMeter::Redo(TPos& cursor, int*)
{
    cursor = m_pos;
    VozOvudo* voice = m_score ? m_score->VoiceAt(m_pos) : nullptr;
    NoteObj* found = voice ? voice->GetNoteObj(m_pos.object) : nullptr;
    // The type test makes the cast below valid. It fails before the first swap, so a refused run
    // leaves both the score and the stored values as they were.
    if (!found || found->Type() != NoteObj::TypeMeter)
        return false;
    auto* obj = static_cast<MeterObj*>(found);
    std::swap(obj->meterValue, m_meter);
    std::swap(obj->space, m_space);
    std::swap(obj->invisible, m_invisible);
    // The objects behind take the signature in effect, and their written form follows it.
    voice->CalcTimes();
    m_score->UpdateVoiceNode(m_pos.system, m_pos.stave, m_pos.voice);
    m_score->MarkSystemChanged(m_pos.system, 0);
    return true;
}
