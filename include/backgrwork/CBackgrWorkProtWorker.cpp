/*
 * Turns progress reports into throttled signals and returns whether cancel was called, possibly
 * from another thread, hence the mutex around the flag.
 */
#include "backgrwork/CBackgrWorkProtWorker.h"

#include "tools/Tools.h"

#include <QMutexLocker>

namespace {
constexpr double kWorkerSignalInterval = 0.05; // seconds between two signals
}

bool CBackgrWorkProtWorker::progress(double x)
{
    // Only emitted values are remembered, so a value held back by the throttle can still go out
    // when reported again later.
    if (x != m_lastValue) {
        const double now = getTime();
        // The first value always gets through, also right after program start.
        if (!m_signalled || x == 0.0 || x == 1.0 || now > m_lastTime + kWorkerSignalInterval) {
            m_signalled = true;
            emit si_progressChanged(x);
            m_lastValue = x;
            m_lastTime = now;
        }
    }
    return !wasCanceled();
}

void CBackgrWorkProtWorker::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_canceled = true;
}

bool CBackgrWorkProtWorker::wasCanceled() const
{
    QMutexLocker lock(&m_mutex);
    return m_canceled;
}
