/*
 * Merges octave bracket records and keeps track of two-octave brackets when their directions
 * differ.
 */
#include "drawobj/props/DrawObjPropsOctaveClef.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

bool DrawObjPropsOctaveClef::isTwoOctaves() const
{
    return octave == 2 || octave == -2 || (octave == INT_TRISTATE && twoOctaveMix == 1);
}

DrawObjPropsOctaveClef &DrawObjPropsOctaveClef::operator<<(const DrawObjPropsOctaveClef &other)
{
    if (octave != other.octave) {
        // Must run before octave is overwritten, since isTwoOctaves() reads it: 2 and -2 set
        // twoOctaveMix, 1 and 2 do not.
        if (isTwoOctaves() && other.isTwoOctaves())
            twoOctaveMix = 1;
        octave = INT_TRISTATE;
    }
    mergeFlag(noCourtesyRepeat, other.noCourtesyRepeat);
    mergeFlag(onlyNumber, other.onlyNumber);
    return *this;
}
