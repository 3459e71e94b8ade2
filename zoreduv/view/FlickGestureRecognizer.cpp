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

namespace {

// Qt owns the registered recogniser; it goes with the application.
QPointer<FlickGestureRecognizer> g_flickRecognizer;
Qt::GestureType g_flickGestureType = Qt::CustomGesture;

} // namespace

FlickGestureRecognizer::FlickGestureRecognizer()
    : m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FlickGestureRecognizer::on_timer);
}

FlickGestureRecognizer* FlickGestureRecognizer::instance()
{
    if (!g_flickRecognizer) {
        FlickGestureRecognizer* recognizer = new FlickGestureRecognizer;
        g_flickGestureType = QGestureRecognizer::registerRecognizer(recognizer);
        g_flickRecognizer = recognizer;
    }
    return g_flickRecognizer;
}

Qt::GestureType FlickGestureRecognizer::gestureType()
{
    instance();
    return g_flickGestureType;
}

void FlickGestureRecognizer::attach(QObject* viewport, FlickGestureListener* listener, Qt::MouseButton button)
{
    m_clients.insert(viewport, Client{listener, button});
}

void FlickGestureRecognizer::detach(QObject* viewport)
{
    m_clients.remove(viewport);
    if (m_pending && m_pending->watched == viewport) {
        m_timer->stop();
        m_pending = nullptr;
    }
}

Qt::MouseButton FlickGestureRecognizer::mouseButton(QObject* viewport) const
{
    return m_clients.value(viewport, Client{nullptr, Qt::LeftButton}).button;
}

void FlickGestureRecognizer::setMouseButton(QObject* viewport, Qt::MouseButton button)
{
    auto it = m_clients.find(viewport);
    if (it != m_clients.end())
        it->button = button;
}

QGesture* FlickGestureRecognizer::create(QObject* target)
{
    return new FlickGesture(target);
}

void FlickGestureRecognizer::replayPress(FlickGesture* gesture)
{
    if (!gesture->press || !gesture->watched)
        return;
    QMouseEvent copy(gesture->press->type(), gesture->press->localPos(), gesture->press->windowPos(),
                     gesture->press->screenPos(), gesture->press->button(), gesture->press->buttons(),
                     gesture->press->modifiers());
    m_replaying = true;
    QCoreApplication::sendEvent(gesture->watched, &copy);
    m_replaying = false;
}

QGestureRecognizer::Result FlickGestureRecognizer::recognize(QGesture* state, QObject* watched, QEvent* event)
{
    if (m_replaying || !m_clients.contains(watched))
        return Ignore;
    const Client client = m_clients.value(watched);
    FlickGestureListener* listener = client.listener;
    const Qt::MouseButton button = client.button;
    FlickGesture* gesture = static_cast<FlickGesture*>(state);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != button || gesture->active)
            return Ignore;
        listener->pressed(mouse->pos());
        gesture->active = true;
        gesture->watched = watched;
        gesture->decision = listener->acceptsPress() ? 0 : -1;
        gesture->press.reset(new QMouseEvent(mouse->type(), mouse->localPos(), mouse->windowPos(),
                                             mouse->screenPos(), mouse->button(), mouse->buttons(),
                                             mouse->modifiers()));
        if (gesture->decision == 0) {
            m_pending = gesture;
            const int ms = qMax(1, int(std::lround(listener->pressDelay() * 1000.0)));
            m_timer->start(ms);
            return ConsumeEventHint;
        }
        return Ignore;
    }
    case QEvent::MouseMove: {
        if (!gesture->active)
            return Ignore;
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        listener->moved(gesture->decision == 0, mouse->pos());
        return (gesture->decision == 0 || gesture->decision == 1) ? ConsumeEventHint : Ignore;
    }
    case QEvent::MouseButtonRelease: {
        QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != button || !gesture->active)
            return Ignore;
        listener->released(mouse->pos());
        gesture->active = false;
        if (QWidget* widget = qobject_cast<QWidget*>(watched)) {
            if (QScroller::hasScroller(widget)) {
                const QScroller::State s = QScroller::scroller(widget)->state();
                if (s == QScroller::Dragging || s == QScroller::Scrolling)
                    return ConsumeEventHint;
            }
        }
        if (gesture->decision == -1 || gesture->decision == 2)
            return Ignore;
        if (gesture->decision == 1)
            return ConsumeEventHint;
        // Released before the press delay ran out.
        if (listener->isBusy())
            return ConsumeEventHint;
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
    FlickGesture* gesture = m_pending;
    m_pending = nullptr;
    if (!gesture || !m_clients.contains(gesture->watched))
        return;
    FlickGestureListener* listener = m_clients.value(gesture->watched).listener;
    if (!gesture || !gesture->active || gesture->decision != 0)
        return;
    gesture->decision = listener->isBusy() ? 1 : 2;
    if (gesture->decision == 2)
        replayPress(gesture);
}
