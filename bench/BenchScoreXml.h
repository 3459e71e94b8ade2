#pragma once

// The timed trip of a score through its XML that the drawing-object
// benchmarks share (header only: every .cpp of bench/ is a program of its own).

#include "BenchRecording.h"

#include "scoredoc/Score.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace benchrec {

// Per run: the score written into its kept tree with UpdateScoreNode(6) and
// read back into a new score, as the run's manual time; the process's peak
// resident memory (VmHWM, reset before each run) as the counter
// "peak_RSS_MB".
inline void timeScoreXmlRoundTrip(benchmark::State& state, Score& score)
{
    double peakMb = 0.0;
    for (auto _ : state) {
        resetPeakRss();
        const auto start = std::chrono::steady_clock::now();
        score.UpdateScoreNode(6);
        Score back;
        back.ReadZRDX(score.xmlTree, nullptr, false);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, statusMb("VmHWM:"));
    }
    state.counters["peak_RSS_MB"] = peakMb;
}

} // namespace benchrec
