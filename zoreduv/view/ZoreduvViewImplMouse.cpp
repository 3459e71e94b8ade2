// The view implementation: mouse buttons and moves (click selection, the
// drag of a selection end, the rubber band, the export rectangle, short
// clicks), the wheel, touch, the pinch gesture and the automatic scrolling
// near the viewport's edges.
#include "view/ZoreduvViewImpl.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "interact/StaveTrackManager.h"
#include "items/GotoItem.h"
#include "pdf/PdfPageItem.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/ExportRectangle.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"
#include "view/PixAreaCache.h"

#include <QApplication>
#include <QDebug>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QRubberBand>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Turns mouse, wheel and pinch events into selections, drags, page turns and zooming. The handlers
// ending in 1 tell by true that an event is finished or blocked; those ending in 2 act on what is
// left, and the second press handler relies on the scene having chosen its mouse grabber already.
// A press sets the drag state (m_draggedSelEnd, m_rubberBandActive, m_exportRectDrawn), moves read
// it and the release clears it. Near the viewport's edges edgeAutoScrollStep() scrolls and sends a
// move of its own, so that a drag goes on under a resting pointer.
void traceMouseStep(const char* step)
{
    if (LibraryContext::isExtendedLogging())
        qDebug() << step << elapsedSecs();
}

QPoint viewMouseRoundedPoint(const QPointF& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

} // namespace

// ---- switches

void ZoreduvViewImpl::enableDragScroll(bool on)
{
    if (on == m_dragScroll)
        return;
    m_dragScroll = on;
    // Switching off resets the drag mode only while it is still the scroll hand, so a mode set
    // elsewhere in the meantime survives.
    if (on)
        m_pView->setDragMode(QGraphicsView::ScrollHandDrag);
    else if (m_pView->dragMode() == QGraphicsView::ScrollHandDrag)
        m_pView->setDragMode(QGraphicsView::NoDrag);
}

void ZoreduvViewImpl::enableKinScroll(bool on)
{
    if (on == m_kinScroll)
        return;
    QWidget* viewport = m_pView->viewport();
    if (!on) {
        QScroller::ungrabGesture(viewport);
        disconnect(QScroller::scroller(viewport), &QScroller::stateChanged, this,
                   &ZoreduvViewImpl::on_scollerStateChanged);
        m_kinScroll = false;
        // The state signal is already disconnected here, so the end of a running scroll would not
        // be reported; the flag is cleared by hand, or the view would count as moving from then
        // on.
        if (m_motion.scrollerMoving) {
            m_motion.scrollerMoving = false;
            adaptShowPixCache();
        }
        return;
    }
    m_kinScroll = true;
    QScroller::ScrollerGestureType type = QScroller::LeftMouseButtonGesture;
    if (m_kinGestureMouseButton == Qt::RightButton)
        type = QScroller::RightMouseButtonGesture;
    else if (m_kinGestureMouseButton == Qt::MiddleButton)
        type = QScroller::MiddleMouseButtonGesture;
    QScroller::grabGesture(viewport, type);
    QScroller* scroller = QScroller::scroller(viewport);
    connect(scroller, &QScroller::stateChanged, this, &ZoreduvViewImpl::on_scollerStateChanged,
            Qt::UniqueConnection);
    // scrollerProperties() returns a copy, which takes effect only when it is set again below.
    // With both velocities at 0 even a slow release scrolls on, and a press on moving content
    // stops it instead of clicking through.
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::MinimumVelocity, 0.0);
    properties.setScrollMetric(QScrollerProperties::MaximumClickThroughVelocity, 0.0);
    scroller->setScrollerProperties(properties);
}

void ZoreduvViewImpl::enableTouchZoom(bool on)
{
    if (on == m_touchZoom)
        return;
    m_touchZoom = on;
    if (on)
        m_pView->grabGesture(Qt::PinchGesture);
    else
        m_pView->ungrabGesture(Qt::PinchGesture);
}

void ZoreduvViewImpl::on_scollerStateChanged(QScroller::State state)
{
    // A mere press on the scroller does not count as movement; only dragging and scrolling on do.
    m_motion.scrollerMoving = state == QScroller::Dragging || state == QScroller::Scrolling;
    adaptShowPixCache();
}

// ---- hit test

bool ZoreduvViewImpl::hitTestAtPix(const QPoint& point, TPos& pos) const
{
    if (!m_pScore || m_pScore->NSystems() == 0 || pageCount() == 0)
        return false;
    const QPointF q = m_pView->mapToScene(point);
    const int page = pageAtScenePos(q);
    if (page < 0)
        return false;
    const QPoint local = viewMouseRoundedPoint(q - QPointF(pageOrigin(page)));
    // The position is filled in before the test, so callers cannot count on its old value when the
    // result is false. A negative system marks a point that hit no system.
    m_pScore->PosAtPoint(page, pos, local);
    return pos.system >= 0;
}

// ---- press

bool ZoreduvViewImpl::annotationAt(QGraphicsItem* item, const QPointF& scenePoint, QStringList& kinds,
                                   QStringList& texts) const
{
    // The item may be null, as itemAt() gives null over empty ground; both casts then yield null
    // and the answer is false.
    if (auto* jump = dynamic_cast<GotoItem*>(item)) {
        kinds = QStringList{QStringLiteral("Text")};
        texts = QStringList{jump->target()};
        return true;
    }
    auto* page = m_pPdf ? dynamic_cast<PdfPageItem*>(item) : nullptr;
    return page && page->annotationAt(page->mapFromScene(scenePoint), kinds, texts);
}

bool ZoreduvViewImpl::mousePressEvent1(QMouseEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::mousePressEvent1 p0");
    qDebug() << "ZoreduvViewImpl::mousePressEvent1: m_pScene->isActive() " << m_pScene->isActive();
    // The blocking tests come before the button is recorded, so a blocked press leaves no bit in
    // m_pressedButtons.
    if (!(m_interactionFlags & 0x4) || m_motion.pinch || m_pPageAnim->isFocusAnimation())
        return true;
    if (m_pPageAnim->isUserPageTurn() || m_pPageAnim->isLimitMessageShown() || isScrollerMoving())
        return true;
    // A second press of a button that still counts as held is swallowed. The bit goes with the
    // release or through dropReleasedButtons().
    if (m_pressedButtons & event->button())
        return true;
    m_lastMousePos = event->pos();
    m_pressedButtons |= event->button();
    if (m_pView->focusPolicy() != Qt::NoFocus)
        m_pView->setFocus(Qt::OtherFocusReason);

    // Short clicks of the kinetic gesture button.
    if (m_longMouseClick && event->button() == m_kinGestureMouseButton && m_lastPressTime > 0.0) {
        // With a press delay of 0.5 the click is short if less than 0.4 seconds have passed since
        // m_lastPressTime.
        const bool isShort = elapsedSecs() < m_lastPressTime + 0.8 * m_pressDelay;
        QGraphicsItem* item = m_pView->itemAt(event->pos());
        QStringList kinds;
        QStringList texts;
        if (annotationAt(item, m_pView->mapToScene(event->pos()), kinds, texts)) {
            if (isShort)
                emit m_pView->si_annotClicked(kinds.value(0), texts.value(0));
            else
                emit m_pView->si_annotContext(kinds, texts);
            return true;
        }
        // A short click on a movable item is not reported but goes on as an ordinary press, so
        // that the item can be dragged.
        if (isShort && (!item || !(item->flags() & QGraphicsItem::ItemIsMovable))) {
            emit m_pView->si_shortMouseClick();
            return true;
        }
    }
    if (m_pMouseInputManager->hasInputItem() && event->button() == Qt::LeftButton) {
        m_pMouseInputManager->startDrag();
        return true;
    }
    return false;
}

void ZoreduvViewImpl::mousePressEvent2(QMouseEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::mousePressEvent2 p0");
    // Valid only after the scene has handled the press. A movable grabber keeps the press for
    // itself unless it is one of the selection's markers, which are dragged by the code below.
    QGraphicsItem* grabber = m_pScene->mouseGrabberItem();
    const int marker = grabber ? m_pKeyboardManager->markerIndex(grabber) : -1;
    if (grabber && (grabber->flags() & QGraphicsItem::ItemIsMovable) && marker < 0)
        return;
    if (!m_pScore || event->button() != Qt::LeftButton)
        return;
    if (m_pMouseInputManager->isDragging())
        return;
    if (m_exportRectActive) {
        // The rectangle starts empty at the pressed point; m_exportRectDrawn makes the following
        // moves stretch it from this anchor instead of moving a handle.
        m_dragAnchor = m_pView->mapToScene(event->pos());
        m_dragCurrent = m_dragAnchor;
        m_pExportRect->applyRect(QRectF(m_dragAnchor, QSizeF(0, 0)));
        m_pExportRect->show();
        m_exportRectDrawn = true;
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Stands before the rubber band test, so with bit 0x100 set Ctrl+Shift starts no band either.
    if ((m_interactionFlags & 0x100) && (mods & Qt::ControlModifier))
        return;
    if (!grabber) {
        if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) {
            m_rubberBandActive = true;
            m_dragAnchor = QPointF(viewMouseRoundedPoint(m_pView->mapToScene(event->pos())));
            m_dragCurrent = m_dragAnchor;
            m_pRubberBand->setGeometry(QRect(event->pos(), QSize()));
            m_pRubberBand->show();
            return;
        }
        // The flag holds for a single click and is cleared as it is used.
        if (m_ignoreCurrentMouseClick) {
            m_ignoreCurrentMouseClick = false;
            return;
        }
        if (m_interactionFlags & 0x4) {
            TSelection sel = m_pKeyboardManager->selection();
            // Kept because the selection is reset to the clicked position below; with Shift the
            // old anchor is put back and the range runs from there to the click. Both ends must
            // lie in a system, otherwise the click selects a plain position.
            const TPos oldAnchor = sel.anchor;
            hitTestAtPix(event->pos(), sel.cursor);
            sel.Reset();
            sel.lyricsMode = false;
            if ((m_interactionFlags & 0x10) && (mods & Qt::ShiftModifier) && oldAnchor.system >= 0
                && sel.cursor.system >= 0) {
                sel.anchor = oldAnchor;
                if (mods & Qt::AltModifier)
                    sel.allStaves = true;
            }
            setSelection(sel, false, false);
        }
    }
    // Reached with the flag set only when an item holds the mouse; the branch above has already
    // dealt with the other case.
    if (m_ignoreCurrentMouseClick) {
        m_ignoreCurrentMouseClick = false;
        return;
    }
    // Read again, because the click may just have set a new selection. Only a plain position or
    // range can be dragged by an end: a selected head, notes, graphic objects, lyrics or an open
    // editor rule it out.
    const TSelection sel = m_pKeyboardManager->selection();
    if (!(m_interactionFlags & 0x10) || sel.IsBackgr() || sel.head >= 0 || !sel.drawObjs.isEmpty()
        || !sel.notes.isEmpty() || sel.lyricsMode || m_pKeyboardManager->isEditorOpen())
        return;
    // The number indexes m_dragSelPos: 0 is the anchor, 1 the cursor. A press beside the markers
    // drags the cursor end and leaves the anchor at the click.
    m_draggedSelEnd = marker >= 0 ? marker : 1;
    m_dragSelPos[0] = sel.anchor;
    m_dragSelPos[1] = sel.cursor;
    m_markerOffset = QPoint(0, 0);
    if (marker >= 0) {
        const TPos& end = m_dragSelPos[m_draggedSelEnd];
        const QRectF rect = QRectF(m_pKeyboardManager->cursorRect(end))
                                .translated(QPointF(pageOrigin(end.GetPage(doc()))));
        // The distance from the pointer to the marker's centre is added to later moves, so the end
        // does not jump when the marker is gripped off centre. With the centre at (100, 50) and a
        // press at (103, 48) it is (-3, 2), and a move to (110, 48) tests (107, 50).
        m_markerOffset = m_pView->mapFromScene(rect.center()) - event->pos();
    }
    showAllVoicesHint();
}

// ---- move

bool ZoreduvViewImpl::mouseMoveEvent1(QMouseEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::mouseMoveEvent1 p0");
    const LibraryContext* library = LibraryContext::instance();
    const bool mouseMode = library && library->input().mouseMode();
    if ((!mouseMode && !(m_interactionFlags & 0x7)) || m_motion.pinch)
        return true;
    m_lastMousePos = event->pos();
    m_mouseInside = true;
    // With a button held, only a running input drag is handled here; other drags go on to
    // mouseMoveEvent2().
    if (event->buttons() != Qt::NoButton && !m_pMouseInputManager->isDragging())
        return false;
    m_pMouseInputManager->updateInput(0, m_pKeyboardManager->selection());
    if (!m_pMouseInputManager->hasInputItem())
        return false;
    const bool ctrlBlocked = (m_interactionFlags & 0x100) && (event->modifiers() & Qt::ControlModifier);
    if (!(m_interactionFlags & 0x10) || ctrlBlocked || !m_pMouseInputManager->isHorizontalDrag())
        return true;
    // The note input turns into a drag of the selection's cursor.
    const TPos inputPos = m_pMouseInputManager->inputPos();
    TPos hit = m_pKeyboardManager->selection().cursor;
    if (hitTestAtPix(event->pos(), hit)) {
        m_pMouseInputManager->updateInput(1, TSelection());
        // The state is the same as after a press without a marker, so mouseMoveEvent2() and the
        // release continue this drag without a special case.
        m_draggedSelEnd = 1;
        m_dragSelPos[0] = inputPos;
        m_dragSelPos[1] = hit;
        m_markerOffset = QPoint(0, 0);
        // The range shows at once, not only from the next move on.
        TSelection sel = m_pKeyboardManager->selection();
        sel.allStaves = (event->modifiers() & Qt::AltModifier) != 0;
        sel.anchor = inputPos;
        sel.cursor = hit;
        setSelection(sel, false, false);
        showAllVoicesHint();
    }
    return true;
}

void ZoreduvViewImpl::mouseMoveEvent2(QMouseEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::mouseMoveEvent2 p0");
    const bool ctrlBlocked = (m_interactionFlags & 0x100) && (event->modifiers() & Qt::ControlModifier);
    if (m_pScore && m_draggedSelEnd >= 0 && !ctrlBlocked) {
        // Each move builds the range from the ends saved at the start, so hits of earlier moves do
        // not add up. GetPos() gives access to the dragged end, which the hit test overwrites;
        // without a hit the shown selection stays. Alt is read anew, so all staves can be switched
        // during the drag.
        TSelection sel = m_pKeyboardManager->selection();
        sel.allStaves = (event->modifiers() & Qt::AltModifier) != 0;
        sel.anchor = m_dragSelPos[0];
        sel.cursor = m_dragSelPos[1];
        if (hitTestAtPix(event->pos() + m_markerOffset, sel.GetPos(m_draggedSelEnd)))
            setSelection(sel, false, false);
    }
    if (m_pScore && m_exportRectActive)
        updateExportRectDrag(m_pView->mapToScene(event->pos()));
    if (m_pScore && m_rubberBandActive && !ctrlBlocked)
        updateRubberBand(m_pView->mapToScene(event->pos()));
}

void ZoreduvViewImpl::updateExportRectDrag(const QPointF& scenePoint)
{
    // Taken before the rectangle changes, since the cache must be renewed where it stood until
    // now.
    const QRectF before = m_pExportRect->sceneBoundingRect();
    m_dragCurrent = scenePoint;
    const QRectF area = QRectF(m_dragAnchor, m_dragCurrent).normalized();
    if (m_pPageAnim->isAnimating())
        m_pView->viewport()->update();
    // The zoomed rectangle is measured on the whole scene and therefore fits only a cache of that
    // size. The margin of 2 pixels covers what is drawn just outside the bounds.
    if (m_pixCache && m_pExportRect->scene() == m_pScene && m_pPixCache->areaSize() == sceneZoomSize())
        m_pPixCache->invalidate(sceneRectToZoomRect(before).adjusted(-2, -2, 2, 2), false);
    if (m_exportRectDrawn)
        m_pExportRect->applyRect(area);
    else
        m_pExportRect->moveHandle(scenePoint);
    emit m_pView->si_exportRectangleSizeChanged(m_pExportRect->rect().normalized().size());
    m_pView->viewport()->update();
}

void ZoreduvViewImpl::updateRubberBand(const QPointF& scenePoint)
{
    m_dragCurrent = scenePoint;
    const QRectF band = QRectF(m_dragAnchor, m_dragCurrent).normalized();
    m_pRubberBand->setGeometry(mapRectToViewport(band));
    // Graphic objects attached to note objects, as selection entries in the
    // order of their positions and indexes.
    QVector<SelDrawObjEntry> entries;
    const QList<QGraphicsItem*> items = m_pScene->items(band, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        SelDrawObjEntry entry;
        // Only direct children of a page item that belong to a graphic object count; parts nested
        // deeper are passed over.
        if (!dynamic_cast<PageItem*>(item->parentItem()) || !drawObjEntryOfItem(item, entry))
            continue;
        if (!entries.contains(entry))
            entries.append(entry);
    }
    // The scene delivers items in stacking order. Sorting also makes the first entry the lowest
    // position, which becomes the cursor below.
    std::sort(entries.begin(), entries.end(), [](const SelDrawObjEntry& a, const SelDrawObjEntry& b) {
        if (a.pos != b.pos)
            return a.pos.isLowerThan(b.pos);
        return a.index < b.index;
    });
    TSelection sel;
    sel.drawObjs = entries;
    if (!entries.isEmpty())
        sel.anchor = sel.cursor = entries.first().pos;
    else
        sel.anchor = sel.cursor = m_pKeyboardManager->selection().cursor;
    setSelection(sel, false, false);
}

// ---- release, double click, leave

void ZoreduvViewImpl::endSelectionDrag()
{
    // Besides ending the drag, -1 lets isIdleForStaveCollisions() answer true again, so waiting
    // collision runs can proceed.
    m_draggedSelEnd = -1;
    QApplication::restoreOverrideCursor();
    m_priorityStatusInfo[0].clear();
    m_priorityStatusInfo[1].clear();
    m_statusStack.clear();
    m_lastStatusInfo = QStringLiteral("\x01");   // re-emitted even when unchanged
    updateStatusInfo();
}

void ZoreduvViewImpl::mouseReleaseEvent(QMouseEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::mouseReleaseEvent p0");
    if (!(m_interactionFlags & 0x4))
        return;
    if (m_pMouseInputManager->isDragging())
        m_pMouseInputManager->finishDrag();
    if (event->button() == Qt::LeftButton) {
        if (m_draggedSelEnd >= 0)
            endSelectionDrag();
        if (m_exportRectActive && m_exportRectDrawn) {
            m_exportRectDrawn = false;
            m_pExportRect->applyRect(m_pExportRect->rect().normalized());
            emit m_pView->si_exportRectangleSizeChanged(m_pExportRect->rect().size());
        }
        if (m_rubberBandActive) {
            m_rubberBandActive = false;
            m_pRubberBand->hide();
        }
    }
    // Cleared for the released button only, so other held buttons stay recorded.
    m_pressedButtons &= ~event->button();
    if (m_pScore && event->button() == Qt::LeftButton
        && !(m_pKeyboardManager->isEditorOpen() && !m_pKeyboardManager->selection().lyricsMode)) {
        m_pKeyboardManager->showCursor(false);
        m_pKeyboardManager->showCursor(true);
    }
}

void ZoreduvViewImpl::mouseDoubleClickEvent(QMouseEvent*)
{
    const TSelection sel = selection();
    if (!sel.IsDrawObj())
        return;
    // Tracking ends before the signal goes out, because a directly connected slot runs inside the
    // emit and may open a dialog.
    m_pDrawObjManager->cancelTracking();
    emit m_pView->si_contextDblClicked(ZoreduvView::CLICK_DRAWOBJ, sel);
}

void ZoreduvViewImpl::leaveEvent(QEvent*)
{
    m_mouseInside = false;
    m_pMouseInputManager->updateInput(0, m_pKeyboardManager->selection());
}

void ZoreduvViewImpl::dropReleasedButtons()
{
    // Drops buttons whose release never reached the view; otherwise mousePressEvent1() would
    // swallow their next press.
    m_pressedButtons &= QApplication::mouseButtons();
}

// ---- wheel

bool ZoreduvViewImpl::wheelEvent1(QWheelEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::wheelEvent1 p0");
    if (m_wheelScroll)
        return false;
    // An ignored wheel event is passed on to the parent widget, which can scroll instead.
    event->ignore();
    return true;
}

void ZoreduvViewImpl::wheelEvent2(QWheelEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::wheelEvent2 p0");
    if (!isDocShown() || !m_mousePageSingleAnim || (m_pageMode != 3 && m_pageMode != 4))
        return;
    const QScrollBar* h = m_pView->horizontalScrollBar();
    const QScrollBar* v = m_pView->verticalScrollBar();
    // If either bar has room to move, the wheel scrolls within the page and turns none.
    if (h->maximum() > h->minimum() || v->maximum() > v->minimum())
        return;
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return;
    if (isScrollerMoving() || m_motion.pinch || m_motion.animRunning || m_pPageAnim->isFocusAnimation())
        return;
    const QPoint delta = event->angleDelta();
    // The larger axis decides, the vertical one on a tie. Only its sign is used, so one event
    // turns one page or group, however large the angle.
    const int component = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const int step = component > 0 ? 1 : (component < 0 ? -1 : 0);
    if (step == 0)
        return;
    const int group = m_pageMode == 3 ? 1 : qMax(1, m_pageMultiNumCols);
    // Turning the wheel down gives step -1 and goes forward: from page 4 with groups of two the
    // target is 6, which in a document of six pages is limited to 5.
    const int target = qBound(0, m_pageSingleNumber - step * group, qMax(0, pageCount() - 1));
    setAnimPageSingleNumber(target, m_scrollOptions.pageTurnAxis);
    event->accept();
}

// ---- touch and gestures

void ZoreduvViewImpl::touchEvent(QTouchEvent*)
{
    traceMouseStep("ZoreduvViewImpl::touchEvent p0");
}

bool ZoreduvViewImpl::gestureEvent(QGestureEvent* event)
{
    traceMouseStep("ZoreduvViewImpl::gestureEvent p0");
    if (QGesture* swipe = event->gesture(Qt::SwipeGesture)) {
        traceMouseStep("ZoreduvViewImpl::swipeTriggered p0");
        event->accept(swipe);
    } else if (QGesture* pan = event->gesture(Qt::PanGesture)) {
        traceMouseStep("ZoreduvViewImpl::panTriggered p0");
        event->accept(pan);
    }
    // Tested separately from swipe and pan, so a pinch is handled even if the same event carries
    // one of them.
    if (QGesture* pinch = event->gesture(Qt::PinchGesture)) {
        event->accept(pinch);
        pinchTriggered(static_cast<QPinchGesture*>(pinch));
    }
    return true;
}

void ZoreduvViewImpl::pinchTriggered(QPinchGesture* gesture)
{
    traceMouseStep("ZoreduvViewImpl::pinchTriggered p0");
    pinchStep(gesture->state(), gesture->centerPoint(), gesture->scaleFactor());
}

void ZoreduvViewImpl::pinchStep(Qt::GestureState state, const QPointF& globalCentre, double factor)
{
    const QPoint centre = m_pView->viewport()->mapFromGlobal(viewMouseRoundedPoint(globalCentre));
    switch (state) {
    case Qt::GestureStarted:
        // m_motion.pinch stays false then, so the later updates of this gesture do not zoom.
        if (m_pPageAnim->isAnimating())
            break;
        m_motion.pinch = true;
        // The scene point under the fingers is held for the whole gesture; each zoom step brings
        // it back under them.
        m_pinchAnchor = m_pView->mapToScene(centre);
        // The first finger's tap may have moved the cursor: the selection of
        // just before the gesture comes back.
        if (m_pScore && !m_longMouseClick && m_lastPressTime != 0.0 && elapsedSecs() - m_lastPressTime <= 0.3) {
            const TSelection earlier = m_pKeyboardManager->selectionAt(elapsedSecs() - 0.3);
            if (!(earlier == m_pKeyboardManager->selection())) {
                setSelection(earlier, false, false);
                // The counter is raised while the nested event loop runs, which marks the calls
                // made from inside it. User input stays queued, so no further touch is handled in
                // between.
                ++m_reentrancy;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                --m_reentrancy;
            }
        }
        adaptShowPixCache();
        qDebug() << "pinch GestureStarted dFac" << factor;
        break;
    case Qt::GestureUpdated:
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        // Cleared before the zoom block below, so the last step of a gesture changes the zoom no
        // more.
        m_motion.pinch = false;
        adaptShowPixCache();
        qDebug() << (state == Qt::GestureFinished ? "pinch GestureFinished dFac"
                                                              : "pinch GestureCanceled dFac")
                 << factor;
        break;
    default:
        qDebug() << "pinch Gesture no state";
        break;
    }
    if (m_motion.pinch) {
        // The factor is the change since the previous step and is applied to the current zoom: 1.1
        // twice from 1.0 gives 1.21.
        m_pView->setZoom(m_zoom * factor);
        // Mapped after the zoom, as the transform has changed. With the anchor at (100, 100), the
        // fingers now over (110, 100) and the view centre at (300, 200), the new centre is (290,
        // 200), which puts the anchor back under the fingers.
        const QPointF centreScene = m_pView->mapToScene(centre);
        const QPointF viewCentre = m_pView->mapToScene(m_pView->viewport()->rect().center());
        m_pView->centerOn(m_pinchAnchor - (centreScene - viewCentre));
    }
    // The kinetic scroller may follow the same fingers; stopping it at each step keeps it from
    // moving the view against the zoom.
    if (m_kinScroll)
        QScroller::scroller(m_pView->viewport())->stop();
}

// ---- edge auto-scroll

void ZoreduvViewImpl::edgeAutoScrollStep()
{
    const QSize size = m_pView->viewport()->size();
    int dx = 0;
    int dy = 0;
    bool active = false;
    // From 40 pixels on, the two edge zones of 20 pixels do not overlap.
    if (m_scrollOptions.edgeAutoScroll && !isScrollerMoving() && !m_motion.pinch && size.width() >= 40
        && size.height() >= 40) {
        const QPoint p = m_lastMousePos;
        const int w = size.width();
        const int h = size.height();
        // While a stave is tracked, the view scrolls only vertically.
        if (!m_pStaveTrackManager->isTracking())
            dx = p.x() < 20 ? p.x() - 20 : (p.x() > w - 20 ? p.x() - (w - 20) : 0);
        // The deeper the pointer is in the zone, the faster the scroll: at a height of 600, y =
        // 590 gives 10 and y = 5 gives -15. Far outside, y = 700 gives 120, which is limited to 20
        // below.
        dy = p.y() < 20 ? p.y() - 20 : (p.y() > h - 20 ? p.y() - (h - 20) : 0);
        dx = qBound(-20, dx, 20);
        dy = qBound(-20, dy, 20);
        if (dx != 0 || dy != 0) {
            QGraphicsItem* grabber = m_pScene->mouseGrabberItem();
            int handle = -1;
            // The edge alone does not scroll; a rubber band, a selection end, a movable item or
            // the export rectangle must be in use.
            active = m_rubberBandActive || m_draggedSelEnd >= 0
                     || (grabber && (grabber->flags() & QGraphicsItem::ItemIsMovable))
                     || (m_exportRectActive && (m_exportRectDrawn || m_pExportRect->draggedHandle(handle)));
        }
    }
    // The pixel cache is adapted only when scrolling starts or ends, not at each step.
    if (active != m_motion.autoScroll) {
        m_motion.autoScroll = active;
        adaptShowPixCache();
    }
    if (!active)
        return;
    QScrollBar* h = m_pView->horizontalScrollBar();
    QScrollBar* v = m_pView->verticalScrollBar();
    h->setValue(h->value() + dx);
    v->setValue(v->value() + dy);
    // The content has moved under a pointer that may be at rest, so no real move would arrive;
    // this one makes the drag take up the new scene position. It is sent directly and handled
    // before the local event goes out of scope.
    QMouseEvent move(QEvent::MouseMove, QPointF(m_lastMousePos), Qt::NoButton, QApplication::mouseButtons(),
                     QApplication::keyboardModifiers());
    QCoreApplication::sendEvent(m_pView->viewport(), &move);
}
