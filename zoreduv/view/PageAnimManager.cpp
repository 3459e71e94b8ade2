/*
 * Animates page turns and steps between systems with two pictures, driven by mouse drags, page
 * jumps or a focus point. startAnimation() renders the old view, switches the real page or scroll
 * position at once, renders the new view and hands both pictures to the animator, which paint()
 * draws at progress m_current. m_state is -1 when idle, 0 while gliding to a movable target, 1
 * while the pointer sets the progress directly and 2 during the closing glide. tick() advances
 * states 0 and 2; because the view has already switched, a turn that glides back to 0 is undone
 * there.
 */
#include "view/PageAnimManager.h"

#include "base/ZoreduvTools.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/FlickGestureRecognizer.h"
#include "view/MessageManager.h"
#include "view/PixAreaCache.h"
#include "view/RollPageAnimator.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGraphicsItem>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>

#include <cmath>

// Builds the stops at once, so m_stops holds two boundaries or more before it is queried. The
// viewport must exist here and must still exist in the destructor.
PageAnimManager::PageAnimManager(ZoreduvViewImpl* view)
    : m_view(view)
{
    m_recognizer = FlickGestureRecognizer::instance();
    m_gestureType = FlickGestureRecognizer::gestureType();
    m_recognizer->attach(m_view->view()->viewport(), this, Qt::LeftButton);
    m_view->view()->viewport()->grabGesture(m_gestureType);
    rebuildSystemStops();
}

PageAnimManager::~PageAnimManager()
{
    m_view->view()->viewport()->ungrabGesture(m_gestureType);
    if (m_recognizer)
        m_recognizer->detach(m_view->view()->viewport());
    delete m_animator;
}

void PageAnimManager::setMouseButton(Qt::MouseButton button)
{
    if (m_recognizer)
        m_recognizer->setMouseButton(m_view->view()->viewport(), button);
}

// Page p belongs to group p / groupSize(): with 2 columns in mode 4, pages 4 and 5 form group 2.
// The result is at least 1 because callers divide by it.
int PageAnimManager::groupSize() const
{
    return m_view->pageMode() == 3 ? 1 : qMax(1, m_view->columns());
}

// Seconds for the whole way from 0 to 1; shorter ways take proportionally less.
double PageAnimManager::glideDuration() const
{
    return m_focusMode ? 2.0 : m_view->pageAnimDuration() / 1000.0;
}

bool PageAnimManager::isSystemSteppingPossible() const
{
    const ZoreduvView* v = m_view->view();
    return m_view->score() && m_view->pageCount() > 0 && m_view->pageMode() == 1
           && m_view->isMousePageMultiAnimEnabled() && m_view->columns() == 1 && !hasHorizontalScrollRange(v)
           && hasVerticalScrollRange(v);
}

// Whether a press or move may drive a page drag (without the movable-item test).
bool PageAnimManager::canTrack() const
{
    if (!m_view->isDocShown())
        return false;
    const ZoreduvView* v = m_view->view();
    const int mode = m_view->pageMode();
    // Turning pages requires a view that cannot scroll and more than one group, while system
    // stepping requires a vertical scroll range.
    const bool pages = (mode == 3 || mode == 4) && m_view->isMousePageSingleAnimEnabled() && !hasScrollRange(v)
                       && m_view->pageCount() > groupSize();
    if (!pages && !isSystemSteppingPossible())
        return false;
    const ZoreduvViewImpl::MotionFlags& motion = m_view->motionFlags();
    return !m_view->isScrollerMoving() && !motion.pinch && !motion.animRunning && !isFocusAnimation();
}

QRect PageAnimManager::animatedArea() const
{
    const int n = m_view->pageCount();
    if (!m_view->isDocShown())
        return QRect();
    const QSize o = m_view->scrollOffset();
    const int mode = m_view->pageMode();
    if (mode == 3 || mode == 4) {
        const int g = groupSize();
        // Integer division finds the first page of the group: page 5 with 2 columns gives (5 / 2)
        // * 2 = 4.
        const int first = (m_view->pageSingleNumber() / g) * g;
        QRect r = m_view->pageZoomRect(first);
        // A group spans its columns even where its last pages are missing.
        if (mode == 4)
            r.setWidth(m_view->pageZoomRect(qMin(n - 1, g - 1)).right() - m_view->pageZoomRect(0).left() + 1);
        return r.translated(-o.width(), -o.height());
    }
    // When stepping, the area is the page column at full viewport height, since the systems move
    // through the viewport and not with a page rectangle.
    const QRect column = m_view->pageZoomRect(0).translated(-o.width(), -o.height());
    return QRect(column.left(), 0, column.width(), m_view->view()->viewport()->height());
}

// ---- the recogniser's listener

void PageAnimManager::pressed(const QPoint& point)
{
    const double now = elapsedSecs();
    m_view->setLastPressTime(now);
    QGraphicsItem* item = m_view->view()->itemAt(point);
    // A movable item below the pointer keeps the drag for itself, so no page drag is tracked.
    m_pressOnMovable = item && (item->flags() & QGraphicsItem::ItemIsMovable);
    m_limitMessage = false;
    if (canTrack() && !m_pressOnMovable) {
        m_tracking = true;
        m_pressPoint = point;
        m_historyTimes = {now};
        m_historyPoints = {point};
    } else {
        m_tracking = false;
    }
}

void PageAnimManager::showLimitMessage(const QString& text)
{
    if (MessageManager* messages = m_view->messageManager())
        messages->showMessage(text);
    m_limitMessage = true;
}

// First turns a long enough drag into an animation, then lets the pointer steer it. Positions are
// relative to the animated area, as progressAt() gets them.
void PageAnimManager::moved(bool pressing, const QPoint& point)
{
    if (!canTrack()) {
        m_tracking = false;
        return;
    }
    const QPoint rel = point - animatedArea().topLeft();
    if (m_tracking && pressing) {
        const QPoint d = point - m_pressPoint;
        if (std::hypot(double(d.x()), double(d.y())) >= m_dragThreshold) {
            // Cleared as soon as the threshold is reached, so one press starts at most one
            // animation or one limit message.
            m_tracking = false;
            int dx = 0;
            int dy = 0;
            dominantDirection(d.x(), d.y(), dx, dy);
            const int mode = m_view->pageMode();
            if (mode == 3 || mode == 4) {
                const int g = groupSize();
                const int step = (dx > 0 || dy > 0) ? 1 : -1;
                const int single = m_view->pageSingleNumber();
                // Clamping reveals whether another group exists: with 5 pages in groups of 2, page
                // 4 plus 2 is clamped back to 4, the same group, and the limit message appears.
                // Backwards, page 2 lies in group 1 and the turn starts.
                const int target = qBound(0, single + step * g, m_view->pageCount() - 1);
                if (target / g != single / g) {
                    m_view->setPageTurnAxis(dy != 0 ? 1 : 0);
                    startAnimation(mode, target, dx, dy, 0, 0.0, 0.0, &rel, nullptr);
                    m_view->triggerManualScroll();
                } else {
                    showLimitMessage(step < 0 ? QCoreApplication::translate("PageAnimManager", "Erste Seite erreicht")
                                              : QCoreApplication::translate("PageAnimManager", "Letzte Seite erreicht"));
                }
            } else if (dx != 0) {
                // A stop outside the list leaves delta at 0, so the target equals the present
                // scroll value and the limit message appears. The same happens when the scroll
                // range is already used up.
                const int stop = currentStop() + dx;
                int delta = 0;
                if (stop >= 0 && stop < m_stopCount) {
                    int top = 0;
                    int bottom = 0;
                    stopPixelRange(stop, top, bottom);
                    // Centres the stop in the viewport: pixels 400 to 600 in a viewport 600 high
                    // give 500 - 300, so the bar moves by 200.
                    delta = (top + bottom) / 2 - m_view->view()->viewport()->height() / 2;
                }
                QScrollBar* bar = m_view->view()->verticalScrollBar();
                const int target = qBound(bar->minimum(), bar->value() + delta, bar->maximum());
                if (target == bar->value()) {
                    showLimitMessage(dx < 0 ? QCoreApplication::translate("PageAnimManager", "Erstes System erreicht")
                                            : QCoreApplication::translate("PageAnimManager", "Letztes System erreicht"));
                } else {
                    startAnimation(1, target, dx, 0, 0, 0.0, 0.0, &rel, nullptr);
                    m_view->triggerManualScroll();
                }
            }
        }
    }
    // In state 0 only the target follows the pointer while the end time stays fixed, so the
    // picture catches up on schedule. In state 1 no glide is left and the pointer sets the
    // progress itself.
    if (m_animator && m_state == 0) {
        m_target = m_animator->progressAt(rel);
    } else if (m_animator && m_state == 1) {
        m_current = m_animator->progressAt(rel);
        m_view->view()->viewport()->update();
    }
    m_historyTimes.append(elapsedSecs());
    m_historyPoints.append(point);
}

// Starts at the present progress, so a change of target causes no jump. From 0.25 to 1 with a
// duration of 400 ms takes 0.75 * 0.4 = 0.3 seconds.
void PageAnimManager::glideTo(double target)
{
    m_start = m_current;
    m_target = target;
    m_startTime = elapsedSecs();
    m_endTime = m_startTime + std::abs(m_target - m_start) * glideDuration();
}

// Decides how a drag ends. A release before the picture has caught up with the pointer (state 0)
// completes the turn; in state 1 the latest movement or the progress decides.
void PageAnimManager::released(const QPoint& point)
{
    const int mode = m_view->pageMode();
    const bool pages = (mode == 3 || mode == 4) && m_view->isMousePageSingleAnimEnabled();
    const bool stepping = mode == 1 && m_view->isMousePageMultiAnimEnabled();
    m_tracking = false;
    if ((!pages && !stepping) || isFocusAnimation())
        return;
    const double now = elapsedSecs();
    m_historyTimes.append(now);
    m_historyPoints.append(point);
    m_limitMessage = false;
    if (m_state == 0) {
        m_state = 2;
        glideTo(1.0);
    } else if (m_state == 1) {
        // Finds the oldest sample inside the flick window. The release point just added has age 0,
        // so one is found, and a drag that rested before the release yields no flick.
        int first = m_historyPoints.size() - 1;
        for (int i = 0; i < m_historyTimes.size(); ++i) {
            if (now - m_historyTimes.at(i) <= m_flickWindow) {
                first = i;
                break;
            }
        }
        const QPoint move = m_historyPoints.last() - m_historyPoints.at(first);
        int fx = 0;
        int fy = 0;
        if (std::hypot(double(move.x()), double(move.y())) >= m_flickLength)
            dominantDirection(move.x(), move.y(), fx, fy);
        const int ax = m_animator->directionX();
        const int ay = m_animator->directionY();
        bool complete;
        // Without a flick along the animation's axis, half the visual progress completes the turn.
        // With one, only its direction counts, however far the drag has come: along the turn
        // completes it, against it rolls back.
        if ((m_animator->isHorizontal() && fx == 0) || (!m_animator->isHorizontal() && fy == 0))
            complete = m_animator->visualProgress(m_current) >= 0.5;
        else if (m_animator->isHorizontal())
            complete = (fx > 0) == (ax > 0);
        else
            complete = (fy > 0) == (ay >= 0);
        m_state = 2;
        glideTo(complete ? 1.0 : 0.0);
    }
}

// Uses the flags that pressed() sets, so pressed() has to run first. With long clicks on, presses
// outside movable items are accepted unless kinetic scrolling can move the view; otherwise only a
// press that tracks a drag is.
bool PageAnimManager::acceptsPress() const
{
    if (m_view->isLongMouseClickEnabled() && !(m_view->isKinScrollEnabled() && hasScrollRange(m_view->view())))
        return !m_pressOnMovable;
    return m_tracking;
}

// The limit flag keeps this true after a drag that found no further page or system, although no
// animation runs.
bool PageAnimManager::isBusy() const
{
    return m_state != -1 || m_limitMessage;
}

double PageAnimManager::pressDelay() const
{
    return m_view->pressDelay();
}

// ---- starting and stopping

QPixmap PageAnimManager::renderPicture() const
{
    // An empty area or a hidden viewport gives a null pixmap, on which startAnimation() switches
    // the view without animating.
    const QRect area = animatedArea();
    QWidget* viewport = m_view->view()->viewport();
    if (area.isEmpty() || !viewport->isVisible())
        return QPixmap();
    const int ratio = qMax(1, m_view->pixCache()->devicePixelRatio());
    // Allocated in device pixels: an area of 400 x 300 at ratio 2 needs 800 x 600. The ratio set
    // next keeps painting coordinates logical.
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    if (m_view->isPixCacheEnabled()) {
        QPainter painter(&picture);
        const QSize o = m_view->scrollOffset();
        const QRect zoomArea = area.translated(o.width(), o.height());
        m_view->pixCache()->paint(painter, zoomArea, nullptr, -zoomArea.topLeft(), PixAreaCache::PAINT_FORCE);
        if (m_view->pageMode() == 1)
            m_view->paintStepVeil(painter, QRect(QPoint(0, 0), area.size()));
    } else {
        KeyboardManager* keyboard = m_view->keyboardManager();
        const bool forced = keyboard->isCursorForcedVisible();
        keyboard->setCursorForcedVisible(true);
        // The painter scales by hand below, so the pixmap's own ratio has to be 1 meanwhile or the
        // scale would apply twice. It is set again afterwards, so that the picture draws at its
        // logical size.
        picture.setDevicePixelRatio(1.0);
        {
            QPainter painter(&picture);
            if (ratio > 1)
                painter.scale(ratio, ratio);
            viewport->render(&painter, QPoint(0, 0), QRegion(area),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        picture.setDevicePixelRatio(ratio);
        keyboard->setCursorForcedVisible(forced);
    }
    return picture;
}

// The target is a page number in modes 3 and 4 and a scroll bar value otherwise. On return the
// view stands at the target whether or not an animation has begun.
void PageAnimManager::startAnimation(int pageMode, int target, int directionX, int directionY, int startState,
                                     double startProgress, double targetProgress, const QPoint* mousePoint,
                                     const QPointF* focusPoint)
{
    stopAnimation();
    m_view->mouseInputManager()->updateInput(1);
    const bool pages = pageMode == 3 || pageMode == 4;
    QScrollBar* vbar = m_view->view()->verticalScrollBar();
    if (pages)
        m_fromPage = m_view->pageSingleNumber();
    else
        m_fromScroll = vbar->value();
    if (m_view->sceneZoomSize() != m_view->pixCache()->areaSize())
        m_view->adaptPixCacheSize(false, false);

    // Has to be taken before switchView(), which replaces what the view shows.
    const QPixmap oldPicture = renderPicture();
    auto switchView = [&]() {
        if (pages) {
            m_view->setPageSingleNumber(target, true);
        } else {
            // The scroll time is put back after the jump, so that it does not restart the
            // half-second wait in updateSystemStepping(). Updates are held off while the bar
            // moves.
            const double lastChange = m_view->lastScrollChange();
            QWidget* viewport = m_view->view()->viewport();
            viewport->setUpdatesEnabled(false);
            vbar->setValue(target);
            viewport->setUpdatesEnabled(true);
            m_view->setLastScrollChange(lastChange);
        }
        // The queued centring of the new scene rectangle comes first.
        QCoreApplication::sendPostedEvents(m_view, QEvent::MetaCall);
    };
    switchView();
    // Nothing to draw (a viewport of no size, a hidden view): the switch stays without animation.
    if (oldPicture.isNull()) {
        m_view->adaptCurrPage();
        return;
    }
    const QPixmap newPicture = renderPicture();
    // The animator gets two pictures of equal size. If the area has changed with the switch, the
    // new position simply stays.
    if (newPicture.isNull() || newPicture.size() != oldPicture.size()) {
        m_view->adaptCurrPage();
        return;
    }
    m_state = startState;
    m_pageModeAtStart = pageMode;
    // Has to be set before the end time is computed, because glideDuration() depends on it.
    m_focusMode = focusPoint != nullptr;
    m_animator = new RollPageAnimator(oldPicture, newPicture, directionX, directionY, pages, m_focusMode);
    m_start = startProgress;
    // A focus point outranks the mouse point; targetProgress counts only when both are null.
    if (focusPoint)
        m_target = m_animator->progressAt(*focusPoint);
    else if (mousePoint)
        m_target = m_animator->progressAt(QPointF(*mousePoint));
    else
        m_target = targetProgress;
    m_current = m_start;
    m_startTime = elapsedSecs();
    m_endTime = m_startTime + std::abs(m_target - m_start) * glideDuration();
    m_view->adaptCurrPage();
    m_view->view()->viewport()->update();
}

// Leaves the view at the page or scroll position it has already switched to; rolling back is up to
// the caller. When idle it only resets members and skips the repaint.
void PageAnimManager::stopAnimation()
{
    const bool wasAnimating = m_state != -1;
    m_state = -1;
    m_limitMessage = false;
    delete m_animator;
    m_animator = nullptr;
    m_focusMode = false;
    if (wasAnimating) {
        m_view->view()->viewport()->update();
        m_view->adaptCurrPage();
    }
}

void PageAnimManager::setCurrentProgress(double progress)
{
    if (m_state == -1)
        return;
    m_current = qBound(0.0, progress, 1.0);
    // With start equal to target and no time between them, the next tick() sees a span of 0 and
    // computes this same progress again.
    m_start = m_target = m_current;
    m_startTime = m_endTime = elapsedSecs();
    m_view->view()->viewport()->update();
}

void PageAnimManager::setAnimPageSingleNumber(int page, int axis)
{
    const int mode = m_view->pageMode();
    if (!m_view->isDocShown() || (mode != 3 && mode != 4)) {
        m_view->setPageSingleNumber(page);
        return;
    }
    page = qBound(0, page, m_view->pageCount() - 1);
    const int single = m_view->pageSingleNumber();
    if (page == single)
        return;
    const int g = groupSize();
    // Pages of one group are on view together, so only the number changes and nothing turns.
    if (page / g == single / g) {
        m_view->setPageSingleNumber(page);
        return;
    }
    const int h = page > single ? 1 : -1;
    int dx = h;
    int dy = 0;
    // Only single pages heed the axis: 1 turns vertically, 0 horizontally, and other values pass
    // the direction 0, 0. Larger groups turn horizontally.
    if (g == 1) {
        if (axis == 1) {
            dx = 0;
            dy = h;
        } else if (axis != 0) {
            dx = 0;
        }
    }
    startAnimation(mode, page, dx, dy, 2, 0.0, 1.0);
}

void PageAnimManager::animateTowards(int fromPage, int toPage, int directionX, int directionY,
                                     const QPointF& focusPoint)
{
    const int g = groupSize();
    // The same turn is already running: both groups and the direction match, and the view already
    // stands at the group of toPage. Restarting would render new pictures and jump back to 0, so
    // only the target moves, and a closing glide returns to state 0.
    if (isFocusAnimation() && fromPage / g == m_fromPage / g && toPage / g == m_view->pageSingleNumber() / g
        && m_animator->directionX() == directionX && m_animator->directionY() == directionY) {
        if (m_view->isDocShown() && m_view->pageMode() == m_pageModeAtStart) {
            m_state = 0;
            glideTo(m_animator->progressAt(focusPoint));
        } else {
            stopAnimation();
        }
        return;
    }
    stopAnimation();
    const int mode = m_view->pageMode();
    if (mode != 3 && mode != 4)
        return;
    // startAnimation() takes the old picture and m_fromPage from the current view, so the view has
    // to stand at fromPage first.
    m_view->setPageSingleNumber(fromPage);
    if (toPage / g != fromPage / g)
        startAnimation(mode, toPage, directionX, directionY, 0, 0.0, 0.0, nullptr, &focusPoint);
}

// Ends a focus animation. If the current page lies in the group switched to, the turn completes;
// otherwise it glides back to 0 and tick() restores the old page.
void PageAnimManager::finishMakeVisible()
{
    if (m_state != 0 || !m_focusMode)
        return;
    const int g = groupSize();
    m_state = 2;
    glideTo(m_view->pageSingleNumber() / g == m_view->currentPage() / g ? 1.0 : 0.0);
}

// ---- the tick

void PageAnimManager::tick()
{
    // m_inTick stops a nested call, which the event processing further down can bring about.
    if (m_state == -1 || m_inTick)
        return;
    const int mode = m_view->pageMode();
    // The pictures fit only the mode they were taken in, so after a change the animation is
    // dropped without rolling back.
    if (!m_view->isDocShown() || mode != m_pageModeAtStart || (mode == 1 && m_view->columns() != 1)) {
        stopAnimation();
        return;
    }
    if (m_state != 0 && m_state != 2)
        return;
    const double now = elapsedSecs();
    const double span = m_endTime - m_startTime;
    // A span of 0 counts as finished and avoids a division by zero. Halfway from 0.25 to 1 the
    // progress is 0.25 + 0.75 * 0.5 = 0.625.
    const double g = span > 0.0 ? qBound(0.0, (now - m_startTime) / span, 1.0) : 1.0;
    const double current = m_start + (m_target - m_start) * g;
    if (current != m_current) {
        m_current = current;
        m_view->view()->viewport()->update();
    }
    // The current page can change during the closing glide of a focus animation, so the outcome is
    // checked again on each tick and the glide turns round if needed.
    if (m_state == 2 && m_focusMode) {
        const int size = groupSize();
        const double target = m_view->pageSingleNumber() / size == m_view->currentPage() / size ? 1.0 : 0.0;
        if (target != m_target) {
            glideTo(target);
            return;
        }
    }
    if (g < 1.0)
        return;
    if (m_state == 2) {
        // Processing events can delete the view; the function then returns without touching a
        // member. User input stays queued meanwhile.
        QPointer<ZoreduvViewImpl> guard(m_view);
        m_inTick = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!guard)
            return;
        m_inTick = false;
        // The events may have stopped or replaced the animation, and only one still in its closing
        // glide may be finished here.
        if (m_state != 2)
            return;
        const bool rollBack = m_target == 0.0;
        const bool pages = m_pageModeAtStart == 3 || m_pageModeAtStart == 4;
        stopAnimation();
        // The switch was made at the start, so ending at 0 means going back. The old page is
        // checked against the page count, which may have shrunk since.
        if (rollBack) {
            if (pages) {
                if (m_fromPage < m_view->pageCount())
                    m_view->setPageSingleNumber(m_fromPage);
            } else {
                const double lastChange = m_view->lastScrollChange();
                m_view->view()->verticalScrollBar()->setValue(m_fromScroll);
                m_view->setLastScrollChange(lastChange);
            }
        }
    } else if (m_state == 0 && !m_focusMode) {
        // The glide has caught up, and moved() sets the progress from now on. A focus animation
        // stays in state 0 until animateTowards() or finishMakeVisible() moves it on.
        m_state = 1;
    }
}

// ---- painting

void PageAnimManager::paint(QPainter& painter, const QRect& rect)
{
    if (m_state == -1 || !m_animator || rect.isEmpty())
        return;
    painter.fillRect(rect, m_view->scene()->backgroundBrush());
    // Clears the highlight of the previous frame, since the cursor may have vanished or left both
    // groups.
    m_animator->setHighlight(-1, QRectF(), QBrush(Qt::black));
    // The keyboard cursor is drawn into the picture of the group it stands in.
    const int mode = m_view->pageMode();
    KeyboardManager* keyboard = m_view->keyboardManager();
    if (m_view->score() && (mode == 3 || mode == 4) && keyboard->isCursorShown()) {
        const TSelection sel = keyboard->selection();
        const int page = sel.cursor.IsBackgr() ? sel.cursor.page : sel.cursor.GetPage(m_view->doc());
        const QRect cursor = keyboard->inputCursorRect(sel, false);
        const int g = groupSize();
        if (page >= 0 && page < m_view->pageCount() && cursor.isValid()) {
            int side = -1;
            if (page / g == m_fromPage / g)
                side = 0;
            else if (page / g == m_view->pageSingleNumber() / g)
                side = 1;
            if (side >= 0) {
                // The pictures begin at the top left corner of their group, so the zoomed cursor
                // rectangle is shifted by it: x 950 in a group starting at 800 becomes 150.
                const QRect pix = m_view->sceneRectToZoomRect(QRectF(cursor).translated(m_view->pageOrigin(page)));
                const QPoint groupTopLeft = m_view->pageZoomRect((page / g) * g).topLeft();
                m_animator->setHighlight(side, QRectF(pix.translated(-groupTopLeft)), QBrush(m_view->cursorColor()));
            }
        }
    }
    m_animator->paint(painter, animatedArea().topLeft(), m_current);
}

// ---- queries

bool PageAnimManager::isFocusAnimation(int* directionX, int* directionY) const
{
    if (m_state == -1 || !m_focusMode)
        return false;
    if (directionX)
        *directionX = m_animator ? m_animator->directionX() : 0;
    if (directionY)
        *directionY = m_animator ? m_animator->directionY() : 0;
    return true;
}

// A limit message counts as a turn by the user too; the closing glide in state 2 does not.
bool PageAnimManager::isUserPageTurn() const
{
    return (m_state == 0 || m_state == 1 || m_limitMessage) && !m_focusMode;
}

int PageAnimManager::animatedFromPage() const
{
    if (m_state != -1 && (m_pageModeAtStart == 3 || m_pageModeAtStart == 4))
        return m_fromPage;
    return -1;
}

// ---- system stepping

void PageAnimManager::rebuildSystemStops()
{
    m_stops.clear();
    m_pageBefore.clear();
    m_pageAfter.clear();
    const Score* score = m_view->score();
    const int n = score ? score->NSystems() : 0;
    // Without stepping a single stop from 0 to 0 is stored. This keeps the rule that m_stops has
    // one entry more than m_stopCount, so stop i can read entry i + 1.
    if (!isSystemSteppingPossible() || n == 0) {
        m_stops = {0.0, 0.0};
        m_pageBefore = {-1, 0};
        m_pageAfter = {0, 1};
        m_stopCount = 1;
        return;
    }
    const double height = m_view->sceneSize().height();
    QVector<double> tops(n);
    QVector<double> bottoms(n);
    QVector<int> pages(n);
    for (int k = 0; k < n; ++k) {
        const ::System* system = score->System(k);
        const double y0 = m_view->pageOrigin(system->page).y() + system->y;
        double top = y0;
        double bottom = y0;
        // The first stave overwrites the start value y0, which therefore remains only for a system
        // without staves. Further staves widen the extent, two line distances to each side.
        for (int s = 0; s < system->NStaves(); ++s) {
            const Stave* stave = system->GetStave(s);
            const double d = 2.0 * stave->LineDist();
            if (s == 0 || y0 + stave->y - d < top)
                top = y0 + stave->y - d;
            if (s == 0 || y0 + stave->y + d > bottom)
                bottom = y0 + stave->y + d;
        }
        tops[k] = top;
        bottoms[k] = bottom;
        pages[k] = system->page;
    }
    auto pageSceneRect = [this, score](int page) {
        return QRectF(score->PageRect(page, true)).translated(m_view->pageOrigin(page));
    };
    // Boundary k separates system k - 1 from system k: halfway between them on one page, halfway
    // between the page edges across a page change. A bottom at 200 and the next top at 240 give
    // 220.
    QVector<double> y(n + 1);
    for (int k = 1; k < n; ++k) {
        double middle;
        if (pages.at(k - 1) == pages.at(k))
            middle = (bottoms.at(k - 1) + tops.at(k)) / 2.0;
        else
            middle = (pageSceneRect(pages.at(k - 1)).bottom() + pageSceneRect(pages.at(k)).top()) / 2.0;
        y[k] = qBound(0.0, middle, height);
    }
    if (n == 1) {
        y[0] = 0.0;
        y[1] = height;
    } else {
        // The outer boundaries repeat the margin found on the inner side: a first system from 100
        // to 200 with y[1] at 220 gets y[0] = 80.
        y[0] = qBound(0.0, tops.at(0) - (y.at(1) - bottoms.at(0)), y.at(1));
        y[n] = qBound(y.at(n - 1), bottoms.at(n - 1) + (tops.at(n - 1) - y.at(n - 1)), height);
    }
    const QRectF visible = m_view->view()->mapToScene(m_view->view()->viewport()->rect()).boundingRect();
    const double band = visible.height();
    // The boundaries now visible form the first stop, which keeps the present view as one step.
    // With fewer than two in view, the system around the viewport's middle is taken.
    int first = -1;
    int last = -1;
    for (int k = 0; k <= n; ++k) {
        if (y.at(k) >= visible.top() && y.at(k) <= visible.bottom()) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first < 0 || last - first < 1) {
        const double middle = visible.center().y();
        int s = 0;
        while (s < n - 1 && y.at(s + 1) <= middle)
            ++s;
        first = s;
        last = s + 1;
    }
    // Packs as many systems into each stop as fit the viewport height, but at least one, outwards
    // in both directions. With boundaries 0, 140, 280, 420, 560 and 0 to 300 visible, the start is
    // 0 and 280; from there 560 is 280 away and fits, so the stops are 0, 280, 560.
    QVector<int> indices = {first, last};
    while (indices.first() > 0) {
        const int current = indices.first();
        int j = current - 1;
        while (j - 1 >= 0 && y.at(current) - y.at(j - 1) <= band)
            --j;
        indices.prepend(j);
    }
    while (indices.last() < n) {
        const int current = indices.last();
        int j = current + 1;
        while (j + 1 <= n && y.at(j + 1) - y.at(current) <= band)
            ++j;
        indices.append(j);
    }
    for (int k : qAsConst(indices)) {
        m_stops.append(y.at(k));
        // Above the first system there is no page, marked by -1; below the last one the page count
        // is stored.
        m_pageBefore.append(k == 0 ? -1 : pages.at(k - 1));
        m_pageAfter.append(k == n ? m_view->pageCount() : pages.at(k));
    }
    m_stopCount = m_stops.size() - 1;
}

void PageAnimManager::updateSystemStepping()
{
    const double now = elapsedSecs();
    // Both waits let scrolling and zooming settle. The stops are rebuilt only when stepping
    // switches on, so they fit the position where the view came to rest.
    const bool active = isSystemSteppingPossible() && now - m_view->lastScrollChange() >= 0.5
                        && now - m_view->lastZoomChange() >= 0.5;
    if (active == m_steppingActive)
        return;
    m_steppingActive = active;
    if (active)
        rebuildSystemStops();
    m_view->view()->viewport()->update();
}

int PageAnimManager::currentStop() const
{
    if (m_stopCount <= 1)
        return 0;
    const QScrollBar* bar = m_view->view()->verticalScrollBar();
    // The scroll ends are tested first, because the middle of the viewport may never reach a short
    // first or last stop.
    if (bar->value() <= bar->minimum())
        return 0;
    if (bar->value() >= bar->maximum())
        return m_stopCount - 1;
    const double middle = m_view->view()->mapToScene(m_view->view()->viewport()->rect().center()).y();
    for (int i = 0; i < m_stopCount; ++i) {
        if (middle < m_stops.at(i + 1))
            return i;
    }
    return m_stopCount - 1;
}

// Gives viewport pixels, which can lie outside the viewport; an index out of range gives 0 and 0.
void PageAnimManager::stopPixelRange(int index, int& top, int& bottom) const
{
    top = bottom = 0;
    if (index < 0 || index >= m_stopCount)
        return;
    const ZoreduvView* v = m_view->view();
    top = v->mapFromScene(QPointF(0.0, m_stops.at(index))).y();
    bottom = v->mapFromScene(QPointF(0.0, m_stops.at(index + 1))).y();
}

void PageAnimManager::currentStopPixelRange(int& top, int& bottom) const
{
    top = bottom = 0;
    if (!m_steppingActive || m_stopCount <= 1)
        return;
    const int i = currentStop();
    stopPixelRange(i, top, bottom);
    // The first and last stops reach to the viewport edges, so the margins beyond the outer
    // systems belong to them.
    if (i == 0)
        top = 0;
    if (i == m_stopCount - 1)
        bottom = m_view->view()->viewport()->height();
}
