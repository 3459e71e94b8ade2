#pragma once

#include "model/TSelNotesIterator.h"

class Stave;
class System;

// The common walk of the iterators that cover a stretch of time over staves
// and systems (sections, one stave across systems, a rectangle). The start
// bound limits the voices of the start system, the end bound those of the end
// system; the classes decide which staves and voices of a system are taken.
class ZOREDUV_EXPORT TSelNotesIteratorSpan : public TSelNotesIterator
{
public:
    void Reset() override;
    void Advance() override;
    NoteObj* Item() override { return ObjAt(voice, objectIndex); }
    const NoteObj* Item() const override { return ObjAt(voice, objectIndex); }
    bool IsDone() const override { return done; }
    bool HasNext() const override;
    void SelectSystems(int first, int last) override;
    TTime MinTime() const override { return startTime; }
    int MinOrder() const override { return startOrder; }
    TTime MaxTime() const override { return endTime; }
    int MaxOrder() const override { return endOrder; }

    // Fields, in this order.
    Score* score = nullptr;     // not owned
    System* system = nullptr;   // not owned; the current system
    Stave* stave = nullptr;     // not owned; the current stave
    VozOvudo* voice = nullptr;  // not owned; the current voice
    int startSystem = 0;
    int endSystem = -1;
    TTime startTime;
    int startOrder = -1;
    TTime endTime;
    int endOrder = 7;
    int systemIndex = 0;
    int staveIndex = 0;
    int voiceIndex = 0;
    int objectIndex = 0;
    int endIndex = 0;
    int windowFirst = 0;
    int windowLast = -1;
    bool done = true;

protected:
    TSelNotesIteratorSpan() = default;

    // The staves and voices a system contributes, as indexes; -1 for none. By default every stave
    // and voice that the live part extraction shows; a shown stave whose voices are all flagged
    // gives voice 0.
    virtual int FirstStave(const System& sys);
    virtual int NextStave(const System& sys, int stave);
    virtual int FirstVoice(const Stave& stave);
    virtual int NextVoice(const Stave& stave, int voice);
    // Whether the window's systems limit the walk (false: only the selection's systems).
    virtual bool UsesWindow() const { return true; }

    // Both bounds from their positions, each filler time from its own system.
    void SetBounds(const TPos& start, const TPos& end);
    // The first stave (voice) at or after n that the live part extraction shows; -1 when none.
    static int ShownStaveFrom(const System& sys, int n);
    static int ShownVoiceFrom(const Stave& stave, int n);

private:
    int lastWalkedSystem() const;
    // From (systemIndex, staveIndex, voiceIndex), with the given stage still to look for, the first
    // place that holds an object of the walk; done when none is left.
    enum Stage { FromSystem, FromStave, FromVoice, AtVoice };
    void seek(Stage stage);
    void enterVoice();
};
