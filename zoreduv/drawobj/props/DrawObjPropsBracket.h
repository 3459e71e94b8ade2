/*
 * Holds a bracket's orientation and number, with defaults for a new record; INT_MIN lies outside
 * both value ranges and marks a merge of differing values.
 */
#pragma once

#include "zoreduv_global.h"

#include <climits>

// Tuplet-like brackets.
class ZOREDUV_EXPORT DrawObjPropsBracket
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _NUMBER_TRISTATE = INT_MIN;
    static constexpr int _MIN_NUMBER = 1;
    static constexpr int _MAX_NUMBER = 15;

    int orientation = 0;   // 0 "up", 1 "down", 2 neither
    int number = 3;

    DrawObjPropsBracket() = default;

    DrawObjPropsBracket &operator<<(const DrawObjPropsBracket &other);
};
