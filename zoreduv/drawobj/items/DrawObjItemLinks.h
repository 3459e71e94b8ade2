#pragma once

class DrawObj;
class ItemBuildContext;
class QGraphicsItem;

// Links between drawing objects and the scene items that show them. The
// items of the drawing objects and the page items are not built yet: until
// they are, nothing is made or registered here.

// An item registered for obj forgets it (obj is being deleted); the item stays in its scene.
void drawObjItemForget(QGraphicsItem* item, DrawObj* obj);
// The page item that context builds for learns about obj, whose items were just made.
void drawObjAddToPageItem(ItemBuildContext& context, DrawObj* obj);
