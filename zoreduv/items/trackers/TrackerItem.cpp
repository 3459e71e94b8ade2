/*
 * Runs the drags of a selected object's handles and anchors and paints its overlay. A drag goes
 * through start, move and end: start records the press point and a clone of the object, each move
 * changes the tracker's geometry and then emits a signal, and end clears the state before it
 * reports. cancelTracking reloads the geometry from the clone and passes through the same end
 * step. A current handle or anchor of -1 means that no such drag runs, and the move and end
 * methods then do nothing.
 */
#include "items/trackers/TrackerItem.h"

#include "drawobj/DrawObj.h"
#include "items/TrackerHandleItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/ItemSupport.h"
#include "view/PageItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

namespace {

const System* noteSystem(const NoteObj* note)
{
    // Gives null as soon as a link of the chain is missing, so callers can pass any note or null.
    return (note && note->voice && note->voice->stave) ? note->voice->stave->system : nullptr;
}

void notifyChanged(QGraphicsItem* item)
{
    if (item)
        notifyItemChanged(item);
}

} // namespace

TrackerItem::TrackerItem(DrawObj* obj)
    : QObject(nullptr)
    , m_drawObj(obj)
{
    // Each note is kept twice: the first set is what cancelTracking goes back to, the second
    // follows an anchor drag.
    m_startAnchorNotes[0] = m_anchorNotes[0] = obj ? obj->Owner() : nullptr;
    m_startAnchorNotes[1] = m_anchorNotes[1] = obj ? obj->EndNote() : nullptr;
    setCursor(Qt::PointingHandCursor);
    setAcceptHoverEvents(true);
    setFlag(ItemIsMovable);
}

TrackerItem::~TrackerItem()
{
    // The list belongs to the creator and would otherwise keep a dangling pointer.
    if (m_trackerList)
        m_trackerList->removeAll(this);
    // Non-null when the tracker is destroyed in the middle of a handle drag.
    delete m_dragClone;
}

bool TrackerItem::isSecondaryHandle(int) const
{
    return false;
}

QPointF TrackerItem::anchorRelPos(int) const
{
    return QPointF(0.5, 0.5);
}

QCursor TrackerItem::handleCursor(int) const
{
    return QCursor(Qt::CrossCursor);
}

bool TrackerItem::snapsHorizontally(int) const
{
    return true;
}

bool TrackerItem::snapsVertically(int) const
{
    return true;
}

void TrackerItem::paintOutline(QPainter* painter, int mode)
{
    if (mode == 0 || mode == 2)
        painter->drawPath(outlinePath());
}

bool TrackerItem::touchesStave() const
{
    const QRectF r = outlinePath().boundingRect();
    return m_drawObj && m_drawObj->IsWithinMinDistY(qRound(r.top()), qRound(r.bottom()));
}

QPoint TrackerItem::handlePos(int) const
{
    return QPoint(0, 0);
}

QPoint TrackerItem::scaledPoint(const DrawObj* obj, const QPoint& stored, bool atEnd)
{
    return obj->ScaleToStave(stored) + obj->AnchorPoint(atEnd);
}

QGraphicsItem* TrackerItem::objectItem() const
{
    return (m_drawObj && m_view) ? m_drawObj->ItemAt(m_view, m_page) : nullptr;
}

QPoint TrackerItem::gridPoint(const QPointF& point) const
{
    const QPoint p = point.toPoint();
    if (!m_drawObj)
        return p;
    // Going to stored units and back rounds the point to a position that the object's coordinates
    // can express.
    return m_drawObj->ScaleToStave(m_drawObj->UnscaleFromStave(p));
}

// ---- handles

QPoint TrackerItem::anchorItemPos(NoteObj* note) const
{
    QPoint p = m_drawObj->AnchorPointForNote(note);
    const System* system = noteSystem(note);
    if (note && system && !system->IsPageObjSystem() && m_view) {
        // For a note on another page, the distance between that page and this tracker is added,
        // since the item is placed in the tracker's coordinates.
        if (PageItem* pageItem = m_view->pageItem(system->page))
            p += (pageItem->scenePos() - scenePos()).toPoint();
    }
    return p;
}

void TrackerItem::updateHandles()
{
    prepareGeometryChange();
    update();
    const int n = handleCount();
    if (n > 0 && !m_multiSelected) {
        // Handles are made at the first update, not in the constructor, because handleCount() is
        // virtual and the view is set later. Handle i is stored at index i - 1.
        if (m_handleItems.isEmpty()) {
            for (int i = 1; i <= n; ++i) {
                auto* handle = new TrackerHandleItem(m_view, this, i);
                handle->setHoverHighlight(false);
                handle->setFlag(ItemIsMovable);
                m_handleItems.append(handle);
            }
        }
        for (int i = 1; i <= m_handleItems.size(); ++i) {
            TrackerHandleItem* handle = m_handleItems.at(i - 1);
            handle->setAnchor(anchorRelPos(i));
            handle->setCursor(handleCursor(i));
            handle->setPos(handlePos(i));
            handle->update();
        }
    }
    if (!m_drawObj)
        return;
    if (!m_anchorItems[0])
        m_anchorItems[0] = new TrackerAnchorItem(this, 0);
    // The second anchor item needs an end note that does not belong to a page object system.
    const System* endSystem = noteSystem(m_startAnchorNotes[1]);
    if (!m_anchorItems[1] && m_startAnchorNotes[1] && !(endSystem && endSystem->IsPageObjSystem()))
        m_anchorItems[1] = new TrackerAnchorItem(this, 1);
    for (int i = 0; i < 2; ++i) {
        TrackerAnchorItem* item = m_anchorItems[i];
        if (!item)
            continue;
        NoteObj* note = m_anchorNotes[i];
        const System* system = noteSystem(note);
        const bool onPageObjects = system && system->IsPageObjSystem();
        if (i == 1)
            item->setAnchor(QPointF(-0.5, 0.5));
        else
            item->setAnchor(onPageObjects ? QPointF(0, 0) : QPointF(0.5, 0.5));
        item->setPos(anchorItemPos(note));
        item->update();
    }
}

// ---- handle drags

void TrackerItem::startHandleDrag(int handle, const QPointF& point)
{
    if (!m_handlesEnabled)
        return;
    m_currentHandle = handle;
    const QPoint p = gridPoint(point);
    // The press point is already on the grid, so differences to later grid points hold no rounding
    // remainder from the press.
    m_pressPoint = m_lastPoint = p;
    m_grabOffset = handle >= 1 ? p - handlePos(handle) : QPoint(0, 0);
    delete m_dragClone;
    // The clone keeps the object's state from before the drag for cancelTracking. It and beginDrag
    // come before the start signal, so a receiver cannot alter what they record.
    m_dragClone = m_drawObj ? m_drawObj->Clone() : nullptr;
    beginDrag();
    updateHandles();
    notifyChanged(m_anchorItems[0]);
    notifyChanged(m_anchorItems[1]);
    emit si_trackHandleStart(handle);
}

void TrackerItem::moveHandleDrag(const QPointF& point)
{
    if (m_currentHandle < 0)
        return;
    // Called before and after the change, so that both the old and the new extent are reported.
    notifyItemChanged(this);
    // The geometry changes before the signal, so a receiver reads the new position from the
    // tracker.
    setHandlePos(m_currentHandle, gridPoint(point));
    emit si_trackHandleMove(m_currentHandle, false);
    updateHandles();
    notifyItemChanged(this);
}

void TrackerItem::finishHandleDrag()
{
    // The handle number is saved and cleared before the signal, so a receiver that calls
    // endHandleDrag or cancelTracking finds no drag running. The clone is gone by then as well.
    const int handle = m_currentHandle;
    m_currentHandle = -1;
    delete m_dragClone;
    m_dragClone = nullptr;
    updateHandles();
    emit si_trackHandleEnd(handle);
}

void TrackerItem::endHandleDrag()
{
    if (m_currentHandle < 0)
        return;
    finishHandleDrag();
}

// ---- anchor drags

void TrackerItem::startAnchorDrag(int anchor)
{
    if (!m_anchorsEnabled)
        return;
    // A receiver can refuse the drag by setting cancel; the current anchor then stays -1 and later
    // moves are ignored.
    bool cancel = false;
    emit si_trackAnchorStart(anchor, cancel);
    if (cancel)
        return;
    m_currentAnchor = anchor;
    updateHandles();
}

void TrackerItem::moveAnchorDrag(const QPointF& point)
{
    if (m_currentAnchor < 0 || !m_view)
        return;
    Score* score = m_view->score();
    NoteObj* candidate = nullptr;
    PageItem* ownPage = m_view->pageItem(m_page);
    const QRectF anchorRect = ownPage ? ownPage->anchorRect() : QRectF();
    // The start anchor can be dropped on the page itself: inside the page's anchor rectangle it
    // attaches to the page background instead of the nearest note object.
    if (m_currentAnchor == 0 && anchorRect.isValid() && anchorRect.contains(point)) {
        candidate = score ? score->PageBackground() : nullptr;
    } else {
        // The pointer may be over another page, so the point goes through scene coordinates into
        // those of the page it hits.
        const QPointF scenePoint = point + scenePos();
        const int page = m_view->pageAtScenePos(scenePoint);
        PageItem* pageItem = page >= 0 ? m_view->pageItem(page) : nullptr;
        if (score && pageItem)
            candidate = score->NoteObjAtPoint(page, (scenePoint - pageItem->scenePos()).toPoint());
    }
    if (!candidate)
        return;
    emit si_trackAnchorMove(m_currentAnchor, candidate, false);
    // The signal passes the candidate by reference, so a receiver may have replaced or cleared it;
    // hence the second test for null.
    if (candidate && candidate != m_anchorNotes[m_currentAnchor]) {
        m_anchorNotes[m_currentAnchor] = candidate;
        notifyChanged(m_anchorItems[0]);
        notifyChanged(m_anchorItems[1]);
        updateHandles();
        notifyChanged(m_anchorItems[0]);
        notifyChanged(m_anchorItems[1]);
    }
}

void TrackerItem::finishAnchorDrag()
{
    const int anchor = m_currentAnchor;
    m_currentAnchor = -1;
    updateHandles();
    emit si_trackAnchorEnd(anchor);
}

void TrackerItem::endAnchorDrag()
{
    if (m_currentAnchor < 0)
        return;
    finishAnchorDrag();
}

void TrackerItem::cancelTracking()
{
    if (m_currentHandle >= 0) {
        // Reload first, then signal with the reset flag, so that the receiver takes over the
        // restored geometry.
        if (m_dragClone)
            syncFrom(m_dragClone);
        updateHandles();
        emit si_trackHandleMove(m_currentHandle, true);
        // The receiver may already have ended the drag during the signal, so the handle is tested
        // again to avoid a second end signal.
        if (m_currentHandle >= 0)
            finishHandleDrag();
    }
    if (m_currentAnchor >= 0) {
        NoteObj* note = m_startAnchorNotes[m_currentAnchor];
        emit si_trackAnchorMove(m_currentAnchor, note, true);
        // The note also went out by reference; if it comes back null, the current anchor note is
        // kept.
        if (note && m_currentAnchor >= 0)
            m_anchorNotes[m_currentAnchor] = note;
        updateHandles();
        if (m_currentAnchor >= 0)
            finishAnchorDrag();
    }
}

// ---- the item

int TrackerItem::paintMode() const
{
    // Flagged wins over dragging: it applies when the object comes too close to its stave, has no
    // item in the view, or its outline leaves the page.
    bool flagged = touchesStave() || !objectItem();
    if (!flagged && m_view) {
        if (PageItem* pageItem = m_view->pageItem(m_page)) {
            const QRectF r = outlinePath().boundingRect().translated(pos());
            flagged = !pageItem->sceneRect().contains(r);
        }
    }
    if (flagged)
        return 2;
    return m_currentHandle >= 0 ? 1 : 0;
}

QPainterPath TrackerItem::shape() const
{
    QPainterPath path = outlinePath();
    // When idle, the object's own shape is added, so pressing on the object also reaches the
    // tracker. During a drag the outline alone counts, as the object's item may lag behind.
    if (m_currentHandle < 0 && m_currentAnchor < 0) {
        if (QGraphicsItem* item = objectItem()) {
            const QPointF offset = item->scenePos() - item->topLevelItem()->scenePos() + QPointF(0.01, 0.02);
            path = path.united(item->shape().translated(offset));
        }
    }
    return path;
}

QRectF TrackerItem::boundingRect() const
{
    return shape().boundingRect();
}

void TrackerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const int mode = paintMode();
    painter->save();
    QPen pen(QColor(0, 63, 255, 200), 0, Qt::SolidLine);
    // A cosmetic pen keeps the same line width on screen at every zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    paintOutline(painter, mode);
    painter->restore();
}

void TrackerItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    if (m_view)
        m_view->contextClick(ZoreduvView::CLICK_DRAWOBJ, m_view->selection(), event->screenPos(), objectItem());
}

void TrackerItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_view && m_view->isHoverFeedbackActive()) {
        // The tracker lies over the object and receives its hover events, so they are handed on to
        // the object's item.
        if (QGraphicsItem* item = objectItem())
            item->scene()->sendEvent(item, event);
    }
}

void TrackerItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_view && m_view->isHoverFeedbackActive()) {
        if (QGraphicsItem* item = objectItem())
            item->scene()->sendEvent(item, event);
    }
}

void TrackerItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press is offered to the items below.
        event->ignore();
        return;
    }
    event->accept();
    // A press on the tracker's body drags the whole object, which is handle 0. If handles are
    // disabled, no drag starts and the move and release events that follow have no effect.
    startHandleDrag(0, event->pos());
}

void TrackerItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    moveHandleDrag(event->pos());
}

void TrackerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    endHandleDrag();
}
