#pragma once

class DrawObj;
class ItemBuildContext;
class QObject;
class TrackerItem;

// Link between groups and transposable objects and their scene items and
// trackers. The group item and the group and transposable trackers are not
// built yet: until they are, a group makes no item and no tracker.

// The group's scene item, registered with the object under the context's key.
void groupObjCreateItem(DrawObj* group, ItemBuildContext& context);
// The tracker of a group (transposable: true for the transposable tracker).
TrackerItem* groupObjCreateTracker(DrawObj* group, bool transposable);
// The top-left corner of the tracker's rectangle, scene units; false without a tracker.
bool groupObjTrackerTopLeft(TrackerItem* tracker, QObject* view, int& x, int& y);
