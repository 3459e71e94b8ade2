/*
 * Turns the host widget's mouse input into hover, press and drag calls on the overlay objects in
 * m_objs. The hover is an index into that list plus the info of the winning hit; cursor, status
 * text, tool tip, double click and context menu act on it. A press answered with PressTrack fixes
 * m_trackIndex and registers this manager in ObjManagerInst. Moves then reach the tracked object
 * as offsets from m_pressPos, until a release or Escape calls trackEnd() and clears both.
 */
#include "views/ObjManager.h"

#include "scrollzoom/ScrollZoomClientWidget.h"
#include "views/ManagedObj.h"
#include "views/ObjManagerInst.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolTip>
#include <QWidget>

#include <climits>

namespace {

// The content pixel at the host's top-left corner (scrolling hosts only).
QPoint contentScrollPos(const QWidget* w)
{
    if (auto* client = qobject_cast<const ScrollZoomClientWidget*>(w))
        return client->scrollPos();
    return QPoint();
}

} // namespace

ObjManager::ObjManager(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
    if (m_owner)
        m_owner->installEventFilter(this);
}

ObjManager::~ObjManager()
{
    // A manager that goes in the middle of a drag takes its registration along; otherwise
    // isTracking() would stay true and presses would be swallowed from then on.
    if (ObjManagerInst::trackingManager() == this)
        ObjManagerInst::setTrackingManager(nullptr);
}

void ObjManager::addObj(ManagedObj* obj)
{
    if (!obj)
        return;
    obj->setParent(this);
    obj->manager = this;
    m_objs.append(obj);
}

ManagedObj* ObjManager::hoveredObj() const
{
    return m_hoverIndex >= 0 && m_hoverIndex < m_objs.size() ? m_objs.at(m_hoverIndex) : nullptr;
}

void ObjManager::setHover(ManagedObj* obj, const ObjHoverInfo& info)
{
    const int index = obj ? m_objs.indexOf(obj) : -1;
    if (index < 0 && m_hoverIndex < 0)
        return;
    // The old object is told first, with its hover fields already reset, so its hoverChanged()
    // sees the state after the change.
    if (ManagedObj* old = hoveredObj()) {
        if (old != obj) {
            if (old->hovered) {
                old->hovered = false;
                old->hover = ObjHoverInfo();
                old->hoverChanged();
            }
            m_hoverIndex = -1;
        }
    }
    if (index >= 0) {
        m_hoverIndex = index;
        m_hover = info;
        // The same object with equal info gets no second hoverChanged(); cursor and status text
        // are still applied again below.
        if (!obj->hovered || obj->hover != info) {
            obj->hovered = true;
            obj->hover = info;
            obj->hoverChanged();
        }
    } else {
        m_hoverIndex = -1;
        m_hover = ObjHoverInfo();
    }
    applyCursorAndStatus();
}

void ObjManager::applyCursorAndStatus()
{
    ManagedObj* obj = hoveredObj();
    QCursor c = m_defaultCursor;
    QCursor objCursor;
    if (obj && obj->cursor(m_hover, objCursor))
        c = objCursor;
    if (m_owner)
        m_owner->setCursor(c);
    if (!m_statusBar)
        return;
    QString text = m_owner ? m_owner->statusTip() : QString();
    if (obj) {
        const QString own = obj->statusText(m_hover);
        if (!own.isEmpty())
            text = own;
    }
    m_statusBar->showMessage(text);
}

void ObjManager::updateHover(const QPoint& pos)
{
    int best = INT_MAX;
    ManagedObj* winner = nullptr;
    ObjHoverInfo winningInfo;
    for (ManagedObj* obj : qAsConst(m_objs)) {
        const QVector<ObjHoverInfo> hits = obj->hitTest(pos);
        for (const ObjHoverInfo& hit : hits) {
            // With <= a later hit replaces an equal one: hits 3 and 1 from the first object and 1
            // from the second make the second win.
            if (hit.distance <= best) {
                best = hit.distance;
                winner = obj;
                winningInfo = hit;
            }
        }
    }
    setHover(winner, winningInfo);
}

void ObjManager::leave()
{
    ManagedObj* obj = hoveredObj();
    if (obj && obj->hovered) {
        obj->hovered = false;
        obj->hover = ObjHoverInfo();
        obj->hoverChanged();
    }
    // m_trackIndex is left alone, which is why a drag survives the pointer leaving the host.
    m_hoverIndex = -1;
}

QPoint ObjManager::contentPos(const QPoint& pos, ManagedObj* obj) const
{
    // With content coordinates, a host that scrolls by 40 under a still pointer adds 40 to the
    // drag offset.
    return obj && obj->trackInContentCoords() ? pos + contentScrollPos(m_owner) : pos;
}

bool ObjManager::mousePressEvent(QMouseEvent* e, int buttonMask)
{
    if (ObjManagerInst::isTracking())
        return true;
    if (e->button() & buttonMask)
        updateHover(e->pos());
    ManagedObj* obj = hoveredObj();
    if (!obj)
        return false;
    QPoint offset(0, 0);
    const int result = obj->mousePress(e, offset);
    if (result == ManagedObj::PressIgnored)
        return false;
    if (result != ManagedObj::PressTrack)
        return true;
    m_cursorOffset = offset;
    // The press position already contains the snap offset. The pointer is moved by the same amount
    // below, so the first move after it starts from (0, 0).
    m_pressPos = contentPos(e->pos() + offset, obj);
    m_trackIndex = m_hoverIndex;
    m_trackOffset = QPoint(0, 0);
    if (!offset.isNull())
        QCursor::setPos(QCursor::pos() + offset);
    ObjManagerInst::setTrackingManager(this);
    return true;
}

bool ObjManager::mouseMoveEvent(QMouseEvent* e)
{
    if (isTracking()) {
        ManagedObj* obj = m_objs.at(m_trackIndex);
        m_trackOffset = contentPos(e->pos(), obj) - m_pressPos;
        obj->trackMove(m_trackOffset.x(), m_trackOffset.y());
        return true;
    }
    updateHover(e->pos());
    return false;
}

bool ObjManager::mouseReleaseEvent()
{
    if (!isTracking())
        return false;
    ManagedObj* obj = m_objs.at(m_trackIndex);
    // The drag ends with the offset of the last move; the release position itself is not read.
    // m_trackIndex is cleared afterwards, so isTracking() still holds during trackEnd().
    obj->trackEnd(m_trackOffset.x(), m_trackOffset.y());
    m_trackIndex = -1;
    // The pointer jumps back when the press had moved it and no drag offset remained, as after a
    // plain click.
    if (!m_cursorOffset.isNull() && m_trackOffset.isNull())
        QCursor::setPos(QCursor::pos() - m_cursorOffset);
    ObjManagerInst::setTrackingManager(nullptr);
    return true;
}

bool ObjManager::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (ObjManagerInst::isTracking())
        return true;
    ManagedObj* obj = hoveredObj();
    return obj && obj->mouseDoubleClick(e);
}

bool ObjManager::contextMenuEvent(QContextMenuEvent* e)
{
    if (ObjManagerInst::isTracking())
        return true;
    ManagedObj* obj = hoveredObj();
    return obj && obj->contextMenu(e);
}

void ObjManager::cancelTracking()
{
    if (!isTracking())
        return;
    ManagedObj* obj = m_objs.at(m_trackIndex);
    if (!obj->canCancelTracking())
        return;
    m_trackOffset = QPoint(0, 0);
    // Moving to (0, 0) first lets the object show its starting state again before the drag ends
    // without an offset.
    obj->trackMove(0, 0);
    obj->trackEnd(0, 0);
    m_trackIndex = -1;
    ObjManagerInst::setTrackingManager(nullptr);
}

void ObjManager::paintObjs(QPainter* p, const QRect& clip)
{
    for (ManagedObj* obj : qAsConst(m_objs))
        obj->paint(p, clip);
}

bool ObjManager::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_owner || e->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, e);
    ManagedObj* obj = hoveredObj();
    const QString text = obj ? obj->toolTip(m_hover) : QString();
    auto* help = static_cast<QHelpEvent*>(e);
    if (!text.isEmpty()) {
        QToolTip::showText(help->globalPos(), text, m_owner);
        return true;
    }
    // Without a text the filter returns false, so the event goes on to the host's own handling.
    QToolTip::hideText();
    e->ignore();
    return false;
}
