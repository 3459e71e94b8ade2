#include "utility/TimeFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <time.h>

namespace {

struct TimeFunctionsClock
{
    TimeFunctionsClock()
    {
        timer.start();
        startMs = timer.msecsSinceReference();
        // QElapsedTimer counts on the monotonic clock; its coarse reading
        // lags by at most a clock tick.
#if defined(CLOCK_MONOTONIC_COARSE)
        timespec probe;
        coarse = timer.clockType() == QElapsedTimer::MonotonicClock
                 && clock_gettime(CLOCK_MONOTONIC_COARSE, &probe) == 0;
#endif
    }
    QMutex mutex;
    QElapsedTimer timer;
    qint64 startMs = 0;
    bool coarse = false;
    // Written under the mutex; the coarse reading loads it without.
    std::atomic<VezEdaviv::ClockSource> source{nullptr};
};

// Started during static initialisation.
TimeFunctionsClock timeFunctionsClock;

} // namespace

namespace VezEdaviv {

double elapsedSecs()
{
    QMutexLocker lock(&timeFunctionsClock.mutex);
    if (const VezEdaviv::ClockSource source = timeFunctionsClock.source.load())
        return source();
    return timeFunctionsClock.timer.elapsed() / 1000.0;
}

double elapsedSecsCoarse()
{
    if (const VezEdaviv::ClockSource source = timeFunctionsClock.source.load(std::memory_order_acquire))
        return source();
#if defined(CLOCK_MONOTONIC_COARSE)
    timespec now;
    if (timeFunctionsClock.coarse && clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
        const qint64 ms = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        return std::max<qint64>(0, ms - timeFunctionsClock.startMs) / 1000.0;
    }
#endif
    return elapsedSecs();
}

void setClockSource(ClockSource source)
{
    QMutexLocker lock(&timeFunctionsClock.mutex);
    timeFunctionsClock.source.store(source, std::memory_order_release);
}

void waitSecs(double seconds, QEventLoop::ProcessEventsFlags flags)
{
    if (!(seconds > 0.0))
        return;
    // At least one pass, even when the thread was held up past the end time
    // before it looked at the clock again. The time waited is measured as a
    // difference of two readings, as a caller measures it: an end time summed
    // in floating point can round below the reading that reaches it.
    const double start = elapsedSecs();
    do {
        QThread::msleep(10);
        QCoreApplication::processEvents(flags);
    } while (elapsedSecs() - start < seconds);
}

} // namespace VezEdaviv
