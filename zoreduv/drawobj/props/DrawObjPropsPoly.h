#pragma once

#include "zoreduv_global.h"

#include <climits>

// Polygons. For mirror, rotation and the scales both 0 and the mixed value
// mean "no change".
class ZOREDUV_EXPORT DrawObjPropsPoly
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _NPOINTS_TRISTATE = INT_MIN;
    static constexpr int _DEPTH_TRISTATE = INT_MIN;
    static constexpr int _ROTATE_TRISTATE = INT_MIN;
    static constexpr int _SCALE_TRISTATE = INT_MIN;
    static constexpr int _MIN_NPOINTS = 3;
    static constexpr int _MAX_NPOINTS = 99;
    static constexpr int _MIN_DEPTH = 1;
    static constexpr int _MAX_DEPTH = 99;
    static constexpr int _MIN_ROTATE = -180;
    static constexpr int _MAX_ROTATE = 180;
    static constexpr int _MIN_SCALE = 25;
    static constexpr int _MAX_SCALE = 250;

    int nPoints = 3;   // for a star the number of spikes
    int shape = 0;     // 0 keep the shape, 1 regular polygon, 2 star
    int depth = 50;    // star depth in percent
    int mirror = 0;    // 0 none, 1 upside down, 2 left to right
    int rotate = 0;    // degrees
    int scaleX = 0;    // percent, 0 keeps the size
    int scaleY = 0;

    DrawObjPropsPoly() = default;

    DrawObjPropsPoly &operator<<(const DrawObjPropsPoly &other);
};
