#pragma once

class CLineObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the line family (lines, hairpins, brackets, wavy lines,
// rectangles and ellipses) and their scene items and trackers.

// The scene item of the line (the item of its kind for the other members of
// the family), registered with the object under the context's key.
void lineObjCreateItem(CLineObj* obj, ItemBuildContext& context, const QPoint* offset);
// The line tracker (level mode for hairpins; the rectangle tracker for
// rectangles and ellipses), and taking its two points back.
TrackerItem* lineObjCreateTracker(CLineObj* obj);
bool lineObjApplyTracker(CLineObj* obj, TrackerItem* tracker, QObject* view);
