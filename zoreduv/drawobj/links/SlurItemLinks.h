#pragma once

class CSlurObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the free slur and its scene item and tracker.
void slurObjCreateItem(CSlurObj* obj, ItemBuildContext& context, const QPoint* offset);
TrackerItem* slurObjCreateTracker(CSlurObj* obj);
bool slurObjApplyTracker(CSlurObj* obj, TrackerItem* tracker, QObject* view);
