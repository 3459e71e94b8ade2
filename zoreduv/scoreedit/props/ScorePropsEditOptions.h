/*
 * Holds two independent switches, both off at first, and compares them field by field. Inequality
 * is derived from equality, so a further option needs adding in operator== alone.
 */
#pragma once

#include "zoreduv_global.h"

// A score's edit options (the score XML element "editOptions").
class ZOREDUV_EXPORT ScorePropsEditOptions
{
public:
    bool useAutoPlacement = false;
    bool resolveStaveCollisions = false;

    bool operator==(const ScorePropsEditOptions &other) const
    {
        return useAutoPlacement == other.useAutoPlacement
               && resolveStaveCollisions == other.resolveStaveCollisions;
    }
    bool operator!=(const ScorePropsEditOptions &other) const { return !(*this == other); }
};
