#pragma once

#include "backgrwork/CBackgrWorkProt.h"

#include <QMutex>

// Progress protocol of a computation on a worker thread: progress leaves as a
// (throttled) signal, the cancel request comes in through a flag.
class CBackgrWorkProtWorker : public CBackgrWorkProt
{
    Q_OBJECT
public:
    CBackgrWorkProtWorker() = default;

    bool progress(double x) override;

    void cancel();
    bool wasCanceled() const;

signals:
    void si_progressChanged(double dProgress);

private:
    mutable QRecursiveMutex m_mutex;
    bool m_canceled = false;
    double m_lastValue = -1.0;
    double m_lastTime = 0.0;
    bool m_signalled = false;
};
