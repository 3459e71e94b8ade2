/*
 * Checks how reported changes, each a range with flags and an undo/redo mark, are merged and
 * handed on as one delivery once no report has come for 0.02 s. The fixture replaces the
 * collector's clock with a number the tests advance by hand, and they call on_timer() themselves,
 * so the waiting times do not depend on the machine. A test collects, moves the clock, and then
 * either ticks or flushes; the handler records what arrives. The last test uses the real clock and
 * timer instead.
 */
#include "scoredoc/FinishDocChangeCollector.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FinishDocChangeDelivery
{
    int first;
    int last;
    int flags;
    bool undoRedo;
    bool operator==(const FinishDocChangeDelivery& o) const
    {
        return first == o.first && last == o.last && flags == o.flags && undoRedo == o.undoRedo;
    }
};

class FinishDocChangeCollectorTest : public ::testing::Test
{
protected:
    FinishDocChangeCollectorTest()
        : collector(nullptr, [this](int f, int l, int fl, bool u) { delivered.push_back({ f, l, fl, u }); })
    {
        collector.setClock([this] { return now; });
    }

    // The clock in seconds and the record of deliveries are declared before the collector. They
    // therefore exist before it and outlive it, as its two callbacks use them.
    double now = 100.0;
    std::vector<FinishDocChangeDelivery> delivered;
    FinishDocChangeCollector collector;
};

} // namespace

TEST_F(FinishDocChangeCollectorTest, StartsIdle)
{
    EXPECT_FALSE(collector.isPending());
    EXPECT_FALSE(collector.timer().isActive());
    // The timer repeats every 5 ms and only polls; the delay of 0.02 s decides when a delivery is
    // due.
    EXPECT_EQ(collector.timer().interval(), 5);
    EXPECT_FALSE(collector.timer().isSingleShot());
    EXPECT_DOUBLE_EQ(collector.delay(), 0.02);
    // With nothing pending, neither a flush nor a stray tick may call the handler.
    collector.flush();
    collector.on_timer();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(FinishDocChangeCollectorTest, MergesABurstIntoOneDelivery)
{
    collector.collect(2, 4, 2, false);
    EXPECT_TRUE(collector.isPending());
    EXPECT_TRUE(collector.timer().isActive());
    now += 0.01;
    collector.collect(7, 9, 4, false);
    now += 0.019;
    collector.on_timer();                 // 0.019 s after the last collect: still waiting
    EXPECT_TRUE(delivered.empty());
    now += 0.001;
    collector.on_timer();
    ASSERT_EQ(delivered.size(), 1u);
    // The result spans from the lowest first to the highest last, 2 to 9, so 5 and 6 are included
    // although neither report named them. The flags 2 and 4 together give 6.
    EXPECT_EQ(delivered.front(), (FinishDocChangeDelivery { 2, 9, 6, false }));
    EXPECT_FALSE(collector.isPending());
    EXPECT_FALSE(collector.timer().isActive());
    collector.on_timer();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(FinishDocChangeCollectorTest, RangesAndMarks)
{
    // A range is empty when first is greater than last, as in 9 to 1.
    struct Collect { int first, last, flags; bool undoRedo; };
    struct Case { std::vector<Collect> collects; FinishDocChangeDelivery result; };
    const Case cases[] = {
        // An empty range during a batch changes only flags and the mark.
        { { { 3, 5, 0, false }, { 9, 1, 4, true } }, { 3, 5, 4, true } },
        // An empty pending range is replaced by the first non-empty one.
        { { { 6, 2, 2, false }, { 4, 8, 0, false } }, { 4, 8, 2, false } },
        // An empty first range stays as it was when nothing else comes.
        { { { 6, 2, 2, false } }, { 6, 2, 2, false } },
        // Undo/redo never goes back to false within a batch.
        { { { 5, 5, 0, true }, { 1, 2, 0, false }, { 8, 8, 2, false } }, { 1, 8, 2, true } },
    };
    // One collector serves all cases, so a delivery must also clear the batch: the undo/redo mark
    // of the first case would otherwise show up in the second.
    for (const Case& c : cases) {
        delivered.clear();
        for (const Collect& k : c.collects)
            collector.collect(k.first, k.last, k.flags, k.undoRedo);
        collector.flush();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered.front(), c.result) << c.result.first << " " << c.result.last;
    }
}

TEST_F(FinishDocChangeCollectorTest, SteadyStreamWaitsForQuietAndFlushDeliversAtOnce)
{
    // Each report restarts the wait. The ticks come 0.005 s and 0.01 s after it, so the 0.02 s are
    // never reached, although the whole stream lasts 0.1 s.
    for (int i = 0; i < 10; ++i) {
        collector.collect(i, i, 0, false);
        now += 0.005;
        collector.on_timer();
        now += 0.005;
        collector.on_timer();
    }
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(collector.timer().isActive());
    now += 0.01;                          // 0.02 s after the last collect
    collector.on_timer();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered.front(), (FinishDocChangeDelivery { 0, 9, 0, false }));

    // The clock stands still between these two calls, so the second delivery comes from the flush
    // alone.
    collector.collect(1, 1, 2, false);
    collector.flush();
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_FALSE(collector.timer().isActive());
    EXPECT_FALSE(collector.isPending());
}

TEST(FinishDocChangeCollector, TimerDeliversThroughTheEventLoop)
{
    int deliveries = 0;
    FinishDocChangeCollector collector(nullptr, [&deliveries](int, int, int, bool) { ++deliveries; });
    collector.collect(0, 1, 0, false);
    // The limit of five seconds ends the loop if the timer never delivers, so the test fails
    // instead of hanging.
    QElapsedTimer guard;
    guard.start();
    while (deliveries == 0 && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(collector.timer().isActive());
}
