#pragma once

class CSlurObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the free slur and its scene item and tracker. The slur
// tracker is not built yet: until it is, a slur makes no tracker, and a
// tracker changes nothing.
void slurObjCreateItem(CSlurObj* obj, ItemBuildContext& context, const QPoint* offset);
TrackerItem* slurObjCreateTracker(CSlurObj* obj);
bool slurObjApplyTracker(CSlurObj* obj, TrackerItem* tracker, QObject* view);
