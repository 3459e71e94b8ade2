#pragma once

class CHorizontalRangeObj;
class CNotelinesObj;
class COctaveClefObj;
class CTrillObj;
class CVoltaObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the horizontal range objects (voltas, octave lines, note
// lines, trills) and their scene items. Each item is registered with the
// object under the context's key; offset is the group's offset for a member.
void voltaObjCreateItem(CVoltaObj* obj, ItemBuildContext& context, const QPoint* offset);
void octaveClefObjCreateItem(COctaveClefObj* obj, ItemBuildContext& context, const QPoint* offset);
void notelinesObjCreateItem(CNotelinesObj* obj, ItemBuildContext& context, const QPoint* offset);
void trillObjCreateItem(CTrillObj* obj, ItemBuildContext& context, const QPoint* offset);

// ---- trackers
// The trackers of voltas and octave lines, trills and note lines (given the
// owner stave's line distance and half of it), and taking their left end,
// right end and height back.
TrackerItem* voltaObjCreateTracker(CVoltaObj* obj);
TrackerItem* trillObjCreateTracker(CTrillObj* obj);
TrackerItem* notelinesObjCreateTracker(CNotelinesObj* obj);
bool rangeObjApplyTracker(CHorizontalRangeObj* obj, TrackerItem* tracker, QObject* view);
