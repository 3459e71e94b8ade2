/*
 * Draws the square handles of a tracker and passes mouse drags on to it. The handles keep no drag
 * state: a left press starts the drag in the tracker, moves feed it positions in the tracker's
 * coordinates, and the release ends it. While the tracker has a current handle, the squares are
 * not painted.
 */
#include "items/TrackerHandleItem.h"

#include "base/LibraryContext.h"
#include "items/trackers/TrackerItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

namespace {

// A filled square, or an outlined one whose stroke lies inside the square.
void paintHandleSquare(QPainter* painter, const QRectF& rect, const QColor& color, bool outlined)
{
    if (!outlined) {
        painter->fillRect(rect, color);
        return;
    }
    // The pen is twice the inset wide and centred on the inset rectangle, so its outer edge meets
    // the square's edge: a width of 8 gives inset 1 and a stroke covering 0 to 2.
    const double inset = rect.width() * 0.125;
    QPen pen(color, 2 * inset, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

} // namespace

// ---- TrackerHandleItem

TrackerHandleItem::TrackerHandleItem(ZoreduvViewImpl* view, TrackerItem* tracker, int index)
    : MouseHandleItem(view, tracker)
    , m_tracker(tracker)
    , m_index(index)
{
}

void TrackerHandleItem::paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_tracker->currentHandle() >= 0)
        return;
    paintHandleSquare(painter, boundingRect(), QColor(0, 63, 255, 200), m_tracker->isSecondaryHandle(m_index));
}

void TrackerHandleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the item below, and this handle then gets no moves or
        // release for it.
        event->ignore();
        return;
    }
    // Accepting makes the handle the mouse grabber, which brings it the following moves and the
    // release.
    event->accept();
    m_tracker->startHandleDrag(m_index, mapToParent(event->pos()));
}

void TrackerHandleItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    m_tracker->moveHandleDrag(mapToParent(event->pos()));
}

void TrackerHandleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    m_tracker->endHandleDrag();
}

// ---- TrackerAnchorItem

TrackerAnchorItem::TrackerAnchorItem(TrackerItem* tracker, int index)
    : MouseHandleItem(tracker->view(), tracker)
    , m_tracker(tracker)
    , m_index(index)
{
    // The flag alone moves nothing here: the mouse handlers below do not call the base class,
    // whose move handler would shift the item.
    setFlag(ItemIsMovable);
    setSizeMode(2);
    const QString text = index == 0 ? tr("Anker des Grafikobjekts") : tr("Rechter Anker des Grafikobjekts");
    setStatusInfo(text);
    setToolTip(text);
    if (const LibraryContext* library = LibraryContext::instance())
        setCursor(library->anchorCursor());
}

void TrackerAnchorItem::paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_tracker->currentHandle() >= 0)
        return;
    paintHandleSquare(painter, boundingRect(), QColor(255, 0, 0, 200), m_index != 0);
}

void TrackerAnchorItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_tracker->startAnchorDrag(m_index);
}

void TrackerAnchorItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    m_tracker->moveAnchorDrag(mapToParent(event->pos()));
}

void TrackerAnchorItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    m_tracker->endAnchorDrag();
}
