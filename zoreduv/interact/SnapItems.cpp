/*
 * Paints the alignment guides, a line and a rectangle, from the geometry, pen and brush held by
 * the Qt base item. Neither paint calls the base class, so Qt's dashed outline for selected items
 * does not appear.
 */
#include "interact/SnapItems.h"

#include "view/ItemSupport.h"

#include <QPainter>

SnapLineItem::SnapLineItem(double x1, double y1, double x2, double y2, const QPen& pen, QGraphicsItem* parent)
    : QGraphicsLineItem(x1, y1, x2, y2, parent)
{
    setPen(pen);
}

void SnapLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The guards are named locals so that they last until the drawing is done.
    AntialiasGuard antialias(painter, false);
    PenGuard penGuard(painter, pen());
    painter->drawLine(line());
}

SnapRectItem::SnapRectItem(const QRectF& rect, QGraphicsItem* parent) : QGraphicsRectItem(rect, parent) {}

void SnapRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    AntialiasGuard antialias(painter, false);
    PenGuard penGuard(painter, pen());
    BrushGuard brushGuard(painter, brush());
    painter->drawRect(rect());
}
