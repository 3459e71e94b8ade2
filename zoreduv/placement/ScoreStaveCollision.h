#pragma once

#include "zoreduv_global.h"

// How far the items of one stave reach towards the stave below it on a page:
// the upper and lower staves by system and stave index, the extent below the
// upper stave's reference line and the extent above the lower stave's one
// (scene units).
class ZOREDUV_EXPORT ScoreStaveCollision
{
public:
    int upperSystem = -1;
    int upperStave = -1;
    int lowerSystem = -1;
    int lowerStave = -1;
    int upperReach = 0;
    int lowerReach = 0;

    bool isValid() const { return upperSystem >= 0; }
    static bool lessThan(const ScoreStaveCollision& a, const ScoreStaveCollision& b)
    {
        if (a.upperSystem != b.upperSystem)
            return a.upperSystem < b.upperSystem;
        return a.upperStave < b.upperStave;
    }
};

inline bool operator<(const ScoreStaveCollision& a, const ScoreStaveCollision& b)
{
    return ScoreStaveCollision::lessThan(a, b);
}
