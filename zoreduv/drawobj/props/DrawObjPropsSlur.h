#pragma once

#include "zoreduv_global.h"

#include <climits>

class SlurTieShape;

// Shape of a free slur: the preset (0 "normal", 1 "dashed", 2 "dotted",
// -1 custom) followed by the four shape values of SlurTieShape.
class ZOREDUV_EXPORT DrawObjPropsSlur
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;

    int preset = 0;
    int endWidth = 0;
    int midWidth = 6;
    int dotDist = 0;
    int dotWidth = 100;

    DrawObjPropsSlur() = default;

    SlurTieShape shape() const;
    void setShape(const SlurTieShape &shape);   // the four shape values only

    // Differing presets (or two mixed presets) make all five values mixed;
    // equal real presets merge the four shape values one by one.
    DrawObjPropsSlur &operator<<(const DrawObjPropsSlur &other);
};
