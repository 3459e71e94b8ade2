// The slur item and the slur tracker are not built yet: no slur makes an item
// or a tracker, and no tracker can be applied.
#include "drawobj/items/SlurItemLinks.h"

void slurObjCreateItem(CSlurObj*, ItemBuildContext&, const QPoint*)
{
}

TrackerItem* slurObjCreateTracker(CSlurObj*)
{
    return nullptr;
}

bool slurObjApplyTracker(CSlurObj*, TrackerItem*, QObject*)
{
    return false;
}
