#include "utility/ClockDelay.h"

#include "utility/TimeFunctions.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

ClockDelay::ClockDelay(int intervalMs, QObject* parent)
    : QObject(parent)
    , m_wake(new QTimer(this))
    , m_intervalMs(std::max(0, intervalMs))
{
    m_wake->setSingleShot(true);
    m_wake->setTimerType(Qt::PreciseTimer);
    connect(m_wake, &QTimer::timeout, this, &ClockDelay::check);
}

void ClockDelay::setInterval(int ms)
{
    m_intervalMs = std::max(0, ms);
}

void ClockDelay::start()
{
    m_due = elapsedSecs() + m_intervalMs / 1000.0;
    m_active = true;
    wakeIn(m_intervalMs / 1000.0);
}

void ClockDelay::start(int ms)
{
    setInterval(ms);
    start();
}

void ClockDelay::stop()
{
    m_active = false;
    m_wake->stop();
}

double ClockDelay::remainingSecs() const
{
    if (!m_active)
        return -1.0;
    return std::max(0.0, m_due - elapsedSecs());
}

bool ClockDelay::check()
{
    if (!m_active)
        return false;
    // Due within a microsecond: the sums of seconds in doubles may miss the
    // due time by a rounding step.
    const double left = m_due - elapsedSecs();
    if (left > 1e-6) {
        wakeIn(left);
        return false;
    }
    stop();
    emit si_timeout();
    return true;
}

void ClockDelay::wakeIn(double secs)
{
    // Whole milliseconds rounded up, at least one, so that a timer which
    // keeps its promise finds the delay due.
    m_wake->start(std::max(1, int(std::ceil(secs * 1000.0))));
}

} // namespace VezEdaviv
