#pragma once

#include "zoreduv_global.h"

#include <climits>

// Transposable objects.
class ZOREDUV_EXPORT DrawObjPropsTransp
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _REFNOTE_TRISTATE = INT_MIN;

    int twelveSteps = 0;   // flag: 12 chromatic variants instead of 21 diatonic ones
    int refNote = 0;       // the reference note ("nRefNote")

    DrawObjPropsTransp() = default;

    DrawObjPropsTransp &operator<<(const DrawObjPropsTransp &other);
};
