// The scene items of drawing objects and the page items are not built yet, so
// no item can hold a drawing object: forgetting has nothing to clear and the
// page item has nothing to learn.
#include "drawobj/items/DrawObjItemLinks.h"

void drawObjItemForget(QGraphicsItem* /*item*/, DrawObj* /*obj*/)
{
}

void drawObjAddToPageItem(ItemBuildContext& /*context*/, DrawObj* /*obj*/)
{
}
