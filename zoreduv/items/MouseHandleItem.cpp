/*
 * Keeps a square handle at the right size and place while the zoom, its settings or its position
 * change. Setters that change a value, the view's zoom signal and, for handles kept inside their
 * parent, position changes lead to updateGeometry, which recomputes the side length and the
 * transform. Painting leaves the content to the derived item and lays the hover shade over it.
 */
#include "items/MouseHandleItem.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTransform>

MouseHandleItem::MouseHandleItem(ZoreduvViewImpl* view, QGraphicsItem* parent)
    : QObject(nullptr)
    , BaseItem(parent)
    , m_view(view)
{
    if (const LibraryContext* library = LibraryContext::instance()) {
        m_minHalfSize = library->handleSize();
        m_pixelHalfSize = library->handlePixelSize();
    }
    // Without this flag Qt sends no position changes to itemChange, and a handle kept inside its
    // parent would not be recomputed after a move.
    setFlag(ItemSendsGeometryChanges);
    updateGeometry();
    setAcceptHoverEvents(true);
    if (m_view && m_view->view())
        connect(m_view->view(), &ZoreduvView::si_zoomChanged, this, &MouseHandleItem::on_zoomChanged);
}

MouseHandleItem::~MouseHandleItem() = default;

void MouseHandleItem::setAnchor(const QPointF& anchor)
{
    if (qFuzzyCompare(anchor.x(), m_anchor.x()) && qFuzzyCompare(anchor.y(), m_anchor.y()))
        return;
    m_anchor = anchor;
    updateGeometry();
}

void MouseHandleItem::setSizeMode(int mode)
{
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    updateGeometry();
}

void MouseHandleItem::setPixelSize(int halfSize)
{
    if (halfSize == m_pixelHalfSize)
        return;
    m_pixelHalfSize = halfSize;
    updateGeometry();
}

void MouseHandleItem::setKeepInsideParent(bool on)
{
    if (on == m_keepInsideParent)
        return;
    m_keepInsideParent = on;
    updateGeometry();
}

void MouseHandleItem::setHoverHighlight(bool on)
{
    if (on == m_hoverHighlight)
        return;
    m_hoverHighlight = on;
    if (!on && m_hovered) {
        m_hovered = false;
        update();
    }
}

void MouseHandleItem::on_zoomChanged()
{
    updateGeometry();
}

void MouseHandleItem::updateGeometry()
{
    ++m_geometryUpdates;
    const double fixedSide = 2.0 * m_minHalfSize;
    double screenSide = fixedSide;
    if (m_view && m_view->view())
        screenSide = viewSizeToScene(m_view->view(), QSize(2 * m_pixelHalfSize, 0)).width();
    // With a fixed side of 180 units and a screen side worth 120 at the current zoom, mode 0 gives
    // 180, mode 1 gives 120 and mode 2 gives 180.
    double side = fixedSide;
    if (m_sizeMode == 1)
        side = screenSide;
    else if (m_sizeMode != 0)
        side = qMax(screenSide, fixedSide);
    // This has to come before m_size changes, because boundingRect is built from m_size and the
    // scene must learn of the change first.
    prepareGeometryChange();
    m_size = QSizeF(side, side);
    // The square starts at the local origin, so it is moved back by the anchor's share of the
    // side: anchor (0.5, 0.5) with side 180 moves it by (-90, -90).
    QTransform t = QTransform::fromTranslate(-m_anchor.x() * side, -m_anchor.y() * side);
    if (m_keepInsideParent && parentItem() && scene()) {
        const QRectF here(parentItem()->mapToScene(pos()) + QPointF(t.dx(), t.dy()), m_size);
        const QPointF shift = moveRectInside(here, parentItem()->sceneBoundingRect(), 0, 0);
        if (!shift.isNull())
            t.translate(shift.x(), shift.y());
    }
    // The correction goes into the transform and not into the position, so pos() stays as set and
    // itemChange does not call back into this method.
    setTransform(t);
    update();
}

QRectF MouseHandleItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void MouseHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    paintHandle(painter, option, widget);
    if (m_hovered && m_view && (m_view->interactionFlags() & 0x1))
        painter->fillRect(boundingRect(), QColor(0, 0, 0, 40));
}

void MouseHandleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void MouseHandleItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (!m_hoverHighlight)
        return;
    m_hovered = true;
    update();
    notifyItemChanged(this);
    pushStatusInfo();
}

void MouseHandleItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (!m_hoverHighlight)
        return;
    m_hovered = false;
    update();
    notifyItemChanged(this);
    popStatusInfo();
}

QVariant MouseHandleItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const QVariant result = BaseItem::itemChange(change, value);
    if (change == ItemPositionHasChanged && m_keepInsideParent)
        updateGeometry();
    return result;
}
