// The polygon item is not built yet: no polygon makes an item. Its tracker
// is made and taken back here.
#include "drawobj/items/PolygonItemLinks.h"

#include "drawobj/CPolygonObj.h"
#include "items/trackers/PolygonTracker.h"

void polygonObjCreateItem(CPolygonObj*, ItemBuildContext&, const QPoint*)
{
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
    const QPoint anchor = obj->AnchorPoint(false);
    const QVector<QPoint>& points = polygon->points();
    for (int i = 0; i < points.size() && i < obj->points.size(); ++i)
        obj->points[i] = obj->UnscaleFromStave(points.at(i) - anchor);
    return true;
}
