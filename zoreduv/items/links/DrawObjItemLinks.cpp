// A drawing object that dies before its scene items tells them to forget it.
#include "drawobj/links/DrawObjItemLinks.h"

#include "items/DrawObjItem.h"

void drawObjItemForget(QGraphicsItem* item, DrawObj* /*obj*/)
{
    if (auto* drawItem = dynamic_cast<DrawObjItem*>(item))
        drawItem->detachDrawObj();
}
