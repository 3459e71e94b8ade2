/*
 * Runs an index loop on the calling thread or through QtConcurrent. The map items carry no index;
 * workers draw it from a shared atomic counter, so indices start in increasing order whichever
 * item a thread gets. The form with prot polls a second counter for progress and stops the loop
 * through a shared flag.
 */
#include "analysis/ParallelFor.h"

#include "backgrwork/CBackgrWorkProt.h"
#include "tools/Tools.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <vector>

namespace {
// Hands out the indices of one loop: each map item takes the next index,
// unless the loop was cancelled.
struct ParallelForState
{
    const std::function<void(int)>* body = nullptr;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::atomic<bool> cancelled{false};
};

struct ParallelForItem
{
    ParallelForState* state;
    void operator()(int&) const
    {
        // Tested before an index is drawn, so a body that is already running is not interrupted.
        if (state->cancelled.load())
            return;
        const int index = state->next.fetch_add(1);
        (*state->body)(index);
        state->finished.fetch_add(1);
    }
};
} // namespace

void parallelFor(int first, int last, const std::function<void(int)>& body, bool serial)
{
    if (last < first)
        return;
    if (serial) {
        for (int i = first; i <= last; ++i)
            body(i);
        return;
    }
    ParallelForState state;
    state.body = &body;
    state.next = first;
    // Placeholders only: one map item per index.
    std::vector<int> items(size_t(qint64(last) - first + 1), 0);
    // Blocks until the workers are done, which they need because state and items live on this
    // stack.
    QtConcurrent::blockingMap(items, ParallelForItem{&state});
}

bool parallelFor(int first, int last, const std::function<void(int)>& body, CBackgrWorkProt* prot)
{
    if (!prot) {
        parallelFor(first, last, body, false);
        return true;
    }
    if (last < first)
        return true;
    ParallelForState state;
    state.body = &body;
    state.next = first;
    std::vector<int> items(size_t(qint64(last) - first + 1), 0);
    const int count = int(items.size());
    QFuture<void> future = QtConcurrent::map(items, ParallelForItem{&state});
    while (!future.isFinished()) {
        QThread::msleep(20);
        const double fraction = getAreaF(0, count, state.finished.load());
        if (!prot->setProgress(fraction)) {
            // The flag stops items that still get started. The wait must come before returning,
            // since running items point to state and body in this frame.
            state.cancelled = true;
            future.cancel();
            future.waitForFinished();
            return false;
        }
    }
    future.waitForFinished();
    return true;
}
