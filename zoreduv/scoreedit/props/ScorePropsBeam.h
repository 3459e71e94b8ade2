#pragma once

#include "zoreduv_global.h"

#include <climits>

// The beam offset and slope of the beams of a selection (-256..255); the markers stand for
// "different" in a getter's result and "leave unchanged" in a setter's input.
class ZOREDUV_EXPORT ScorePropsBeam
{
public:
    static constexpr int _MIN_SHIFT = -256;
    static constexpr int _MAX_SHIFT = 255;
    static constexpr int _NO_SHIFT = INT_MIN;
    static constexpr int _MIN_SLOPE = -256;
    static constexpr int _MAX_SLOPE = 255;
    static constexpr int _NO_SLOPE = INT_MIN;

    int shift = 0;
    int slope = 0;
};
