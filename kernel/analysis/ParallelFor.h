#pragma once

#include <functional>

class CBackgrWorkProt;

// Runs body(i) for every i of the closed range first .. last (nothing when
// last < first).
//
// serial: a plain loop on the calling thread, in increasing order. Otherwise
// the indices are handed out one at a time, in increasing order of start, to
// Qt's global thread pool (the calling thread takes part); bodies may finish
// in any order and must be safe to run concurrently for different indices.
// Returns when every index has been processed.
void parallelFor(int first, int last, const std::function<void(int)>& body, bool serial);

// The parallel form, polled every 20 ms by the calling thread, which reports
// the share of finished indices through prot->setProgress. When that reports
// cancellation, no further index is handed out; the function waits for the
// bodies already running and returns false. A null prot gives the blocking
// parallel form. Returns true when every index was processed.
bool parallelFor(int first, int last, const std::function<void(int)>& body, CBackgrWorkProt* prot);
