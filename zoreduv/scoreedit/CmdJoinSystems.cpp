/*
 * Copies two neighbouring systems for the pair command: index 3 gives copies of systems 2 and 3
 * and a pair starting at 2.
 */
#include "scoreedit/CmdJoinSystems.h"

#include "model/System.h"
#include "scoredoc/Score.h"

namespace {

System* cmdJoinSystemsCopy(const Score* score, int index, int at)
{
    return score && index >= 1 && score->System(index) ? score->System(at)->Clone() : nullptr;
}

} // namespace

CmdJoinSystems::CmdJoinSystems(Score* score, int index)
    : CmdSystemPair(score, index - 1, cmdJoinSystemsCopy(score, index, index - 1),
                    cmdJoinSystemsCopy(score, index, index))
{
}
