/*
 * Turns a selection position into a time and an order rank, and looks up objects for the iterator
 * kinds.
 */
#include "model/TSelNotesIterator.h"

#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

void TSelNotesIterator::BoundOf(const Score* score, const TPos& pos, bool endBound, TTime& time, int& order)
{
    const VozOvudo* voice = score ? score->VoiceAt(pos) : nullptr;
    // Without a voice both bounds get the default time, and ranks -1 and 7 keep start before end.
    if (!voice) {
        time = TTime();
        order = endBound ? 7 : -1;
        return;
    }
    const NoteObj* obj = voice->GetNoteObj(pos.object);
    time = voice->TimeAtEx(pos.object, pos.column);
    order = obj ? obj->Order() : (endBound ? 7 : -1);
}

NoteObj* TSelNotesIterator::ObjAt(const VozOvudo* voice, int i)
{
    return voice ? voice->GetNoteObj(i) : nullptr;
}
