// The line and bracket items are not built yet: no line makes an item. The
// line tracker (and the rectangle tracker of rectangles and ellipses) are
// made and taken back here.
#include "drawobj/items/LineItemLinks.h"

#include "drawobj/CLineObj.h"
#include "items/trackers/LineTracker.h"
#include "items/trackers/RectEllipseTracker.h"

void lineObjCreateItem(CLineObj*, ItemBuildContext&, const QPoint*)
{
}

// ---- trackers

TrackerItem* lineObjCreateTracker(CLineObj* obj)
{
    if (obj->objType() == DrawObj::TypeRectEllipse)
        return new RectEllipseTracker(obj);
    auto* tracker = new LineTracker(obj);
    tracker->setLevelMode(obj->objType() == DrawObj::TypeWedge);
    return tracker;
}

bool lineObjApplyTracker(CLineObj* obj, TrackerItem* tracker, QObject*)
{
    QPoint p1, p2;
    if (auto* line = dynamic_cast<LineTracker*>(tracker)) {
        p1 = line->p1();
        p2 = line->p2();
    } else if (auto* box = dynamic_cast<RectEllipseTracker*>(tracker)) {
        p1 = box->p1();
        p2 = box->p2();
    } else {
        return false;
    }
    const QPoint point1 = obj->UnscaleFromStave(p1 - obj->AnchorPoint(false));
    const QPoint point2 = obj->UnscaleFromStave(p2 - obj->AnchorPoint(true));
    const bool changed = point1 != obj->point1 || point2 != obj->point2;
    obj->point1 = point1;
    obj->point2 = point2;
    return obj->objType() == DrawObj::TypeRectEllipse ? changed : true;
}
