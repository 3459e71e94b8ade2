/*
 * Takes one object out of a voice by position, holds it for undo and repairs the ties of the
 * chords on both sides. Redo records which neighbouring ties it cut, and undo puts the object back
 * first and then restores those ties. Ownership moves with the object: m_obj is set while it is
 * out of the score and null while it is in.
 */
#include "scoreedit/CmdDelete.h"

#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

namespace {

NChord* cmdDeleteAsChord(NoteObj* obj)
{
    return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
}

// The tie partner on one side of index i: the neighbour when it is a chord, the object beyond
// a non-durational neighbour (clef, key, meter, barline) when that one is a chord; none past a rest.
NChord* cmdDeletePartner(const VozOvudo* voice, int i, int step)
{
    // With chord, barline, chord at indexes 4, 5 and 6, a search from 6 with step -1 meets the
    // barline at 5 and returns the chord at 4. Two non-durational objects in a row end the search
    // without a partner, since it looks no further than two places.
    NoteObj* next = voice->GetNoteObj(i + step);
    if (!next)
        return nullptr;
    if (next->IsDurational())
        return cmdDeleteAsChord(next);
    return cmdDeleteAsChord(voice->GetNoteObj(i + 2 * step));
}

} // namespace

CmdDelete::CmdDelete(VozOvudo* voice, const TPos& pos)
    : m_score(voice && voice->stave && voice->stave->system ? voice->stave->system->score : nullptr)
    , m_pos(pos)
{
}

CmdDelete::~CmdDelete()
{
    delete m_obj;
}

bool CmdDelete::Redo(TPos& cursor, int*)
{
    cursor = m_pos;
    VozOvudo* voice = m_score ? m_score->VoiceAt(m_pos) : nullptr;
    // A held object means the removal has already been done, so another run is refused instead of
    // overwriting the pointer.
    NoteObj* obj = voice && !m_obj ? voice->GetNoteObj(m_pos.object) : nullptr;
    if (!obj)
        return false;
    m_prevTie = m_nextTie = false;
    NChord* prev = nullptr;
    NChord* next = nullptr;
    if (const NChord* chord = cmdDeleteAsChord(obj)) {
        prev = cmdDeletePartner(voice, m_pos.object, -1);
        next = cmdDeletePartner(voice, m_pos.object, 1);
        // TieFlag(false) is the tie from the previous chord and TieFlag(true) the tie to the next
        // one; SetTies takes them in that order. Cutting one side therefore passes the neighbour's
        // other flag through unchanged.
        if (prev && chord->TieFlag(false)) {
            prev->SetTies(prev->TieFlag(false), false);
            m_prevTie = true;
        }
        if (next && chord->TieFlag(true)) {
            next->SetTies(false, next->TieFlag(true));
            m_nextTie = true;
        }
        // In a run of three tied chords the middle one leaves both outer ones cut, so they are
        // tied to each other here. Both flags stay set, and undo then writes the same tie values
        // again around the returned chord.
        if (m_prevTie && m_nextTie) {
            prev->SetTies(prev->TieFlag(false), true);
            next->SetTies(true, next->TieFlag(true));
        }
    }
    // The node is addressed by position, so it goes while the object still stands at that index.
    m_score->RemoveNoteObjNode(m_pos);
    m_score->ReleaseEmbeddedFilesOfObj(obj);
    m_obj = voice->RemoveNoteObjs(m_pos.object, 1);
    // The neighbours' elements follow their changed ties.
    if (m_prevTie)
        m_score->UpdateNoteObjNode(prev, nullptr);
    if (m_nextTie)
        m_score->UpdateNoteObjNode(next, nullptr);
    m_score->MarkSystemChanged(m_pos.system, 0);
    return m_obj != nullptr;
}

void CmdDelete::Undo(TPos& cursor, int*)
{
    cursor = m_pos;
    VozOvudo* voice = m_score ? m_score->VoiceAt(m_pos) : nullptr;
    if (!voice || !m_obj)
        return;
    voice->InsertElem(m_obj, m_pos.object);
    m_score->WriteNoteObjNode(m_obj, nullptr);
    m_obj = nullptr;
    if (m_prevTie) {
        // The partner search counts from the removed object's index, so it finds the same
        // neighbours as redo did only once the object is back in the voice.
        if (NChord* prev = cmdDeletePartner(voice, m_pos.object, -1)) {
            prev->SetTies(prev->TieFlag(false), true);
            m_score->UpdateNoteObjNode(prev, nullptr);
        }
    }
    if (m_nextTie) {
        if (NChord* next = cmdDeletePartner(voice, m_pos.object, 1)) {
            next->SetTies(true, next->TieFlag(true));
            m_score->UpdateNoteObjNode(next, nullptr);
        }
    }
    m_score->MarkSystemChanged(m_pos.system, 0);
}
