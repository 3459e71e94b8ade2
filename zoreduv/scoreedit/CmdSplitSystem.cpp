/*
 * Hands the base a clone of the unsplit system and no second one, so merge has to run before
 * separate can succeed.
 */
#include "scoreedit/CmdSplitSystem.h"

#include "model/System.h"
#include "scoredoc/Score.h"

CmdSplitSystem::CmdSplitSystem(Score* score, int index)
    : CmdSystemPair(score, index, score && score->System(index) ? score->System(index)->Clone() : nullptr, nullptr)
{
}
