#pragma once

#include <QEventLoop>

namespace VezEdaviv {

// Seconds since program start (a global monotonic timer, read under a global
// mutex); any thread.
double elapsedSecs();
// Waits at least max(seconds, 0), sleeping 10 ms steps and processing pending
// events with the given flags in between.
void waitSecs(double seconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace VezEdaviv
