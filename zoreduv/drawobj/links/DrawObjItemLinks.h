#pragma once

class DrawObj;
class QGraphicsItem;

// Link between a drawing object and the scene items that show it.

// An item registered for obj forgets it (obj is being deleted); the item stays in its scene.
void drawObjItemForget(QGraphicsItem* item, DrawObj* obj);
