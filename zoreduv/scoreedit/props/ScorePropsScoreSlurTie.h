#pragma once

#include "base/SlurTieShape.h"
#include "zoreduv_global.h"

// A score's slur and tie shapes: for slurs and for ties one shape per preset
// position (normal, dashed, dotted), each initialised to its preset.
class ZOREDUV_EXPORT ScorePropsScoreSlurTie
{
public:
    bool mayMoveTowardsHead = false;
    SlurTieShape slurShapes[SlurTieShape::NPRESETS];
    SlurTieShape tieShapes[SlurTieShape::NPRESETS];

    ScorePropsScoreSlurTie();

    bool operator==(const ScorePropsScoreSlurTie &other) const;
    bool operator!=(const ScorePropsScoreSlurTie &other) const { return !(*this == other); }
};
