#pragma once

#include "model/TSelNotesIterator.h"

class Stave;

// All objects of the voices first..last of one stave.
class ZOREDUV_EXPORT TSelNotesIteratorVc : public TSelNotesIterator
{
public:
    TSelNotesIteratorVc(Stave* stave, int firstVoice, int lastVoice);

    void Reset() override;
    void Advance() override;
    NoteObj* Item() override { return ObjAt(voice, objectIndex); }
    const NoteObj* Item() const override { return ObjAt(voice, objectIndex); }
    bool IsDone() const override { return lastVoice < voiceIndex; }
    // The window is kept but plays no part in the walk.
    void SelectSystems(int first, int last) override;
    TTime MinTime() const override { return TTime(); }
    int MinOrder() const override { return 0; }
    TTime MaxTime() const override;
    int MaxOrder() const override { return 7; }

    // Fields, in this order.
    Stave* stave = nullptr;     // not owned
    VozOvudo* voice = nullptr;  // not owned; the current voice
    int firstVoice = 0;
    int lastVoice = -1;
    int voiceIndex = 0;
    int objectIndex = 0;
    int windowFirst = 0;
    int windowLast = 0;

private:
    // From voiceIndex on, the first voice with objects (done when none is left).
    void enterVoice();
};
