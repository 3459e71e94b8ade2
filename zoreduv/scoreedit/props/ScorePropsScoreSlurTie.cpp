/*
 * Fills the slur and tie shapes with their presets and compares two records by value.
 */
#include "scoreedit/props/ScorePropsScoreSlurTie.h"

ScorePropsScoreSlurTie::ScorePropsScoreSlurTie()
{
    // The position doubles as the preset number, so a new record holds preset i at index i in both
    // arrays.
    for (int i = 0; i < SlurTieShape::NPRESETS; ++i) {
        slurShapes[i].setPreset(i);
        tieShapes[i].setPreset(i);
    }
}

bool ScorePropsScoreSlurTie::operator==(const ScorePropsScoreSlurTie &other) const
{
    if (mayMoveTowardsHead != other.mayMoveTowardsHead)
        return false;
    for (int i = 0; i < SlurTieShape::NPRESETS; ++i)
        if (slurShapes[i] != other.slurShapes[i])
            return false;
    for (int i = 0; i < SlurTieShape::NPRESETS; ++i)
        if (tieShapes[i] != other.tieShapes[i])
            return false;
    return true;
}
