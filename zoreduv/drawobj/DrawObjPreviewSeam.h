#pragma once

#include <QSize>

class DrawObj;
class QPainter;

// Paints the preview of a drawing object into a pixmap of the given size (device pixels).
void paintDrawObjPreview(DrawObj* obj, QPainter* painter, const QSize& size);
