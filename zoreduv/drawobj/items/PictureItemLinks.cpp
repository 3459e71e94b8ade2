// The picture items and the rectangle tracker are not built yet: no picture
// makes an item or a tracker, and no tracker can be applied.
#include "drawobj/items/PictureItemLinks.h"

void metafileObjCreateItem(CMetafileObj*, ItemBuildContext&, const QRect&)
{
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
