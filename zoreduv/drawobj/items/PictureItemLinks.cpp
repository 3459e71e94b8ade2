// The pictures make their items here. The rectangle tracker is not built
// yet: no picture makes a tracker, and no tracker can be applied.
#include "drawobj/items/PictureItemLinks.h"

#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"
#include "items/MetafileItem.h"
#include "items/PixmapItem.h"
#include "items/SvgItem.h"
#include "view/ItemBuildContext.h"

void metafileObjCreateItem(CMetafileObj* obj, ItemBuildContext& context, const QRect& rect)
{
    registerDrawObjItem(obj, new MetafileItem(obj, context, rect), context);
}

void pixmapObjCreateItem(CPixmapObj* obj, ItemBuildContext& context, const QRect& rect)
{
    registerDrawObjItem(obj, new PixmapItem(obj, context, rect), context);
}

void svgObjCreateItem(CSvgObj* obj, ItemBuildContext& context, const QRect& rect)
{
    registerDrawObjItem(obj, new SvgItem(obj, context, rect), context);
}

TrackerItem* rectObjCreateTracker(CRectObj*)
{
    return nullptr;
}

bool rectObjApplyTracker(CRectObj*, TrackerItem*, QObject*)
{
    return false;
}
