#pragma once

#include <QObject>

class QTimer;

namespace VezEdaviv {

// A single-shot delay measured on the program's clock (elapsedSecs), for
// debounces such as "rebuild after 500 ms of quiet". A wall-clock timer only
// wakes it: when the timer comes early the delay sleeps on for the rest, so
// si_timeout never comes before the interval has passed on the clock.
// Where tests replace the clock (setClockSource), they move it and call
// check() instead of waiting.
class ClockDelay : public QObject
{
    Q_OBJECT
public:
    explicit ClockDelay(int intervalMs, QObject* parent = nullptr);

    int interval() const { return m_intervalMs; }
    void setInterval(int ms);
    // (Re)starts the delay from now; a running delay begins anew.
    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }
    // The seconds left on the clock; 0 when due, -1 when not active.
    double remainingSecs() const;

public slots:
    // Emits si_timeout (once) when the delay is active and its interval has
    // passed on the clock; otherwise sleeps on for the rest. True when it
    // fired.
    bool check();

signals:
    void si_timeout();

private:
    void wakeIn(double secs);

    QTimer* m_wake;
    int m_intervalMs;
    double m_due = 0.0;
    bool m_active = false;
};

} // namespace VezEdaviv
