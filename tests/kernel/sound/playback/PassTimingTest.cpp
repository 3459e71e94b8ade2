// The rule by which the playback tests tell the machine's delay of the note
// player's passes from the player's own work (PassTiming.h), on pass records
// written out by hand: only late wakes and the time the thread waited in the
// run queue are the machine's; the rest of a pass's work on the wall clock is
// the player's, whether it ran or waited for a lock, pre-empted or not.

#include "sound/CAsyncSoundSamplePlayer.h"

#include "PassTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pass = CAsyncSoundSamplePlayer::PassRecord;

Pass passRecord(double at, double wakeMs, double wallMs, double cpuMs, double runQueueMs, int preemptions)
{
    Pass p;
    p.at = at;
    p.wakeDelay = wakeMs / 1000;
    p.workWall = wallMs / 1000;
    p.workCpu = cpuMs / 1000;
    p.runQueueWait = runQueueMs < 0 ? -1.0 : runQueueMs / 1000;
    p.preemptions = preemptions;
    return p;
}

} // namespace

TEST(PassTimingRule, OnlyLateWakesAndTheRunQueueAreTheMachines)
{
    struct Case
    {
        const char* what;
        double wakeMs, wallMs, cpuMs, runQueueMs;
        int preemptions;
        double machineMs, ownMs;
        bool overrun, tooLate;
    };
    const Case cases[] = {
        { "own work", 0.4, 22.0, 22.0, 0.0, 0, 0.4, 22.0, true, false },
        // One busy pass alone is not an overrun (the player's regular
        // overruns are judged by their count).
        { "a busy pass", 0.4, 12.0, 12.0, 0.0, 0, 0.4, 12.0, false, false },
        { "a short pass", 0.4, 0.3, 0.3, 0.0, 0, 0.4, 0.3, false, false },
        { "a lock wait", 0.2, 25.0, 0.2, 0.0, 0, 0.2, 25.0, true, false },
        // Pre-empted, and its own wait for a lock besides: the lock is the
        // player's all the same, not the machine's for the pre-emption.
        { "a lock wait in a pre-empted pass", 0.3, 35.0, 2.0, 8.0, 3, 8.3, 27.0, true, false },
        { "pre-emption", 0.3, 22.0, 2.0, 20.0, 2, 20.3, 2.0, false, false },
        { "pre-emption beyond the limit", 0.3, 40.0, 2.0, 38.0, 4, 38.3, 2.0, false, true },
        // Work of its own past the pass's time, pre-empted besides: the
        // run-queue wait is the machine's, the work still overruns.
        { "long own work and pre-emption", 0.3, 40.0, 22.0, 18.0, 3, 18.3, 22.0, true, false },
        { "a late wake", 35.0, 0.3, 0.3, 0.0, 0, 35.0, 0.3, false, true },
        { "a late wake and pre-emption", 12.0, 25.0, 3.0, 21.0, 2, 33.0, 4.0, false, true },
        // Without the system's run-queue wait, nothing of the work is
        // excused.
        { "no run-queue wait told", 0.3, 22.0, 1.0, -1.0, 2, 0.3, 22.0, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pass pass = passRecord(1.0, c.wakeMs, c.wallMs, c.cpuMs, c.runQueueMs, c.preemptions);
        EXPECT_NEAR(testsupport::passMachineDelay(pass) * 1000, c.machineMs, 1e-9);
        EXPECT_NEAR(testsupport::passOwnWork(pass) * 1000, c.ownMs, 1e-9);
        const testsupport::PassTiming timing = testsupport::passTiming(std::vector<Pass>{ pass });
        EXPECT_EQ(timing.ownOverrun(), c.overrun);
        EXPECT_EQ(timing.machineTooLate(), c.tooLate);
        EXPECT_EQ(timing.preempted, c.preemptions > 0 ? 1 : 0);
    }
}

// A play's timing is its worst pass either way, of the passes that woke
// within the play: a pass before or after it counts for nothing.
TEST(PassTimingRule, APlaysTimingIsItsWorstPassOfEachKind)
{
    const std::vector<Pass> log = {
        passRecord(0.98, 50.0, 40.0, 40.0, 0.0, 0),   // before the play
        passRecord(1.00, 0.5, 6.0, 1.0, 5.0, 1),
        passRecord(1.01, 3.0, 7.0, 7.0, 0.0, 0),
        passRecord(1.02, 0.2, 0.4, 0.4, 0.0, 0),
        passRecord(1.05, 60.0, 30.0, 30.0, 0.0, 0),   // after it
    };
    const testsupport::PassTiming t = testsupport::passTiming(log, 0.995, 1.03);
    EXPECT_EQ(t.passes, 3);
    EXPECT_NEAR(t.machine, 0.0055, 1e-12) << "the first pass's late wake and run-queue wait";
    EXPECT_NEAR(t.own, 0.007, 1e-12);
    EXPECT_DOUBLE_EQ(t.ownAt, 1.01);
    EXPECT_EQ(t.preempted, 1);
    EXPECT_EQ(t.busy, 1) << "the passes over 4 ms of own work";
    EXPECT_FALSE(t.ownOverrun());
    EXPECT_FALSE(t.machineTooLate());
}

// A player whose passes are busy again and again overruns, though no pass
// alone is long: the count of passes over 4 ms of own work decides, of the
// play's passes only.
TEST(PassTimingRule, APlayerBusyInManyPassesOverruns)
{
    const struct
    {
        const char* what;
        int busyPasses;
        double busyMs;
        bool overrun;
    } cases[] = {
        { "no busy pass", 0, 0.0, false },
        { "two busy passes of 10 ms", 2, 10.0, false },
        { "as many busy passes as allowed", testsupport::kPassBusyLimit, 8.0, false },
        { "one busy pass more", testsupport::kPassBusyLimit + 1, 4.5, true },
        { "a slow player's 8 ms in every pass with notes", 75, 8.0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Pass> log;
        log.push_back(passRecord(0.5, 0.2, 30.0, 30.0, 0.0, 0));   // before the play: not counted
        for (int i = 0; i < 300; ++i) {
            const bool busy = i % 3 == 0 && i / 3 < c.busyPasses;
            log.push_back(passRecord(1.0 + i * 0.01, 0.3, busy ? c.busyMs + 2.0 : 0.5, busy ? c.busyMs : 0.4,
                                     busy ? 2.0 : 0.1, busy ? 1 : 0));
        }
        const testsupport::PassTiming t = testsupport::passTiming(log, 0.99, 4.0);
        EXPECT_EQ(t.busy, c.busyPasses);
        EXPECT_EQ(t.ownOverrun(), c.overrun) << t.describe().toStdString();
    }
}
