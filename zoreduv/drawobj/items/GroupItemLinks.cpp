// The group and transposable trackers are not built yet: no group makes a
// tracker, and no tracker has a rectangle. The group's scene item is built here.
#include "drawobj/items/GroupItemLinks.h"

#include "drawobj/CGroupObj.h"
#include "items/DrawObjItem.h"
#include "view/ItemBuildContext.h"

void groupObjCreateItem(DrawObj* group, ItemBuildContext& context, const QPoint* offset)
{
    auto* g = dynamic_cast<CGroupObj*>(group);
    if (!g)
        return;
    registerDrawObjItem(g, new GroupObjItem(g, context, offset), context);
}

TrackerItem* groupObjCreateTracker(DrawObj*, bool)
{
    return nullptr;
}

bool groupObjTrackerTopLeft(TrackerItem*, QObject*, int&, int&)
{
    return false;
}
