/*
 * Reads the bounds of an index range in one voice off the objects at its two ends.
 */
#include "model/TSelNotesIteratorN.h"

#include "model/NoteObj.h"
#include "model/VozOvudo.h"

TSelNotesIteratorN::TSelNotesIteratorN(VozOvudo* v, int firstIndex, int endIndex)
    : voice(v), first(firstIndex), end(endIndex), current(firstIndex)
{
    TSelNotesIteratorN::Reset();
}

TTime TSelNotesIteratorN::MinTime() const
{
    const NoteObj* obj = ObjAt(voice, first);
    return obj ? obj->time : TTime();
}

int TSelNotesIteratorN::MinOrder() const
{
    const NoteObj* obj = ObjAt(voice, first);
    return obj ? obj->Order() : 0;
}

TTime TSelNotesIteratorN::MaxTime() const
{
    // end is exclusive, so the start of the first object not covered closes the range; in a voice
    // of 4 objects, end 4 finds none.
    const NoteObj* obj = ObjAt(voice, end);
    return obj ? obj->time : (voice ? voice->endTime : TTime());
}

int TSelNotesIteratorN::MaxOrder() const
{
    const NoteObj* obj = ObjAt(voice, end);
    return obj ? obj->Order() : 7;
}
