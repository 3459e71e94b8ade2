#pragma once

#include "zoreduv_global.h"

// Staccato and tenuto of the chords of a selection: 1 all, 0 none, -1 different.
class ZOREDUV_EXPORT ScorePropsStaccTenuto
{
public:
    int staccato = -1;
    int tenuto = -1;

    ScorePropsStaccTenuto() = default;
    ScorePropsStaccTenuto(const ScorePropsStaccTenuto& other) = default;
    ScorePropsStaccTenuto(ScorePropsStaccTenuto&& other) = default;
    ScorePropsStaccTenuto& operator=(const ScorePropsStaccTenuto& other) = default;
    ScorePropsStaccTenuto& operator=(ScorePropsStaccTenuto&& other) = default;
};
