// The group item and the group and transposable trackers are not built yet:
// no group makes an item or a tracker, and no tracker has a rectangle.
#include "drawobj/items/GroupItemLinks.h"

void groupObjCreateItem(DrawObj*, ItemBuildContext&)
{
}

TrackerItem* groupObjCreateTracker(DrawObj*, bool)
{
    return nullptr;
}

bool groupObjTrackerTopLeft(TrackerItem*, QObject*, int&, int&)
{
    return false;
}
