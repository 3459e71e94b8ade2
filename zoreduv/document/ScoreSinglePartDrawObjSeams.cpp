// The moves of drawing objects between voices are not built yet: the objects
// stay on their notes (they are still written and read back with them) and
// the steps report that nothing moved.
#include "document/ScoreSinglePartDrawObjSeams.h"

bool scoreSinglePartDropForeignDrawObjs(VozOvudo* /*voice*/)
{
    return false;
}

int scoreSinglePartModeMoveDrawObjs(Stave* /*stave*/, bool /*wholeStave*/, VozOvudo* /*target*/)
{
    return 0;
}
