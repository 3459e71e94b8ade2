/*
 * Lets the listener decide whether a press of the chosen button is held back, then settles it as a
 * page drag or an ordinary click. recognize() tells the listener about press, moves and release,
 * stores a copy of the press and starts a one-shot timer. Either on_timer() or a release before
 * the timeout makes the final decision. For a click, replayPress() sends the copy through normal
 * event delivery, which leads back into recognize(); m_replaying makes that inner call ignore it.
 */
#include "view/FlickGestureRecognizer.h"

#include "view/FlickGestureListener.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScroller>
#include <QTimer>
#include <QWidget>

#include <cmath>

FlickGesture::FlickGesture(QObject* watched, QObject* parent)
    : QGesture(parent)
    , watched(watched)
{
}

FlickGesture::~FlickGesture() = default;

FlickGestureRecognizer::FlickGestureRecognizer(FlickGestureListener* listener, Qt::MouseButton button)
    : m_listener(listener)
    , m_button(button)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FlickGestureRecognizer::on_timer);
}

void FlickGestureRecognizer::detach()
{
    // Without a listener recognize() and on_timer() return early; stopping the timer also drops a
    // press still waiting for its decision.
    m_listener = nullptr;
    m_timer->stop();
    m_pending = nullptr;
}

QGesture* FlickGestureRecognizer::create(QObject* target)
{
    return new FlickGesture(target);
}

void FlickGestureRecognizer::replayPress(FlickGesture* gesture)
{
    if (!gesture->press || !gesture->watched)
        return;
    // The widget may have been destroyed since the press; watched is a QPointer and is then null,
    // so nothing is sent.
    QMouseEvent copy(gesture->press->type(), gesture->press->localPos(), gesture->press->windowPos(),
                     gesture->press->screenPos(), gesture->press->button(), gesture->press->buttons(),
                     gesture->press->modifiers());
    // sendEvent() delivers before it returns, so the flag covers exactly the replayed press.
    m_replaying = true;
    QCoreApplication::sendEvent(gesture->watched, &copy);
    m_replaying = false;
}

QGestureRecognizer::Result FlickGestureRecognizer::recognize(QGesture* state, QObject* watched, QEvent* event)
{
    if (m_replaying || !m_listener)
        return Ignore;
    FlickGesture* gesture = static_cast<FlickGesture*>(state);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != m_button || gesture->active)
            return Ignore;
        m_listener->pressed(mouse->pos());
        gesture->active = true;
        gesture->watched = watched;
        // A declined press (-1) goes straight to the widget, while an undecided one (0) is
        // swallowed until the timer or the release settles it.
        gesture->decision = m_listener->acceptsPress() ? 0 : -1;
        // Qt's event is only valid during its delivery, so a later replay needs its own copy.
        gesture->press.reset(new QMouseEvent(mouse->type(), mouse->localPos(), mouse->windowPos(),
                                             mouse->screenPos(), mouse->button(), mouse->buttons(),
                                             mouse->modifiers()));
        if (gesture->decision == 0) {
            m_pending = gesture;
            // Seconds become whole milliseconds, at least one: 0.25 gives 250, and 0 gives 1, so
            // the decision still comes from the timer.
            const int ms = qMax(1, int(std::lround(m_listener->pressDelay() * 1000.0)));
            m_timer->start(ms);
            return ConsumeEventHint;
        }
        return Ignore;
    }
    case QEvent::MouseMove: {
        if (!gesture->active)
            return Ignore;
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        // The listener hears of moves after the decision too, but with pressing false.
        m_listener->moved(gesture->decision == 0, mouse->pos());
        return (gesture->decision == 0 || gesture->decision == 1) ? ConsumeEventHint : Ignore;
    }
    case QEvent::MouseButtonRelease: {
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != m_button || !gesture->active)
            return Ignore;
        m_listener->released(mouse->pos());
        gesture->active = false;
        // While the scroller drags or scrolls, the release is swallowed whatever the decision was.
        if (QWidget* widget = qobject_cast<QWidget*>(watched)) {
            if (QScroller::hasScroller(widget)) {
                const QScroller::State s = QScroller::scroller(widget)->state();
                if (s == QScroller::Dragging || s == QScroller::Scrolling)
                    return ConsumeEventHint;
            }
        }
        // The widget has already had this press, directly or replayed, so it must get the release
        // as well.
        if (gesture->decision == -1 || gesture->decision == 2)
            return Ignore;
        if (gesture->decision == 1)
            return ConsumeEventHint;
        // Released before the press delay ran out.
        if (m_listener->isBusy())
            return ConsumeEventHint;
        // The press is replayed before Ignore lets the release through, so the widget sees them in
        // their natural order.
        gesture->decision = 2;
        replayPress(gesture);
        return Ignore;
    }
    default:
        return Ignore;
    }
}

void FlickGestureRecognizer::on_timer()
{
    // The QPointer is null if the gesture was deleted meanwhile; a release before the timeout
    // shows as active being false.
    FlickGesture* gesture = m_pending;
    m_pending = nullptr;
    if (!m_listener || !gesture || !gesture->active || gesture->decision != 0)
        return;
    gesture->decision = m_listener->isBusy() ? 1 : 2;
    if (gesture->decision == 2)
        replayPress(gesture);
}
