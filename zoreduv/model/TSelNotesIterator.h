#pragma once

#include "base/TTime.h"
#include "zoreduv_global.h"

class NoteObj;
class Score;
class TPos;
class VozOvudo;

// Walks the note objects covered by a selection: objects of a voice in index
// order, then the next voice of the stave, the next stave, the next system.
// The caller owns an iterator, walks it with Reset, IsDone, Item and Advance
// and deletes it. An iterator holds plain pointers into the score: the score
// must not change its lists while the iterator is in use.
class ZOREDUV_EXPORT TSelNotesIterator
{
public:
    TSelNotesIterator() = default;
    TSelNotesIterator(const TSelNotesIterator&) = delete;
    TSelNotesIterator& operator=(const TSelNotesIterator&) = delete;

    // Virtual operations, in slot order.
    virtual ~TSelNotesIterator() = default;
    // Goes to the first object of the walk.
    virtual void Reset() = 0;
    virtual void Advance() = 0;
    // The current object; null when none stands at the current place.
    virtual NoteObj* Item() = 0;
    virtual const NoteObj* Item() const = 0;
    virtual bool IsDone() const = 0;
    // Whether another object follows in the current voice's range.
    virtual bool HasNext() const { return true; }
    // Restricts the walk to the systems first..last and resets (ignored by some kinds).
    virtual void SelectSystems(int first, int last) = 0;
    // The start and end bounds of the selection: a time inside a system and a same-time order rank.
    virtual TTime MinTime() const = 0;
    virtual int MinOrder() const = 0;
    virtual TTime MaxTime() const = 0;
    virtual int MaxOrder() const = 0;

    // A bound of a position: the start time of the addressed object (the time
    // of the position's column for a filler rest, the voice's end time behind
    // the last object) and its order rank; behind the last object the order is
    // -1 for a start bound and 7 for an end bound.
    static void BoundOf(const Score* score, const TPos& pos, bool endBound, TTime& time, int& order);
    // The object at index i of a voice, null outside.
    static NoteObj* ObjAt(const VozOvudo* voice, int i);
};
