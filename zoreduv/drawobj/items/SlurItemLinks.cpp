// The slur tracker is not built yet: a slur makes no tracker, and no tracker
// can be applied. The slur's scene item is built here.
#include "drawobj/items/SlurItemLinks.h"

#include "drawobj/CSlurObj.h"
#include "items/SlurItem.h"
#include "view/ItemBuildContext.h"

void slurObjCreateItem(CSlurObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    registerDrawObjItem(obj, new SlurItem(obj, context, offset), context);
}

TrackerItem* slurObjCreateTracker(CSlurObj*)
{
    return nullptr;
}

bool slurObjApplyTracker(CSlurObj*, TrackerItem*, QObject*)
{
    return false;
}
