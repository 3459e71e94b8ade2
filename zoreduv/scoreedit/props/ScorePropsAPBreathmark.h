#pragma once

#include "zoreduv_global.h"

// Breath-mark part of a score's automatic-placement settings.
class ZOREDUV_EXPORT ScorePropsAPBreathmark
{
public:
    static constexpr int _MIN_DIST_Y = -99;
    static constexpr int _MAX_DIST_Y = 99;

    int distY = 2;               // distance of a breath mark, in quarter units
    bool liftToNextNote = true;

    bool operator==(const ScorePropsAPBreathmark &other) const
    {
        return distY == other.distY && liftToNextNote == other.liftToNextNote;
    }
    bool operator!=(const ScorePropsAPBreathmark &other) const { return !(*this == other); }
};
