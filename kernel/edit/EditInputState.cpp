/*
 * Computes the entered note length as an exact fraction, such as 3/8 for a dotted quarter, and
 * compares input states.
 */
#include "edit/EditInputState.h"

CFraction EditInputState::duration() const
{
    CFraction d(1, noteValue);
    if (dotted)
        d *= CFraction(3, 2);
    return d;
}

bool EditInputState::operator==(const EditInputState& other) const
{
    return octave == other.octave && shiftOctave == other.shiftOctave && noteValue == other.noteValue
        && dotted == other.dotted && alteration == other.alteration;
}
