/*
 * Holds the direction and opening height of hairpins, with height limits and three preset heights.
 */
#pragma once

#include "zoreduv_global.h"

#include <climits>

// Hairpins.
class ZOREDUV_EXPORT DrawObjPropsWedge
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _MIN_HEIGHT = 8;
    static constexpr int _MAX_HEIGHT = 96;
    static constexpr int _NARROW_HEIGHT = 24;
    static constexpr int _NORMAL_HEIGHT = 32;
    static constexpr int _WIDE_HEIGHT = 48;

    int decrescendo = 0;   // flag
    // The default equals _NORMAL_HEIGHT; the mixed marker lies far below _MIN_HEIGHT.
    int span = 32;         // opening height

    DrawObjPropsWedge() = default;

    DrawObjPropsWedge &operator<<(const DrawObjPropsWedge &other);
};
