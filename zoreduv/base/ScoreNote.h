#pragma once

#include "zoreduv_global.h"

// One note head as the editing interface exchanges it: the diatonic step and
// the alteration in effect (the head's own plus the key's for that step).
// Heads read from a chord can be inserted again unchanged.
class ZOREDUV_EXPORT ScoreNote
{
public:
    ScoreNote() = default;
    ScoreNote(int diatonicStep, int alteration) : step(diatonicStep), alter(alteration) {}

    bool operator==(const ScoreNote& other) const { return step == other.step && alter == other.alter; }
    bool operator!=(const ScoreNote& other) const { return !(*this == other); }

    int step = 0;    // diatonic step (7 per octave)
    int alter = 0;   // alteration in semitones
};
