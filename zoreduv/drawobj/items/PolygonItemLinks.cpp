// The polygon item and its tracker are not built yet: no polygon makes an
// item or a tracker, and no tracker can be applied.
#include "drawobj/items/PolygonItemLinks.h"

void polygonObjCreateItem(CPolygonObj*, ItemBuildContext&, const QPoint*)
{
}

TrackerItem* polygonObjCreateTracker(CPolygonObj*)
{
    return nullptr;
}

bool polygonObjApplyTracker(CPolygonObj*, TrackerItem*, QObject*)
{
    return false;
}
