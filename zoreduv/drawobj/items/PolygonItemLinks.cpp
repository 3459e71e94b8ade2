// The polygon's scene item is built here. The polygon tracker is not built
// yet: no polygon makes a tracker, and no tracker can be applied.
#include "drawobj/items/PolygonItemLinks.h"

#include "drawobj/CPolygonObj.h"
#include "items/ShapeItems.h"
#include "view/ItemBuildContext.h"

void polygonObjCreateItem(CPolygonObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new PolygonItem(obj, context, offset), context);
}

TrackerItem* polygonObjCreateTracker(CPolygonObj*)
{
    return nullptr;
}

bool polygonObjApplyTracker(CPolygonObj*, TrackerItem*, QObject*)
{
    return false;
}
