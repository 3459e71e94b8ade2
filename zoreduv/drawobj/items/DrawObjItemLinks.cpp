// The scene items of drawing objects are not built yet, so no item can hold a
// drawing object: forgetting has nothing to clear.
#include "drawobj/items/DrawObjItemLinks.h"

void drawObjItemForget(QGraphicsItem* /*item*/, DrawObj* /*obj*/)
{
}
