/*
 * Steps through a voice while keeping the running time and musical context in step with the
 * current object. Init picks the voice and calls Restart, which loads the stave's defaults;
 * Advance carries them forward from object to object. MoveTo and MoveToObj build on these, so a
 * jump replays the objects it passes.
 */
#include "model/TNoteObjIterator.h"

#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include <cstring>

void TNoteObjIterator::Init(VozOvudo* v, int follow)
{
    voice = v;
    voiceIndex = 0;
    if (v && v->stave) {
        const int i = v->stave->voices.indexOf(v);
        voiceIndex = i < 0 ? v->stave->voices.size() : i;
    }
    Restart(follow);
}

void TNoteObjIterator::Restart(int follow)
{
    if (follow >= 0)
        followBarlines = follow;
    index = 0;
    time = TTime();
    if (voice) {
        const CStaveLayout* layout = voice->stave ? voice->stave->Layout() : nullptr;
        clef = layout ? layout->defaultClef : Clef::createTreble();
        key = voice->stave ? voice->stave->defaultKey : Key();
        meter = voice->stave ? voice->stave->defaultTime : Meter();
    }
    std::memset(scratch, 0, sizeof scratch);
    done = !voice || voice->objects.isEmpty();
    current = done ? nullptr : voice->objects.at(0);
}

void TNoteObjIterator::Advance()
{
    if (done)
        return;
    if (index >= voice->objects.size()) {
        done = true;
        return;
    }
    // Time and context change only on leaving an object: while a key change is current, key still
    // holds the previous key.
    time += current->Duration();
    switch (current->Type()) {
    case NoteObj::TypeClef:
        clef = static_cast<ClefObj*>(current)->clefValue;
        break;
    case NoteObj::TypeKey:
        key = static_cast<KeyObj*>(current)->keyValue;
        break;
    case NoteObj::TypeMeter:
        meter = static_cast<MeterObj*>(current)->meterValue;
        break;
    default:
        break;
    }
    // index stays on the owner while its linked object is current, so the walk goes on with the
    // owner's successor.
    if (followBarlines && current->LinkedObj()) {
        current = current->LinkedObj();
        return;
    }
    ++index;
    done = index >= voice->objects.size();
    current = done ? nullptr : voice->objects.at(index);
}

bool TNoteObjIterator::MoveTo(int i)
{
    if (i < index)
        Restart(-1);
    while (index < i) {
        if (done)
            return false;
        Advance();
    }
    // With 3 objects, MoveTo(3) returns true with no current object, while MoveTo(4) stops at
    // index 3 and returns false.
    return !(done && index < i);
}

bool TNoteObjIterator::MoveToObj(const NoteObj* obj)
{
    if (!obj || !obj->voice)
        return false;
    if (obj->voice != voice) {
        const int follow = followBarlines;
        Init(obj->voice, follow);
    }
    // The first pass searches onwards from the current place, the second from the start, for an
    // object already passed.
    for (int pass = 0; pass < 2; ++pass) {
        while (!done && current != obj)
            Advance();
        if (current == obj)
            return true;
        Restart(-1);
    }
    return false;
}
