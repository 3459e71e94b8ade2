#pragma once

#include "zoreduv_global.h"

// The extra distances above and below a stave, in half line distances, or
// the values common to several staves: a distance without a common value is
// _NO_DIST, which a setter reads as "leave unchanged".
class ZOREDUV_EXPORT ScorePropsStaveGeneral
{
public:
    static constexpr int _MIN_DIST = -100;
    static constexpr int _MAX_DIST = 100;
    static constexpr int _NO_DIST = 101;

    int distTop = 0;
    int distBottom = 0;
};
