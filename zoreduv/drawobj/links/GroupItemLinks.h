#pragma once

class DrawObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between groups and transposable objects and their scene items and
// trackers.

// The group's scene item, registered with the object under the context's key;
// offset (a nested group's) moves its members.
void groupObjCreateItem(DrawObj* group, ItemBuildContext& context, const QPoint* offset);
// The tracker of a group (transposable: true for the transposable tracker).
TrackerItem* groupObjCreateTracker(DrawObj* group, bool transposable);
// The top-left corner of the tracker's rectangle, scene units; false without a tracker.
bool groupObjTrackerTopLeft(TrackerItem* tracker, QObject* view, int& x, int& y);
