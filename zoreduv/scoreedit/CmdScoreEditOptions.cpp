/*
 * Swaps two edit flags with the score, then updates the options node; a second run puts both back.
 */
#include "scoreedit/CmdScoreEditOptions.h"

#include "scoredoc/Score.h"

#include <utility>

bool CmdScoreEditOptions::Redo(TPos&, int*)
{
    if (!m_score)
        return false;
    std::swap(useAutoPlacement, m_score->useAutoPlacement);
    std::swap(resolveStaveCollisions, m_score->resolveStaveCollisions);
    m_score->UpdateEditOptionsNode();
    return true;
}
