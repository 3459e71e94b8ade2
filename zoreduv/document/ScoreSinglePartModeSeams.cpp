/*
 * Answers both drawing-object steps with 0, so SetSinglePartMode updates no system nodes on their
 * account.
 */
#include "document/ScoreSinglePartModeSeams.h"

int scoreSinglePartModeMoveDrawObjs(Stave*, bool, VozOvudo*)
{
    return 0;
}

int scoreSinglePartModeAdjustAutoShapes(System*, bool)
{
    return 0;
}
