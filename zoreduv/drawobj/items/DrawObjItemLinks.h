#pragma once

class DrawObj;
class QGraphicsItem;

// Link between a drawing object and the scene items that show it. The scene
// items of the drawing objects are not built yet: until they are, no item
// holds a drawing object and there is nothing to clear.

// An item registered for obj forgets it (obj is being deleted); the item stays in its scene.
void drawObjItemForget(QGraphicsItem* item, DrawObj* obj);
