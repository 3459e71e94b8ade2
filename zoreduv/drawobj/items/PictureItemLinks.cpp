// Vector pictures make their items here. The bitmap and SVG picture items
// are not built yet: those pictures make no item. Every picture's rectangle
// tracker is made and taken back here.
#include "drawobj/items/PictureItemLinks.h"

#include "drawobj/CRectObj.h"
#include "items/trackers/RectTracker.h"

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

// ---- trackers

TrackerItem* rectObjCreateTracker(CRectObj* obj)
{
    return new RectTracker(obj);
}

bool rectObjApplyTracker(CRectObj* obj, TrackerItem* tracker, QObject*)
{
    auto* rect = dynamic_cast<RectTracker*>(tracker);
    if (!rect)
        return false;
    obj->SetSceneRect(rect->rect());
    return true;
}
