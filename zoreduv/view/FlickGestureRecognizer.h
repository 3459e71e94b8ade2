#pragma once

#include "zoreduv_global.h"

#include <QGesture>
#include <QGestureRecognizer>
#include <QObject>
#include <QHash>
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

// Holds back presses of one mouse button on a viewport until it is known
// whether they start a page drag; a press that turns out to be a click is
// replayed to the viewport. It never triggers a gesture of its own: it only
// lets events pass or swallows them. One recogniser, registered with Qt
// once, serves every viewport that attached a listener.
class ZOREDUV_EXPORT FlickGestureRecognizer : public QObject, public QGestureRecognizer
{
    Q_OBJECT

public:
    FlickGestureRecognizer();

    // The recogniser of the application (registered on first use) and its gesture type.
    static FlickGestureRecognizer* instance();
    static Qt::GestureType gestureType();

    // The viewport's presses of the button reach the listener until it detaches.
    void attach(QObject* viewport, FlickGestureListener* listener, Qt::MouseButton button);
    void detach(QObject* viewport);
    Qt::MouseButton mouseButton(QObject* viewport) const;
    void setMouseButton(QObject* viewport, Qt::MouseButton button);

    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;

    bool isReplaying() const { return m_replaying; }

public slots:
    void on_timer();

private:
    void replayPress(FlickGesture* gesture);

    struct Client {
        FlickGestureListener* listener;   // not owned
        Qt::MouseButton button;
    };
    QHash<QObject*, Client> m_clients;
    QPointer<FlickGesture> m_pending;
    QTimer* m_timer;
    bool m_replaying = false;
};
