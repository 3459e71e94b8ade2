/*
 * Holds the bends, dotting and numbers of one volta bracket or of several merged ones.
 */
#pragma once

#include "zoreduv_global.h"

#include <climits>

// Volta brackets.
class ZOREDUV_EXPORT DrawObjPropsVolta
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    // INT_MIN cannot be confused with lastNumber 0, which already stands for a single number.
    static constexpr int _NUMBER_TRISTATE = INT_MIN;
    static constexpr int _MAX_NUMBER = 9;

    int leftBent = 1;     // flags
    int rightBent = 1;
    int upBent = 0;
    int dotted = 0;
    int allNumbers = 0;
    int firstNumber = 1;
    int lastNumber = 0;   // 0 when the volta has one number only

    DrawObjPropsVolta() = default;

    DrawObjPropsVolta &operator<<(const DrawObjPropsVolta &other);
};
