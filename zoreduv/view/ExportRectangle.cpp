/*
 * Shows a resizable rectangle in the scene and keeps its eight handles in place. A pressed handle
 * marks itself as dragged and follows the mouse; the rectangle itself changes when moveHandle is
 * called with a scene point, which finds the marked handle, shifts its edge or corner and passes
 * the result to applyRect. Changes of zoom also end in applyRect, since the handles keep their
 * screen size and so need new scene positions.
 */
#include "view/ExportRectangle.h"

#include "view/ZoreduvView.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPen>

#include <algorithm>

namespace {

const QColor kExportRectBlue(0, 63, 255, 232);

Qt::CursorShape exportHandleCursor(int type)
{
    switch (type) {
    case ExportRectangleHandle::TOP:
    case ExportRectangleHandle::BOTTOM:
        return Qt::SizeVerCursor;
    case ExportRectangleHandle::RIGHT:
    case ExportRectangleHandle::LEFT:
        return Qt::SizeHorCursor;
    case ExportRectangleHandle::TOP_RIGHT:
    case ExportRectangleHandle::BOTTOM_LEFT:
        return Qt::SizeBDiagCursor;
    // Covers the remaining diagonal, TOP_LEFT and BOTTOM_RIGHT.
    default:
        return Qt::SizeFDiagCursor;
    }
}

} // namespace

ExportRectangleHandle::ExportRectangleHandle(int type, ExportRectangle* parent)
    : QGraphicsRectItem(0, 0, 8, 8, parent), m_type(type)
{
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setPen(QPen(kExportRectBlue));
    setBrush(QBrush(kExportRectBlue));
    setCursor(exportHandleCursor(type));
}

void ExportRectangleHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mousePressEvent(event);
    m_dragging = true;
    event->accept();
}

void ExportRectangleHandle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseMoveEvent(event);
    if (!m_dragging) {
        event->ignore();
        return;
    }
    // Replaces the position set by the base class, so that the handle's top-left corner sits
    // exactly at the mouse point, in the parent's coordinates.
    setPos(parentItem() ? parentItem()->mapFromScene(event->scenePos()) : event->scenePos());
    event->accept();
}

void ExportRectangleHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    m_dragging = false;
    event->accept();
}

ExportRectangle::ExportRectangle(ZoreduvView* view)
    : QObject(nullptr), QGraphicsRectItem()
{
    QPen pen(QColor(0, 63, 255, 232), 20.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    setPen(pen);
    setBrush(QBrush(QColor(0, 63, 255, 32)));
    // Creation in type order makes the list index equal to the handle type, which handle() and
    // applyRect rely on. The handles are child items and are deleted with the rectangle.
    for (int type = 0; type < 8; ++type)
        m_handles.append(new ExportRectangleHandle(type, this));
    if (view)
        connect(view, &ZoreduvView::si_zoomChanged, this, &ExportRectangle::on_zoomChanged);
}

void ExportRectangle::applyRect(const QRectF& r)
{
    // Outside a scene there is nothing to clamp to, and the given rectangle is dropped, so the
    // item must be added to its scene first.
    QGraphicsScene* s = scene();
    if (!s)
        return;
    const QRectF S = s->sceneRect();
    const double left = std::max(S.left(), std::min(S.right(), r.left()));
    const double top = std::max(S.top(), std::min(S.bottom(), r.top()));
    const double right = std::max(S.left(), std::min(S.right(), r.right()));
    const double bottom = std::max(S.top(), std::min(S.bottom(), r.bottom()));
    const QRectF rect(QPointF(left, top), QPointF(right, bottom));
    // Scene coordinates are used as item coordinates here, which holds while the item itself stays
    // at position (0, 0).
    setRect(rect);

    double z = 1.0;
    const QList<QGraphicsView*> views = s->views();
    // Only the first view's horizontal scale counts; without a view, or with a scale that is not
    // positive, 1 is used, which also avoids dividing by zero.
    if (!views.isEmpty() && views.first()->transform().m11() > 0.0)
        z = views.first()->transform().m11();
    // Handle size and gap in scene units: at zoom 2 the 8 pixels cover 4 units and the gap of 2
    // pixels covers 1.
    const double h = 8.0 / z;
    const double g = 2.0 / z;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double hh = rect.height();
    // Horizontal positions of the left, middle and right handles; vertical of the top, middle and bottom ones.
    const double xl = w >= 0 ? x + g : x - h - g;
    // With x 100, w 200 and zoom 1 the left handle is at 102 and the right one at 290. Turned
    // over, with x 300 and w -200, they are at 290 and 102: each stays with its own edge and still
    // inside.
    const double xr = w >= 0 ? x + w - h - g : x + w + g;
    const double xm = x + w / 2 - h / 2;
    const double yt = hh >= 0 ? y + g : y - h - g;
    const double yb = hh >= 0 ? y + hh - h - g : y + hh + g;
    const double ym = y + hh / 2 - h / 2;
    // Listed in the order of the handle types, clockwise from TOP.
    const QPointF pos[8] = {{xm, yt}, {xr, yt}, {xr, ym}, {xr, yb}, {xm, yb}, {xl, yb}, {xl, ym}, {xl, yt}};
    for (int i = 0; i < 8; ++i)
        m_handles[i]->setPos(pos[i]);
}

void ExportRectangle::moveHandle(const QPointF& p)
{
    int type = -1;
    if (!draggedHandle(type))
        return;
    // These setters leave the opposite edge where it is, so dragging past it gives a negative
    // width or height, which applyRect accepts.
    QRectF r = rect();
    switch (type) {
    case ExportRectangleHandle::TOP: r.setTop(p.y()); break;
    case ExportRectangleHandle::TOP_RIGHT: r.setTopRight(p); break;
    case ExportRectangleHandle::RIGHT: r.setRight(p.x()); break;
    case ExportRectangleHandle::BOTTOM_RIGHT: r.setBottomRight(p); break;
    case ExportRectangleHandle::BOTTOM: r.setBottom(p.y()); break;
    case ExportRectangleHandle::BOTTOM_LEFT: r.setBottomLeft(p); break;
    case ExportRectangleHandle::LEFT: r.setLeft(p.x()); break;
    default: r.setTopLeft(p); break;
    }
    applyRect(r);
}

bool ExportRectangle::draggedHandle(int& type) const
{
    for (const ExportRectangleHandle* handle : m_handles) {
        if (handle->isDragging()) {
            type = handle->handleType();
            return true;
        }
    }
    return false;
}

void ExportRectangle::on_zoomChanged(double)
{
    // The rectangle stays the same and only the handles move. The new zoom is read from the view's
    // transform, not from the argument, so the transform must be set before the signal is sent.
    applyRect(rect());
}
