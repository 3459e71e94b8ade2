#pragma once

class CLineObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the line family (lines, brackets, wavy lines, hairpins,
// rectangles and ellipses) and their scene items and trackers. The line and
// bracket items are not built yet: until they are, a line makes no item.

// The scene item of the line (a bracket item for brackets), registered with
// the object under the context's key.
void lineObjCreateItem(CLineObj* obj, ItemBuildContext& context, const QPoint* offset);
// The line tracker (level mode for hairpins; the rectangle tracker for
// rectangles and ellipses), and taking its two points back.
TrackerItem* lineObjCreateTracker(CLineObj* obj);
bool lineObjApplyTracker(CLineObj* obj, TrackerItem* tracker, QObject* view);
