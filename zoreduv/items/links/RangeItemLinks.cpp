// The horizontal range objects make their scene items and trackers here.
#include "drawobj/links/RangeItemLinks.h"

#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "items/NotelinesItem.h"
#include "items/VoltaItems.h"
#include "items/trackers/SpanTrackers.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"

void voltaObjCreateItem(CVoltaObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new VoltaItem(obj, context, offset), context);
}

void octaveClefObjCreateItem(COctaveClefObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new OctaveClefItem(obj, context, offset), context);
}

void notelinesObjCreateItem(CNotelinesObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new NotelinesItem(obj, context, offset), context);
}

void trillObjCreateItem(CTrillObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new TrillItem(obj, context, offset), context);
}

// ---- trackers

namespace {

// The owner stave's line distance (one stave space without an owner).
int ownerLineDist(const DrawObj* obj)
{
    // Owner, voice and stave may each be missing, so the chain is tested link by link before the
    // line distance is read.
    const NoteObj* owner = obj->Owner();
    if (owner && owner->voice && owner->voice->stave)
        return owner->voice->stave->LineDist();
    return obj->StaveScale();
}

} // namespace

TrackerItem* voltaObjCreateTracker(CVoltaObj* obj)
{
    const int ld = ownerLineDist(obj);
    // The second distance is half the first in integer division, so a line distance of 25 gives
    // 12.
    return new VoltaTracker(obj, ld, ld / 2);
}

TrackerItem* trillObjCreateTracker(CTrillObj* obj)
{
    const int ld = ownerLineDist(obj);
    return new TrillTracker(obj, ld, ld / 2);
}

TrackerItem* notelinesObjCreateTracker(CNotelinesObj* obj)
{
    QRect bounds;
    obj->BoundingRect(bounds, nullptr);
    // The object's line height, its scaled y plus the start anchor's y; the bounds are then
    // expressed relative to it, so top is negative when they reach above the line.
    const int y = obj->ScaleValue(obj->y) + obj->AnchorPoint(false).y();
    int top = bounds.top() - y;
    int bottom = bounds.bottom() - y;
    // A very flat box is widened by 50 on both sides so that the tracker keeps some height. With a
    // line distance of 100, top -10 and bottom 10 span 20, less than 50, and become -60 and 60.
    if (bottom - top < ownerLineDist(obj) / 2) {
        top -= 50;
        bottom += 50;
    }
    return new NotelinesTracker(obj, top, bottom);
}

// Shared by the horizontal range objects: it needs only the two x values and the y of a
// SpanTracker, and returns false without changes for another tracker.
bool rangeObjApplyTracker(CHorizontalRangeObj* obj, TrackerItem* tracker, QObject*)
{
    auto* span = dynamic_cast<SpanTracker*>(tracker);
    if (!span)
        return false;
    const QPoint a1 = obj->AnchorPoint(false);
    const QPoint a2 = obj->AnchorPoint(true);
    obj->x1 = obj->UnscaleValue(span->x1() - a1.x());
    // The right end is stored relative to the end anchor, not to x1, so the two ends are converted
    // independently.
    obj->x2 = obj->UnscaleValue(span->x2() - a2.x());
    // One y serves both ends; its reference height is worked out from the start anchor alone.
    obj->y = obj->UnscaleValue(span->y() - obj->LineReferenceY(a1.y()));
    return true;
}
