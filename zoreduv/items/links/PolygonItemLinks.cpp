// The polygon's scene item and its tracker are made here.
#include "drawobj/links/PolygonItemLinks.h"

#include "drawobj/CPolygonObj.h"
#include "items/ShapeItems.h"
#include "items/trackers/PolygonTracker.h"
#include "view/ItemBuildContext.h"

void polygonObjCreateItem(CPolygonObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new PolygonItem(obj, context, offset), context);
}

// ---- trackers

TrackerItem* polygonObjCreateTracker(CPolygonObj* obj)
{
    return new PolygonTracker(obj);
}

bool polygonObjApplyTracker(CPolygonObj* obj, TrackerItem* tracker, QObject*)
{
    auto* polygon = dynamic_cast<PolygonTracker*>(tracker);
    if (!polygon)
        return false;
    // One anchor serves the whole polygon, so it is fetched once before the loop.
    const QPoint anchor = obj->AnchorPoint(false);
    const QVector<QPoint>& points = polygon->points();
    // Stops at the shorter of the two lists: five tracker points against four stored ones write
    // indexes 0 to 3. The number of stored points never changes here.
    for (int i = 0; i < points.size() && i < obj->points.size(); ++i)
        obj->points[i] = obj->UnscaleFromStave(points.at(i) - anchor);
    return true;
}
