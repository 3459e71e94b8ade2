/*
 * Resolves stored positions to objects each time they are asked for. The walk counts down from the
 * last entry, yet the minimum is read from entry 0 and the maximum from the last one. No times are
 * compared, so the bounds hold only for a list in ascending order.
 */
#include "model/TSelNotesIteratorMulti.h"

#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

TSelNotesIteratorMulti::TSelNotesIteratorMulti(Score* s, const QVector<TPos>& list) : score(s), positions(list)
{
    TSelNotesIteratorMulti::Reset();
}

NoteObj* TSelNotesIteratorMulti::objAtEntry(int i) const
{
    if (!score || i < 0 || i >= positions.size())
        return nullptr;
    return ObjAt(score->VoiceAt(positions.at(i)), positions.at(i).object);
}

NoteObj* TSelNotesIteratorMulti::Item()
{
    return objAtEntry(current);
}

const NoteObj* TSelNotesIteratorMulti::Item() const
{
    return objAtEntry(current);
}

TTime TSelNotesIteratorMulti::MinTime() const
{
    const NoteObj* obj = objAtEntry(0);
    return obj ? obj->time : TTime();
}

int TSelNotesIteratorMulti::MinOrder() const
{
    const NoteObj* obj = objAtEntry(0);
    return obj ? obj->Order() : 0;
}

TTime TSelNotesIteratorMulti::MaxTime() const
{
    // An empty list gives index -1, which objAtEntry answers with null.
    const NoteObj* obj = objAtEntry(positions.size() - 1);
    return obj ? obj->time : TTime();
}

int TSelNotesIteratorMulti::MaxOrder() const
{
    const NoteObj* obj = objAtEntry(positions.size() - 1);
    return obj ? obj->Order() : 7;
}
