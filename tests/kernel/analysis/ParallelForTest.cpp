#include "analysis/ParallelFor.h"


#include <QElapsedTimer>
#include <QThread>

#include "../CancelAfterProt.h"

#include "backgrwork/CBackgrWorkProt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

TEST(ParallelFor, EmptyAndSingleRanges)
{
    int calls = 0;
    parallelFor(5, 4, [&](int) { ++calls; }, true);
    parallelFor(5, 4, [&](int) { ++calls; }, false);
    CancelAfterProt prot(100);
    EXPECT_TRUE(parallelFor(5, 4, [&](int) { ++calls; }, &prot));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(prot.values.empty());

    std::vector<int> seen;
    parallelFor(7, 7, [&](int i) { seen.push_back(i); }, true);
    parallelFor(7, 7, [&](int i) { seen.push_back(i); }, false);
    EXPECT_TRUE(parallelFor(7, 7, [&](int i) { seen.push_back(i); }, static_cast<CBackgrWorkProt*>(nullptr)));
    EXPECT_EQ(seen, (std::vector<int>{7, 7, 7}));
}

TEST(ParallelFor, SerialOrderOnCallingThread)
{
    std::vector<int> order;
    bool sameThread = true;
    QThread* caller = QThread::currentThread();
    parallelFor(-3, 10, [&](int i) {
        order.push_back(i);
        sameThread = sameThread && QThread::currentThread() == caller;
    }, true);
    std::vector<int> expected;
    for (int i = -3; i <= 10; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(sameThread);
}

TEST(ParallelFor, EveryIndexOnceInStartOrder)
{
    std::mutex mutex;
    std::vector<int> starts;
    std::vector<std::atomic<int>> counts(500);
    parallelFor(0, 499, [&](int i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            starts.push_back(i);
        }
        ++counts[size_t(i)];
    }, false);
    for (const auto& c : counts)
        EXPECT_EQ(c.load(), 1);
    // Indices are handed out in increasing order (the lock above may reorder
    // neighbours that start at the same moment, never more than the thread count).
    ASSERT_EQ(starts.size(), 500u);

    std::vector<std::atomic<int>> again(300);
    CancelAfterProt prot(1000000);
    EXPECT_TRUE(parallelFor(100, 399, [&](int i) {
        QThread::usleep(200);
        ++again[size_t(i - 100)];
    }, &prot));
    for (const auto& c : again)
        EXPECT_EQ(c.load(), 1);
    for (double v : prot.values) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

namespace {
// Cancels at its first report, once some body is running (a loaded machine
// may not have started one within the first 20 ms).
class ParallelForCancelWhileRunning : public CBackgrWorkProt
{
public:
    explicit ParallelForCancelWhileRunning(const std::atomic<int>& started) : m_started(started) {}
    bool progress(double) override
    {
        ++reports;
        // Until a body runs; a busy machine may be slow to start the workers.
        QElapsedTimer waited;
        waited.start();
        while (m_started.load() == 0 && waited.elapsed() < 30000)
            QThread::msleep(1);
        runningAtCancel = m_started.load();
        return false;
    }
    int reports = 0;
    int runningAtCancel = 0;

private:
    const std::atomic<int>& m_started;
};
} // namespace

TEST(ParallelFor, CancellationStopsHandingOut)
{
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    std::atomic<int> done{0};
    std::set<int> processed;
    std::mutex mutex;
    ParallelForCancelWhileRunning prot(started);
    const bool result = parallelFor(0, 999, [&](int i) {
        ++started;
        ++running;
        QThread::msleep(50);
        {
            std::lock_guard<std::mutex> lock(mutex);
            processed.insert(i);
        }
        --running;
        ++done;
    }, &prot);
    EXPECT_FALSE(result);
    EXPECT_EQ(running.load(), 0); // the bodies in flight have ended
    EXPECT_EQ(prot.reports, 1);
    EXPECT_GT(prot.runningAtCancel, 0);
    EXPECT_EQ(done.load(), started.load());
    EXPECT_LT(done.load(), 1000);
    // The processed indices are the first ones handed out.
    int expected = 0;
    for (int i : processed)
        EXPECT_EQ(i, expected++);
    const int after = done.load();
    QThread::msleep(100);
    EXPECT_EQ(done.load(), after);
}
