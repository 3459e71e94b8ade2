// The line family's scene items are built here: lines, hairpins, brackets,
// wavy lines, rectangles and ellipses. The line tracker is not built yet: no
// line makes a tracker, and no tracker can be applied.
#include "drawobj/items/LineItemLinks.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/LineItems.h"
#include "items/ShapeItems.h"
#include "view/ItemBuildContext.h"

void lineObjCreateItem(CLineObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    QGraphicsItem* item = nullptr;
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

TrackerItem* lineObjCreateTracker(CLineObj*)
{
    return nullptr;
}

bool lineObjApplyTracker(CLineObj*, TrackerItem*, QObject*)
{
    return false;
}
