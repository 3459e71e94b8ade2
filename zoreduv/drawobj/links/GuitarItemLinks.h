#pragma once

class CGuitarObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the guitar chord grid and its scene item, registered with the
// object under the context's key; offset is the group's offset for a member.
void guitarObjCreateItem(CGuitarObj* obj, ItemBuildContext& context, const QPoint* offset);

// ---- trackers
// The guitar grid's tracker, and taking its top-left point back.
TrackerItem* guitarObjCreateTracker(CGuitarObj* obj);
bool guitarObjApplyTracker(CGuitarObj* obj, TrackerItem* tracker, QObject* view);
