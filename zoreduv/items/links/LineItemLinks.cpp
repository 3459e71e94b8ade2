// The line family's scene items are built here: lines, hairpins, brackets,
// wavy lines, rectangles and ellipses; and their trackers (the line tracker,
// the rectangle tracker of rectangles and ellipses).
#include "drawobj/links/LineItemLinks.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/LineItems.h"
#include "items/ShapeItems.h"
#include "items/trackers/LineTracker.h"
#include "items/trackers/RectEllipseTracker.h"
#include "view/ItemBuildContext.h"

void lineObjCreateItem(CLineObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    QGraphicsItem* item = nullptr;
    // The static casts rely on objType() alone, so a type code must match the object's real class.
    // Types not listed get a plain LineItem.
    switch (obj->objType()) {
    case DrawObj::TypeWedge:
        item = new WedgeItem(static_cast<CWedgeObj*>(obj), context, offset);
        break;
    case DrawObj::TypeBracket:
        item = new BracketItem(static_cast<CBracketObj*>(obj), context, offset);
        break;
    case DrawObj::TypeWavyLine:
        item = new WavyLineItem(static_cast<CWavyLineObj*>(obj), context, offset);
        break;
    case DrawObj::TypeRectEllipse:
        item = new RectEllipseItem(static_cast<CRectEllipseObj*>(obj), context, offset);
        break;
    default:
        item = new LineItem(obj, context, offset);
        break;
    }
    registerDrawObjItem(obj, item, context);
}

// ---- trackers

TrackerItem* lineObjCreateTracker(CLineObj* obj)
{
    // Must agree with lineObjApplyTracker, which reads the end points back from either of these
    // two tracker classes.
    if (obj->objType() == DrawObj::TypeRectEllipse)
        return new RectEllipseTracker(obj);
    auto* tracker = new LineTracker(obj);
    // Level mode is switched on for wedges and explicitly off for the other line types.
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
        // Neither tracker class matched, so the object keeps its points.
        return false;
    }
    const QPoint point1 = obj->UnscaleFromStave(p1 - obj->AnchorPoint(false));
    // The two ends have separate anchors, so each point is taken relative to its own: with anchors
    // at x 100 and 400, ends at 120 and 390 leave 20 and -10 to unscale.
    const QPoint point2 = obj->UnscaleFromStave(p2 - obj->AnchorPoint(true));
    // Compared before the assignments below, which would otherwise make both sides equal.
    const bool changed = point1 != obj->point1 || point2 != obj->point2;
    obj->point1 = point1;
    obj->point2 = point2;
    // Rectangles and ellipses report whether a stored point really differs; the other lines report
    // true even when both points stayed the same.
    return obj->objType() == DrawObj::TypeRectEllipse ? changed : true;
}
