/*
 * Makes the trackers of a selection and puts them on a page: makePageTrackers asks each object for
 * its tracker and hands it to placeTracker, which needs a view whose scene exists.
 */
#include "items/trackers/TrackerPlacement.h"

#include "drawobj/DrawObj.h"
#include "items/MouseHandleItem.h"
#include "items/trackers/TrackerItem.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

void placeTracker(TrackerItem* tracker, ZoreduvViewImpl* view, int page, bool multiSelected)
{
    tracker->setView(view);
    tracker->setPage(page);
    tracker->setHandlesEnabled(true);
    tracker->setAnchorsEnabled(!multiSelected);
    tracker->setMultiSelected(multiSelected);
    if (PageItem* pageItem = view->pageItem(page))
        tracker->setPos(pageItem->scenePos());
    tracker->setZValue(1000000);
    if (DrawObj* obj = tracker->drawObj())
        tracker->setToolTip(obj->description());
    // A tracker that already sits in this scene is not added again, so placing it a second time
    // only refreshes its state and handles.
    if (tracker->scene() != view->scene())
        view->scene()->addItem(tracker);
    tracker->updateHandles();
}

QList<TrackerItem*> makePageTrackers(ZoreduvViewImpl* view, int page, const QList<DrawObj*>& objs)
{
    QList<TrackerItem*> trackers;
    for (DrawObj* obj : objs) {
        TrackerItem* tracker = obj ? obj->CreateTracker() : nullptr;
        if (!tracker)
            continue;
        // The whole selection counts, not just the objects with a tracker: of two objects where
        // one has none, the other's tracker still goes without anchors.
        placeTracker(tracker, view, page, objs.size() > 1);
        trackers.append(tracker);
    }
    return trackers;
}

int resizeTrackerHandles(ZoreduvView* view, double zoom)
{
    view->setZoom(zoom);
    int handles = 0;
    for (QGraphicsItem* item : view->scene()->items())
        handles += dynamic_cast<MouseHandleItem*>(item) ? 1 : 0;
    return handles;
}
