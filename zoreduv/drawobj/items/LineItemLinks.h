#pragma once

class CLineObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the line family (lines, hairpins, brackets, wavy lines,
// rectangles and ellipses) and their scene items and tracker. The line
// tracker is not built yet: until it is, a line makes no tracker, and a
// tracker changes nothing.

// The scene item of the line (the item of its kind for the other members of
// the family), registered with the object under the context's key.
void lineObjCreateItem(CLineObj* obj, ItemBuildContext& context, const QPoint* offset);
// The line tracker, and taking its two handles back.
TrackerItem* lineObjCreateTracker(CLineObj* obj);
bool lineObjApplyTracker(CLineObj* obj, TrackerItem* tracker, QObject* view);
