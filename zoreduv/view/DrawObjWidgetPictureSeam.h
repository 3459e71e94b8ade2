#pragma once

class DrawObj;
class QGraphicsItem;

// The scene items of raster and SVG pictures are not built yet. Until they
// are, the drawing-object preview shows such a picture through a plain item
// that paints it at its size; null for every other object.
QGraphicsItem* drawObjWidgetPictureItem(DrawObj* obj);
