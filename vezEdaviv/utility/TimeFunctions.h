#pragma once

#include <QEventLoop>

namespace VezEdaviv {

// Seconds since program start (a global monotonic timer, read under a global
// mutex); any thread.
double elapsedSecs();
// The same clock read cheaply, without the mutex and to a few milliseconds
// (the system's coarse monotonic clock): for checks that run on every call of
// a hot path and compare against intervals of seconds, as the font extent
// caches' clean-up. A replaced source (setClockSource) answers here as well.
double elapsedSecsCoarse();
// Replaces the source of elapsedSecs (tests that must not wait); null puts
// the timer back. Each deliverable that carries the toolkit has its own
// clock: the score library sets its copy's source with setLibraryClockSource.
using ClockSource = double (*)();
void setClockSource(ClockSource source);
// Waits at least max(seconds, 0), sleeping 10 ms steps and processing pending
// events with the given flags in between; a positive time makes at least one
// step, a time of 0 or less returns at once.
void waitSecs(double seconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace VezEdaviv
