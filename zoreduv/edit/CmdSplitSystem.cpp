/*
 * Clones the system to be split, passing null if the score or system is missing.
 */
#include "edit/CmdSplitSystem.h"

#include "document/Score.h"
#include "model/System.h"

CmdSplitSystem::CmdSplitSystem(Score* score, int index)
    : CmdSystemPair(score, index, score && score->System(index) ? score->System(index)->Clone() : nullptr, nullptr)
{
}
