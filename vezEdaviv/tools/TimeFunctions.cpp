/*
 * Reads seconds from a timer or from a replacement source, and waits on that clock while events
 * are processed.
 */
#include "tools/TimeFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <algorithm>

namespace {

struct TimeFunctionsClock
{
    TimeFunctionsClock() { timer.start(); }
    QMutex mutex;
    QElapsedTimer timer;
    VezEdaviv::ClockSource source = nullptr;
};

// Started during static initialisation.
TimeFunctionsClock timeFunctionsClock;

} // namespace

namespace VezEdaviv {

double elapsedSecs()
{
    QMutexLocker lock(&timeFunctionsClock.mutex);
    // The source runs with the mutex held, so it must not call elapsedSecs or setClockSource: the
    // mutex is not recursive.
    if (timeFunctionsClock.source)
        return timeFunctionsClock.source();
    return timeFunctionsClock.timer.elapsed() / 1000.0;
}

void setClockSource(ClockSource source)
{
    QMutexLocker lock(&timeFunctionsClock.mutex);
    timeFunctionsClock.source = source;
}

void waitSecs(double seconds, QEventLoop::ProcessEventsFlags flags)
{
    // A negative wait counts as 0, and the loop is then skipped.
    const double end = elapsedSecs() + std::max(seconds, 0.0);
    while (end > elapsedSecs()) {
        QThread::msleep(10);
        QCoreApplication::processEvents(flags);
    }
}

} // namespace VezEdaviv
