#pragma once

#include "model/TSelNotesIterator.h"

class Stave;
class System;

// All objects of every voice of the staves first..last of one system.
class ZOREDUV_EXPORT TSelNotesIteratorStv : public TSelNotesIterator
{
public:
    TSelNotesIteratorStv(System* system, int firstStave, int lastStave);

    void Reset() override;
    void Advance() override;
    NoteObj* Item() override { return ObjAt(voice, objectIndex); }
    const NoteObj* Item() const override { return ObjAt(voice, objectIndex); }
    bool IsDone() const override { return lastStave < staveIndex; }
    // The window is kept but plays no part in the walk.
    void SelectSystems(int first, int last) override;
    TTime MinTime() const override { return TTime(); }
    int MinOrder() const override { return 0; }
    // The latest end time of all voices of the system (not only the walked staves).
    TTime MaxTime() const override;
    int MaxOrder() const override { return 7; }

    // Fields, in this order.
    System* system = nullptr;   // not owned
    Stave* stave = nullptr;     // not owned; the current stave
    VozOvudo* voice = nullptr;  // not owned; the current voice
    int firstStave = 0;
    int lastStave = -1;
    int staveIndex = 0;
    int voiceIndex = 0;
    int objectIndex = 0;
    int windowFirst = 0;
    int windowLast = 0;

private:
    // From (staveIndex, voiceIndex) on, the first voice with objects (done when none is left).
    void enterVoice();
};
