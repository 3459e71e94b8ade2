#include "items/MouseHandleItem.h"

#include "view/ZoreduvViewImpl.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

MouseHandleItem::MouseHandleItem(ZoreduvViewImpl* view, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_view(view)
{
}

MouseHandleItem::~MouseHandleItem()
{
    if (m_statusShown && m_view)
        m_view->removeStatusInfo(m_statusInfo);
}

void MouseHandleItem::setHoverHighlight(bool on)
{
    m_hoverHighlight = on;
    setAcceptHoverEvents(on || !m_statusInfo.isEmpty());
}

void MouseHandleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void MouseHandleItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (m_hoverHighlight)
        update();
    if (m_view && !m_statusInfo.isEmpty() && m_view->isHoverFeedbackActive()) {
        m_view->pushStatusInfo(m_statusInfo);
        m_statusShown = true;
    }
}

void MouseHandleItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (m_hoverHighlight)
        update();
    if (m_statusShown && m_view) {
        m_statusShown = false;
        m_view->removeStatusInfo(m_statusInfo);
    }
}

void MouseHandleItem::setAnchor(const QPointF& anchor)
{
    prepareGeometryChange();
    m_anchor = anchor;
}

void MouseHandleItem::setSizeMode(int mode)
{
    prepareGeometryChange();
    m_sizeMode = mode;
}

void MouseHandleItem::setPixelSize(int halfSize)
{
    prepareGeometryChange();
    m_pixelSize = halfSize;
}

void MouseHandleItem::setMinimumSize(double halfSize)
{
    prepareGeometryChange();
    m_minimumSize = halfSize;
}

double MouseHandleItem::halfSize() const
{
    double scale = 0.0;
    if (m_view)
        scale = m_view->pixPerMm() * 0.01 * m_view->zoom();
    const double pixel = scale > 0.0 ? m_pixelSize / scale : m_minimumSize;
    switch (m_sizeMode) {
    case 0:
        return m_minimumSize;
    case 1:
        return pixel;
    default:
        return qMax(pixel, m_minimumSize);
    }
}

QRectF MouseHandleItem::boundingRect() const
{
    const double h = halfSize();
    return QRectF(-m_anchor.x() * 2 * h, -m_anchor.y() * 2 * h, 2 * h, 2 * h);
}

void MouseHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintHandle(painter);
}
