// The onset alignment of a 3-minute item (18000 spectrum samples, 12 pitch
// classes) over the shifts -1500 .. 1500: with onsets in every class every
// few samples no sample is empty, so every shift multiplies all cells
// (about 650 million multiply-adds).

#include "document/research/COnsetAlignment.h"

#include <benchmark/benchmark.h>

static void BM_OnsetAlignmentCorrelate(benchmark::State& state)
{
    COnsetAlignment alignment(18000, 21, 88, true);
    for (int s = 0; s < 18000; s += 7) {
        alignment.addOnset(0, s, 48 + (s * 5) % 24);
        alignment.addOnset(1, s + 3, 48 + (s * 5) % 24);
        alignment.addOnset(1, s + 5, 50 + (s * 3) % 24);
    }
    for (auto _ : state) {
        int best = 0;
        QVector<double> values = alignment.correlate(-1500, 1500, &best);
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_OnsetAlignmentCorrelate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
