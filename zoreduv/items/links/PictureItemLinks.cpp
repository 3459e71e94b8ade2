// The pictures make their items here, and every picture's rectangle tracker
// is made and taken back here.
#include "drawobj/links/PictureItemLinks.h"

#include "drawobj/CRectObj.h"
#include "items/trackers/RectTracker.h"

#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"
#include "items/MetafileItem.h"
#include "items/PixmapItem.h"
#include "items/SvgItem.h"
#include "view/ItemBuildContext.h"

// Unlike the line and text factories, the picture factories take a finished rectangle from the
// caller instead of an offset, and hand it to the item as it is.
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

// ---- trackers

TrackerItem* rectObjCreateTracker(CRectObj* obj)
{
    return new RectTracker(obj);
}

bool rectObjApplyTracker(CRectObj* obj, TrackerItem* tracker, QObject*)
{
    auto* rect = dynamic_cast<RectTracker*>(tracker);
    // Without a rectangle tracker the picture keeps its place and size.
    if (!rect)
        return false;
    // The whole rectangle goes over in scene coordinates; no anchor is subtracted and nothing
    // unscaled at this point, unlike for lines and polygons.
    obj->SetSceneRect(rect->rect());
    return true;
}
