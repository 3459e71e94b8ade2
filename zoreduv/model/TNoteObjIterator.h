#pragma once

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "base/TTime.h"
#include "zoreduv_global.h"

class NoteObj;
class VozOvudo;

// Walks the objects of one voice and keeps the musical context on the way:
// the time reached and the clef, key and time signature in effect. With
// followBarlines set it also visits the implicit barlines attached to an
// object, right after that object.
class ZOREDUV_EXPORT TNoteObjIterator
{
public:
    TNoteObjIterator() = default;

    void Init(VozOvudo* voice, int followBarlines);
    // -1 keeps the current mode.
    void Restart(int followBarlines = -1);
    void Advance();
    bool IsDone() const { return done; }
    NoteObj* Item() const { return current; }
    bool MoveTo(int i);
    bool MoveToObj(const NoteObj* obj);

    int followBarlines = 0;
    int voiceIndex = 0;
    VozOvudo* voice = nullptr;
    int index = 0;
    TTime time;
    NoteObj* current = nullptr;
    bool done = true;
    Clef clef = Clef::createTreble();
    Key key;
    Meter meter;
    unsigned char scratch[256];
};
