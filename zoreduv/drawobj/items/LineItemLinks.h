#pragma once

class CLineObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the line family (lines, brackets) and their scene items and
// tracker. The line and bracket items and the line tracker are not built
// yet: until they are, a line makes no item and no tracker, and a tracker
// changes nothing.

// The scene item of the line (a bracket item for brackets), registered with
// the object under the context's key.
void lineObjCreateItem(CLineObj* obj, ItemBuildContext& context, const QPoint* offset);
// The line tracker, and taking its two handles back.
TrackerItem* lineObjCreateTracker(CLineObj* obj);
bool lineObjApplyTracker(CLineObj* obj, TrackerItem* tracker, QObject* view);
