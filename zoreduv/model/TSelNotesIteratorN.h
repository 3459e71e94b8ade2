#pragma once

#include "model/TSelNotesIterator.h"

// The objects of one voice from a first index up to an end index (exclusive).
class ZOREDUV_EXPORT TSelNotesIteratorN : public TSelNotesIterator
{
public:
    TSelNotesIteratorN(VozOvudo* voice, int first, int end);

    void Reset() override { current = first; }
    void Advance() override { ++current; }
    NoteObj* Item() override { return ObjAt(voice, current); }
    const NoteObj* Item() const override { return ObjAt(voice, current); }
    bool IsDone() const override { return current >= end; }
    bool HasNext() const override { return current + 1 < end; }
    void SelectSystems(int /*first*/, int /*last*/) override {}
    TTime MinTime() const override;
    int MinOrder() const override;
    TTime MaxTime() const override;
    int MaxOrder() const override;

    // Fields, in this order.
    VozOvudo* voice = nullptr;   // not owned
    int first = 0;
    int end = 0;
    int current = 0;
};
