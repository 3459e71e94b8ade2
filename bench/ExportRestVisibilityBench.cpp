// The rest-visibility step of the export score on its worst bar: one staff
// with two voices in 4/4 that both alternate thirty-second notes and
// thirty-second rests in step (32 chords per voice). At each of the 16 rest
// times both voices could fill the gap, so the plain search tries 2^16
// branches; the pruned search (the one the export uses) finds the same result
// in one walk.
//
// ExportRestVisibility::markHiddenRests on copies of the two voices, with
// - Search::Pruned (the export's search);
// - Search::Exhaustive (every branch on its own copies; the reference).
//
// Reported per run: time, the process's resident memory before the run and
// its peak during the run (VmHWM, reset before each run), and the number of
// rests left visible.
//
// Run: build-dir/bin/ExportRestVisibilityBench   (or scripts/bench.sh ExportRestVisibilityBench)

#include "export/ExportRestVisibility.h"

#include "BenchRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

struct RestVisibilityBenchBar
{
    QVector<std::vector<ChordGroup>> chords;
    QVector<QVector<CFraction>> times;
};

const RestVisibilityBenchBar& restVisibilityBenchBar()
{
    static const RestVisibilityBenchBar bar = [] {
        RestVisibilityBenchBar b;
        b.chords.resize(2);
        b.times.resize(2);
        for (int v = 0; v < 2; ++v) {
            CFraction t(0, 1);
            b.times[v].append(t);
            for (int k = 0; k < 32; ++k) {
                ChordGroup g;
                g.value = 32;
                if (k % 2 == 0)
                    g.notes.push_back(ChordNote(60 + 2 * v, 0));
                b.chords[v].push_back(g);
                t += CFraction(1, 32);
                b.times[v].append(t);
            }
        }
        return b;
    }();
    return bar;
}

void restVisibilityBenchRun(benchmark::State& state, ExportRestVisibility::Search search)
{
    const RestVisibilityBenchBar& bar = restVisibilityBenchBar();
    const QVector<int> voicesPerStaff{2};
    double peakMb = 0.0;
    double baseMb = 0.0;
    int visibleRests = 0;
    for (auto _ : state) {
        QVector<std::vector<ChordGroup>> chords = bar.chords;
        chords.detach();
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        ExportRestVisibility::markHiddenRests(chords, bar.times, voicesPerStaff, CFraction(1, 1), CFraction(0, 1),
                                              CFraction(1, 1), search);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        visibleRests = 0;
        for (const std::vector<ChordGroup>& voice : chords)
            for (const ChordGroup& g : voice)
                visibleRests += g.isRest() && !(g.flags & ChordGroup::ExactDuration);
    }
    state.counters["visible_rests"] = visibleRests;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

void BM_RestVisibilityWorstBarPruned(benchmark::State& state)
{
    restVisibilityBenchRun(state, ExportRestVisibility::Search::Pruned);
}

void BM_RestVisibilityWorstBarExhaustive(benchmark::State& state)
{
    restVisibilityBenchRun(state, ExportRestVisibility::Search::Exhaustive);
}

} // namespace

BENCHMARK(BM_RestVisibilityWorstBarPruned)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestVisibilityWorstBarExhaustive)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
