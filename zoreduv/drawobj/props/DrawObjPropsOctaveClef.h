#pragma once

#include "zoreduv_global.h"

#include <climits>

// Octave brackets.
class ZOREDUV_EXPORT DrawObjPropsOctaveClef
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;

    int octave = 1;             // octave shift, negative below: ±1 one octave, ±2 two octaves
    int twoOctaveMix = 0;       // 1 when a mixed octave joins two-octave brackets only
    int noCourtesyRepeat = 0;   // flag: no courtesy repeat at a system start
    int onlyNumber = 0;         // flag: only the number is drawn

    DrawObjPropsOctaveClef() = default;

    DrawObjPropsOctaveClef &operator<<(const DrawObjPropsOctaveClef &other);

private:
    bool isTwoOctaves() const;
};
