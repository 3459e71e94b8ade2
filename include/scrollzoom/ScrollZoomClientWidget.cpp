/*
 * Keeps a pixel window onto the content in step with up to two axes and feeds user input back to
 * them. A change of an axis arrives through si_update; the slots recompute start, end and total
 * and choose between a scroll and a full repaint. Wheel, pinch and edge scrolling do not alter
 * these offsets themselves: they set the axis, and its signal brings the new values back. Mouse
 * presses are watched through an application-wide event filter, which starts and stops the timer
 * for automatic scrolling.
 */
#include "scrollzoom/ScrollZoomClientWidget.h"

#include "scrollzoom/ScrollZoomWidget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ScrollZoomClientWidget::ScrollZoomClientWidget(ScrollZoomWidget* x, ScrollZoomWidget* y, QWidget* parent,
                                               Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_x(x)
    , m_y(y)
    , m_xEnd(width())
    , m_xTotal(width())
    , m_yEnd(height())
    , m_yTotal(height())
    , m_timer(new QTimer(this))
{
    // The filter on the application also sees presses that go to child widgets or other widgets,
    // which this widget's own mouse handlers would miss.
    qApp->installEventFilter(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &ScrollZoomClientWidget::on_autoScrollTimer);
    if (x)
        connect(x, &ScrollZoomWidget::si_update, this, &ScrollZoomClientWidget::on_xScrZUpdate);
    if (y)
        connect(y, &ScrollZoomWidget::si_update, this, &ScrollZoomClientWidget::on_yScrZUpdate);
    setAutoFillBackground(true);
    grabGesture(Qt::PinchGesture);
}

ScrollZoomClientWidget::~ScrollZoomClientWidget()
{
    qApp->removeEventFilter(this);
}

QRect ScrollZoomClientWidget::clientRect() const
{
    // When the content is smaller than the client, the start is negative and its amount is the gap
    // before the content: with start -100, end 300 and total 200 the result begins at 100 and is
    // 200 wide.
    return QRect(std::max(0, -m_xStart), std::max(0, -m_yStart), std::min(m_xEnd - m_xStart, m_xTotal),
                 std::min(m_yEnd - m_yStart, m_yTotal));
}

QPoint ScrollZoomClientWidget::scrollPos() const
{
    return QPoint(m_xStart, m_yStart);
}

void ScrollZoomClientWidget::setAutoScrollParams(int margin, double speed)
{
    m_autoScrollMargin = margin;
    m_autoScrollSpeed = speed;
}

void ScrollZoomClientWidget::startAutoScroll()
{
    if (m_autoScrollForced)
        return;
    // The grab keeps mouse events coming here while the cursor is outside the widget.
    grabMouse();
    m_autoScrollForced = true;
    m_timer->start();
}

void ScrollZoomClientWidget::stopAutoScroll()
{
    if (!m_autoScrollForced)
        return;
    releaseMouse();
    m_autoScrollForced = false;
    // A drag with a button of the mask may still need the timer after the forced mode ends.
    if (!(m_buttons & m_autoScrollButtons))
        m_timer->stop();
}

bool ScrollZoomClientWidget::isAutoScrollRunning() const
{
    return m_timer->isActive();
}

// ---------------------------------------------------------------------------
// Reactions to the axes

void ScrollZoomClientWidget::computeX()
{
    if (m_x) {
        m_x->clientPixelValues(m_xStart, m_xEnd, m_xTotal);
    } else {
        m_xStart = 0;
        m_xEnd = m_xTotal = std::max(1, width());
    }
}

void ScrollZoomClientWidget::computeY()
{
    if (m_y) {
        m_y->clientPixelValues(m_yStart, m_yEnd, m_yTotal);
    } else {
        m_yStart = 0;
        m_yEnd = m_yTotal = std::max(1, height());
    }
}

void ScrollZoomClientWidget::on_xScrZUpdate()
{
    // The old values must be read before computeX overwrites them. If length and total are equal,
    // the scale is unchanged and moving the existing pixels suffices; otherwise the content is
    // redrawn.
    const int oldStart = m_xStart;
    const int oldLength = m_xEnd - m_xStart;
    const int oldTotal = m_xTotal;
    computeX();
    if (m_xTotal == oldTotal && m_xEnd - m_xStart == oldLength) {
        if (m_xStart != oldStart)
            doScrZUpdate(true, m_xStart - oldStart, 0);
    } else {
        doScrZUpdate(false);
    }
}

void ScrollZoomClientWidget::on_yScrZUpdate()
{
    const int oldStart = m_yStart;
    const int oldLength = m_yEnd - m_yStart;
    const int oldTotal = m_yTotal;
    computeY();
    if (m_yTotal == oldTotal && m_yEnd - m_yStart == oldLength) {
        if (m_yStart != oldStart)
            doScrZUpdate(true, 0, m_yStart - oldStart);
    } else {
        doScrZUpdate(false);
    }
}

void ScrollZoomClientWidget::doScrZUpdate(bool bScroll, int dx, int dy)
{
    if (!bScroll) {
        update();
        return;
    }
    // QWidget::scroll without a rectangle moves the child widgets too; with one it moves just the
    // painted pixels.
    if (m_scrollChildren)
        scroll(-dx, -dy);
    else
        scroll(-dx, -dy, rect());
}

void ScrollZoomClientWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // setClientPixels emits si_update, which runs the axis slot before the call returns. The x
    // axis keeps its start (anchor 0), the y axis its centre (anchor 2). The computations at the
    // end cover a missing axis and an axis that already had this size.
    if (m_x) {
        const int w = std::max(1, width());
        if (w != m_x->clientPixels())
            m_x->setClientPixels(w, 0);
    }
    if (m_y) {
        const int h = std::max(1, height());
        if (h != m_y->clientPixels())
            m_y->setClientPixels(h, 2);
    }
    computeX();
    computeY();
}

// ---------------------------------------------------------------------------
// Wheel and pinch

void ScrollZoomClientWidget::wheelEvent(QWheelEvent* e)
{
    // Ignored until an axis takes it, so that a parent can use the event otherwise.
    e->ignore();
    const QPoint angle = e->angleDelta();
    const QPoint pixel = e->pixelDelta();
    const double hx = angle.x() / 120.0;
    const double hy = angle.y() / 120.0;
    const double steps = std::abs(hy) > std::abs(hx) ? hy : hx;
    const int px = pixel.x();
    const int py = pixel.y();
    const int p = std::abs(py) > std::abs(px) ? py : px;

    if (e->modifiers() & Qt::ControlModifier) {
        if (zoomSteps(steps))
            e->accept();
        return;
    }

    const auto takesPart = [](const ScrollZoomWidget* a) {
        return a && a->wheelScrollFactor() > 0 && a->canScroll();
    };
    const bool useX = takesPart(m_x);
    const bool useY = takesPart(m_y);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    double xShift = 0.0;
    double yShift = 0.0;
    if (useX && useY) {
        // Pixel deltas win over notches and move the content one to one. For notches, Shift
        // exchanges the axes; with factor 0.1 and a visible range of 50, one notch shifts by 5
        // units.
        if (p != 0) {
            xShift = px / m_x->signedZoomF();
            yShift = py / m_y->signedZoomF();
        } else {
            xShift = (shift ? hy : hx) * m_x->wheelScrollFactor() * (m_x->x2() - m_x->x1());
            yShift = (shift ? hx : hy) * m_y->wheelScrollFactor() * (m_y->x2() - m_y->x1());
        }
    } else if (useX) {
        xShift = p != 0 ? p / m_x->signedZoomF() : steps * m_x->wheelScrollFactor() * (m_x->x2() - m_x->x1());
    } else if (useY) {
        yShift = p != 0 ? p / m_y->signedZoomF() : steps * m_y->wheelScrollFactor() * (m_y->x2() - m_y->x1());
    }
    if (xShift != 0) {
        m_x->setX1(m_x->x1() - xShift);
        m_x->recordInteraction();
        e->accept();
    }
    if (yShift != 0) {
        m_y->setX1(m_y->x1() - yShift);
        m_y->recordInteraction();
        e->accept();
    }
}

bool ScrollZoomClientWidget::zoomSteps(double steps)
{
    if (!m_x && !m_y)
        return false;
    double sum = 0.0;
    int count = 0;
    for (const ScrollZoomWidget* a : { m_x.data(), m_y.data() }) {
        if (a && a->wheelZoomBase() > 0) {
            sum += a->wheelZoomBase();
            ++count;
        }
    }
    // The bases are averaged so that both axes zoom alike: 1.2 and 1.4 give 1.3, and two steps
    // give 1.69. Each axis then limits the factor before either is changed, so one axis at its
    // limit holds back the other too.
    double factor = std::pow(sum / count, steps);
    if (m_x)
        factor = m_x->limitZoomFactor(factor);
    if (m_y)
        factor = m_y->limitZoomFactor(factor);
    for (ScrollZoomWidget* a : { m_x.data(), m_y.data() }) {
        if (a) {
            a->setZoomF(a->zoomF() * factor);
            a->recordInteraction();
        }
    }
    return true;
}

bool ScrollZoomClientWidget::zoomFactor(double factor)
{
    const bool zx = m_x && m_x->zoomable();
    const bool zy = m_y && m_y->zoomable();
    if (!zx && !zy)
        return false;
    // Axes that are not zoomable neither limit the factor nor change.
    if (zx)
        factor = m_x->limitZoomFactor(factor);
    if (zy)
        factor = m_y->limitZoomFactor(factor);
    if (zx) {
        m_x->setZoomF(m_x->zoomF() * factor);
        m_x->recordInteraction();
    }
    if (zy) {
        m_y->setZoomF(m_y->zoomF() * factor);
        m_y->recordInteraction();
    }
    return true;
}

bool ScrollZoomClientWidget::event(QEvent* e)
{
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            const double scale = pinch->scaleFactor();
            if (scale > 0 && zoomFactor(scale))
                ge->accept(pinch);
            else
                ge->ignore(pinch);
            return true;
        }
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------------------
// Automatic scrolling

void ScrollZoomClientWidget::updateTimer()
{
    if ((m_buttons & m_autoScrollButtons) || m_autoScrollForced) {
        if (!m_timer->isActive())
            m_timer->start();
    } else {
        m_timer->stop();
    }
}

bool ScrollZoomClientWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        // The test goes by position, not by receiver, so a press on a child counts as well.
        if (rect().contains(mapFromGlobal(me->globalPos())) && isVisible()) {
            m_buttons = int(me->buttons());
            m_modifiers = int(me->modifiers());
        }
        updateTimer();
    } else if (e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        // Drops released buttons but adds none: a button pressed elsewhere stays unknown here.
        m_buttons &= int(me->buttons());
        updateTimer();
    }
    return QWidget::eventFilter(watched, e);
}

void ScrollZoomClientWidget::on_autoScrollTimer()
{
    if (!m_timer->isActive())
        return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    bool moved = false;
    const auto scrollAxis = [this, &moved](ScrollZoomWidget* axis, int pos, int size) {
        // No scrolling in a view so small that the two margins would take two thirds or more of
        // it.
        if (!axis || 3 * m_autoScrollMargin >= size)
            return;
        int d = 0;
        if (pos < m_autoScrollMargin)
            d = pos - m_autoScrollMargin;
        else if (pos > size - m_autoScrollMargin - 1)
            d = pos + m_autoScrollMargin - size + 1;
        // The farther past the margin line, the faster: with margin 10, speed 0.5 and size 200,
        // position 4 gives d = -6 and -3 pixels per tick, position 195 gives d = 6 and 3 pixels.
        const int pixels = qRound(d * m_autoScrollSpeed);
        if (pixels == 0)
            return;
        const double before = axis->x1();
        axis->setX1(axis->x1() + pixels / axis->signedZoomF());
        // The axis may clamp the new start, so the value is compared instead of assuming a move.
        moved = moved || axis->x1() != before;
    };
    scrollAxis(m_x, p.x(), width());
    scrollAxis(m_y, p.y(), height());

    const int modifiers = int(QGuiApplication::queryKeyboardModifiers());
    // The content moved under a resting mouse, so a synthetic move lets a drag in progress follow
    // it. A changed modifier key triggers one as well.
    if (moved || modifiers != m_tickModifiers) {
        m_tickModifiers = modifiers;
        QWidget* target = m_mouseEventTarget ? m_mouseEventTarget.data() : this;
        const QPoint global = QCursor::pos();
        QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                         Qt::MouseButtons(m_buttons), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(target, &move);
    }
}

// ---------------------------------------------------------------------------

QPoint scrollPosOf(QObject* view)
{
    if (auto* client = qobject_cast<ScrollZoomClientWidget*>(view))
        return client->scrollPos();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) {
        const QScrollBar* h = area->horizontalScrollBar();
        const QScrollBar* v = area->verticalScrollBar();
        return QPoint(h->value() - h->minimum(), v->value() - v->minimum());
    }
    return QPoint(0, 0);
}
