#pragma once

#include "zoreduv_global.h"

#include <QList>

class DrawObj;
class TrackerItem;
class ZoreduvView;
class ZoreduvViewImpl;

// Sets a tracker up for a page of a view as the graphic-object editing does:
// view, page, enabled handles and anchors, the multi-selection state, the
// page origin as position, on top of the page's items, in the view's scene,
// with its handles placed.
ZOREDUV_EXPORT void placeTracker(TrackerItem* tracker, ZoreduvViewImpl* view, int page, bool multiSelected);
// The trackers of objs (a selection) on a page of a view, each made by its
// object and placed; objects without a tracker are left out. The caller owns
// the trackers.
ZOREDUV_EXPORT QList<TrackerItem*> makePageTrackers(ZoreduvViewImpl* view, int page, const QList<DrawObj*>& objs);
// Sets the view's zoom (every handle takes its new size) and answers how many
// handle items the view's scene holds.
ZOREDUV_EXPORT int resizeTrackerHandles(ZoreduvView* view, double zoom);
