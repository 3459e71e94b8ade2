#pragma once

#include "zoreduv_global.h"

#include <QGesture>
#include <QGestureRecognizer>
#include <QObject>
#include <QPointer>

#include <memory>

class FlickGestureListener;
class QMouseEvent;
class QTimer;

// The recogniser's gesture: the watched viewport, whether the button is held,
// the decision about the press and a copy of the press, replayed when the
// press turns out to be an ordinary click.
class ZOREDUV_EXPORT FlickGesture : public QGesture
{
    Q_OBJECT

public:
    explicit FlickGesture(QObject* watched, QObject* parent = nullptr);
    ~FlickGesture() override;

    QPointer<QObject> watched;
    bool active = false;
    // -1 declined, 0 undecided, 1 page drag, 2 ordinary click.
    int decision = -1;
    std::unique_ptr<QMouseEvent> press;
};

// Holds back presses of one mouse button on the viewport until it is known
// whether they start a page drag; a press that turns out to be a click is
// replayed to the viewport. It never triggers a gesture of its own: it only
// lets events pass or swallows them.
class ZOREDUV_EXPORT FlickGestureRecognizer : public QObject, public QGestureRecognizer
{
    Q_OBJECT

public:
    FlickGestureRecognizer(FlickGestureListener* listener, Qt::MouseButton button);

    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;

    Qt::MouseButton mouseButton() const { return m_button; }
    void setMouseButton(Qt::MouseButton button) { m_button = button; }
    bool isReplaying() const { return m_replaying; }
    // The listener goes away: nothing reaches it any more.
    void detach();

public slots:
    void on_timer();

private:
    void replayPress(FlickGesture* gesture);

    FlickGestureListener* m_listener;   // not owned
    Qt::MouseButton m_button;
    QPointer<FlickGesture> m_pending;
    QTimer* m_timer;
    bool m_replaying = false;
};
