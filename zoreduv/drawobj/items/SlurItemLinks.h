#pragma once

class CSlurObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the free slur and its scene item and tracker. The slur item
// and the slur tracker are not built yet: until they are, a slur makes no
// item and no tracker, and a tracker changes nothing.
void slurObjCreateItem(CSlurObj* obj, ItemBuildContext& context, const QPoint* offset);
TrackerItem* slurObjCreateTracker(CSlurObj* obj);
bool slurObjApplyTracker(CSlurObj* obj, TrackerItem* tracker, QObject* view);
