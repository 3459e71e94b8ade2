/*
 * Swaps the three automatic-placement values with those of the score's layout and then updates the
 * layout node, so the inherited Undo restores the earlier state by running the same swap again.
 */
#include "scoreedit/CmdScoreAutoPlacement.h"

#include "scoredoc/Score.h"

#include <utility>

CmdScoreAutoPlacement::CmdScoreAutoPlacement(Score* score) : m_score(score) {}

bool CmdScoreAutoPlacement::Redo(TPos&, int*)
{
    if (!m_score)
        return false;
    std::swap(version, m_score->layout.autoPlacementVersion);
    std::swap(breathMarkDistY, m_score->layout.breathMarkDistY);
    std::swap(breathMarkLiftToNextNote, m_score->layout.breathMarkLiftToNextNote);
    m_score->UpdateLayoutNode();
    return true;
}
