#pragma once
// A clock that the test moves by hand, in place of the program's clock
// (VezEdaviv::elapsedSecs) for as long as it lives, so that delays on that
// clock (VezEdaviv::ClockDelay, the views' blink and fades) are run without
// waiting and without depending on the machine's load:
//
//     testsupport::HandClock clock;
//     edit->setText("x");             // starts a delay of 500 ms
//     clock.advanceMs(499);
//     delay->check();                 // not yet
//     clock.advanceMs(1);
//     delay->check();                 // fires
//
// It counts whole milliseconds from a whole second, so that a due time of
// "now + 0.5 s" is met exactly. The program's own copy of the toolkit is the
// one whose clock is replaced; the score library has a copy of its own
// (setLibraryClockSource).
#include "utility/TimeFunctions.h"

#include <QtGlobal>

#include <atomic>

namespace testsupport {

class HandClock
{
public:
    explicit HandClock(qint64 startMs = 1000000)
    {
        nowMs() = startMs;
        VezEdaviv::setClockSource(&read);
    }
    ~HandClock() { VezEdaviv::setClockSource(nullptr); }
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;

    void advanceMs(qint64 ms) { nowMs() += ms; }
    qint64 ms() const { return nowMs().load(); }

private:
    // Atomic: threads of the program may read the clock while the test moves it.
    static std::atomic<qint64>& nowMs()
    {
        static std::atomic<qint64> now{0};
        return now;
    }
    static double read() { return nowMs().load() / 1000.0; }
};

} // namespace testsupport
