#pragma once

#include <QString>

#include <algorithm>

// What held the note player's passes up in a play, read from its pass log
// (CAsyncSoundSamplePlayer::passLog), apart from the timings a test judges.
//
// The machine's share of a pass is only what the system did to it: its
// waits returned late (wakeDelay), and in its work the thread was ready to
// run while the system ran others (runQueueWait, the scheduler's run-queue
// wait). Everything else in the pass's work on the wall clock is the
// player's own: its processor time, and its waits for a lock held by the
// render thread, a device or a slow callback, pre-empted or not. A timing
// test fails on the player's own overrun whatever the load, widens its
// tolerance by a modest delay of the machine's, and skips only when the
// machine held a pass up for longer than it can allow.
//
// A player overruns when its passes are busy again and again (more than
// kPassBusyLimit passes of a play over kPassOwnBusy of own work), or when
// one pass works longer than two of its periods (kPassOwnLimit). A lone pass
// of up to 20 ms is not judged: on a virtual machine the host can take the
// processor from the guest without the guest's scheduler knowing, and such a
// pass looks like the player's own work (a healthy player showed 9.6 and
// 10.0 ms once in some thirty runs, with the machine's delay at 1 ms). A
// slow player is slow in every pass that has work: a 15 ms loop in each pass
// that sounds notes gave some seventy-five passes over 4 ms, under load too. Where the system
// does not tell the run-queue wait (runQueueWait < 0) all the work is the
// player's own. The first pass of a run of the thread counts from when the
// thread was asked to start (PassRecord::threadStart): the new thread's wait
// for its first processor is the machine's share of the start.
namespace testsupport {

// No pass works longer than two of its 10 ms periods.
constexpr double kPassOwnLimit = 0.020;
// A delay of the machine's up to this widens a tolerance; beyond it the
// play is not judged.
constexpr double kPassMachineLimit = 0.030;
// Own work above this in a pass is counted (PassTiming::busy): a healthy
// pass works well under a millisecond, the busiest seen about 3 ms.
constexpr double kPassOwnBusy = 0.004;
// More busy passes than this in one play are the player's overrun.
constexpr int kPassBusyLimit = 10;

struct PassTiming
{
    int passes = 0;
    double machine = 0.0;       // the longest a pass was held up by the machine (s)
    double own = 0.0;           // the longest own work of a pass (s)
    double ownAt = 0.0;         // when that pass woke (the player's clock)
    int preempted = 0;          // passes the system pre-empted
    int busy = 0;               // passes whose own work exceeded kPassOwnBusy

    bool ownOverrun() const { return own > kPassOwnLimit || busy > kPassBusyLimit; }
    bool machineTooLate() const { return machine > kPassMachineLimit; }
    // For messages: "312 passes, held up by the machine up to 4.1 ms (9
    // pre-empted), own work up to 0.6 ms (0 passes over 4 ms)".
    QString describe() const
    {
        return QStringLiteral("%1 passes, held up by the machine up to %2 ms (%3 pre-empted), own work up to %4 ms "
                              "(%5 passes over %6 ms)")
            .arg(passes)
            .arg(machine * 1000, 0, 'f', 1)
            .arg(preempted)
            .arg(own * 1000, 0, 'f', 1)
            .arg(busy)
            .arg(kPassOwnBusy * 1000, 0, 'f', 0);
    }
};

// A pass's delay by the machine, and its own work (s). The functions take
// CAsyncSoundSamplePlayer::PassRecord and its log (any sequence of them), so
// that this header needs nothing of the kernel.
template <class Pass>
double passMachineDelay(const Pass& pass)
{
    return pass.wakeDelay + std::max(pass.runQueueWait, 0.0);
}

template <class Pass>
double passOwnWork(const Pass& pass)
{
    return std::max(pass.workWall - std::max(pass.runQueueWait, 0.0), 0.0);
}

// The passes that woke from `from` to `to` on the player's clock.
template <class Log>
PassTiming passTiming(const Log& log, double from = -1e300, double to = 1e300)
{
    PassTiming t;
    for (const auto& pass : log) {
        if (pass.at < from || pass.at > to)
            continue;
        ++t.passes;
        t.machine = std::max(t.machine, passMachineDelay(pass));
        if (passOwnWork(pass) > t.own) {
            t.own = passOwnWork(pass);
            t.ownAt = pass.at;
        }
        if (pass.preemptions > 0)
            ++t.preempted;
        if (passOwnWork(pass) > kPassOwnBusy)
            ++t.busy;
    }
    return t;
}

} // namespace testsupport
