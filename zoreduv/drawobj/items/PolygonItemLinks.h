#pragma once

class CPolygonObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the polygon and its scene item and tracker. The polygon item
// and its tracker are not built yet: until they are, a polygon makes no item
// and no tracker, and a tracker changes nothing.
void polygonObjCreateItem(CPolygonObj* obj, ItemBuildContext& context, const QPoint* offset);
TrackerItem* polygonObjCreateTracker(CPolygonObj* obj);
bool polygonObjApplyTracker(CPolygonObj* obj, TrackerItem* tracker, QObject* view);
