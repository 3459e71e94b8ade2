// The slur's scene item and its tracker are made here.
#include "drawobj/links/SlurItemLinks.h"

#include "items/trackers/SlurTracker.h"

#include "drawobj/CSlurObj.h"
#include "items/SlurItem.h"
#include "view/ItemBuildContext.h"

void slurObjCreateItem(CSlurObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new SlurItem(obj, context, offset), context);
}

// ---- trackers

TrackerItem* slurObjCreateTracker(CSlurObj* obj)
{
    return new SlurTracker(obj);
}

bool slurObjApplyTracker(CSlurObj* obj, TrackerItem* tracker, QObject*)
{
    auto* slur = dynamic_cast<SlurTracker*>(tracker);
    // Another kind of tracker changes none of the four points.
    if (!slur)
        return false;
    // Points 0 and 1 are stored relative to the start anchor, points 2 and 3 relative to the end
    // anchor, so each half of the curve is tied to its own end.
    for (int i = 0; i < 4; ++i)
        obj->points[i] = obj->UnscaleFromStave(slur->point(i) - obj->AnchorPoint(i >= 2));
    return true;
}
