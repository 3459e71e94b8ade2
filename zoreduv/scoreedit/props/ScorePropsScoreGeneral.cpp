/*
 * Defines the copying, moving and destruction of the general formatting record out of line. Both
 * move operations go through the copying ones, so a moved-from record keeps its values.
 */
#include "scoreedit/props/ScorePropsScoreGeneral.h"

ScorePropsScoreGeneral::ScorePropsScoreGeneral() = default;
// Moving is copying: the font's shared data is shared, not taken away.
ScorePropsScoreGeneral::ScorePropsScoreGeneral(const ScorePropsScoreGeneral &other) = default;
ScorePropsScoreGeneral::ScorePropsScoreGeneral(ScorePropsScoreGeneral &&other)
    : ScorePropsScoreGeneral(static_cast<const ScorePropsScoreGeneral &>(other))
{
}
ScorePropsScoreGeneral &ScorePropsScoreGeneral::operator=(const ScorePropsScoreGeneral &other) = default;
ScorePropsScoreGeneral &ScorePropsScoreGeneral::operator=(ScorePropsScoreGeneral &&other)
{
    return *this = static_cast<const ScorePropsScoreGeneral &>(other);
}
ScorePropsScoreGeneral::~ScorePropsScoreGeneral() = default;
