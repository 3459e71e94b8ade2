#pragma once

class CPolygonObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the polygon and its scene item and tracker.
void polygonObjCreateItem(CPolygonObj* obj, ItemBuildContext& context, const QPoint* offset);
TrackerItem* polygonObjCreateTracker(CPolygonObj* obj);
bool polygonObjApplyTracker(CPolygonObj* obj, TrackerItem* tracker, QObject* view);
