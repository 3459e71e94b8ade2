#pragma once

#include "music/CFraction.h"

#include <QMetaType>

// The current note-input state of the edit manager.
struct EditInputState
{
    int octave = 0;       // octave offset of entered notes, -2 to +2
    int shiftOctave = 0;  // octave change from the Shift keys: -1, 0 or +1
    int noteValue = 4;    // denominator of the note value: 1, 2, 4, 8, 16 or 32
    bool dotted = false;  // the note value is dotted
    int alteration = 0;   // accidental to apply: -1, 0 or +1

    // Length of the note value in whole notes: 1/noteValue, times 3/2 when dotted.
    CFraction duration() const;

    bool operator==(const EditInputState& other) const;
    bool operator!=(const EditInputState& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(EditInputState)
