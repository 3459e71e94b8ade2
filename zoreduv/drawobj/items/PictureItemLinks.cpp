// Vector pictures make their items here. The bitmap and SVG picture items and
// the rectangle tracker are not built yet: those pictures make no item, no
// picture makes a tracker, and no tracker can be applied.
#include "drawobj/items/PictureItemLinks.h"

#include "drawobj/CMetafileObj.h"
#include "items/MetafileItem.h"
#include "view/ItemBuildContext.h"

void metafileObjCreateItem(CMetafileObj* obj, ItemBuildContext& context, const QRect& rect)
{
    registerDrawObjItem(obj, new MetafileItem(obj, context, rect), context);
}

void pixmapObjCreateItem(CPixmapObj*, ItemBuildContext&, const QRect&)
{
}

void svgObjCreateItem(CSvgObj*, ItemBuildContext&, const QRect&)
{
}

TrackerItem* rectObjCreateTracker(CRectObj*)
{
    return nullptr;
}

bool rectObjApplyTracker(CRectObj*, TrackerItem*, QObject*)
{
    return false;
}
