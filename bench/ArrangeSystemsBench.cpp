// The arrangement of 500 systems on pages (Score::ArrangeSystems), as it runs
// after most edits: 4 staves of 2 voices a system, two bars each, A4 pages
// justified except the last, every 7th system linked to the one before it.
// Measured twice: with the cached system heights (argument false, the usual
// case after an edit) and with every system's stave positions recomputed
// (argument true, after reading or a page setup change).
//
// Reported: wall time of one arrangement of the 500 systems, and the pages made.
//
// Run: build-dir/bin/ArrangeSystemsBench   (or scripts/bench.sh ArrangeSystemsBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "document/Score.h"
#include "model/System.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int arrangeSystemsBench_systems = 500;

std::unique_ptr<Score> arrangeSystemsBench_score()
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(arrangeSystemsBench_systems);
    score->layout.systemsBetween = 3;
    score->layout.pageJustified = 1;
    for (int i = 6; i < arrangeSystemsBench_systems; i += 7)
        score->systems.at(i)->isCoda = true;
    score->ArrangeSystems(true);
    return score;
}

void BM_ArrangeSystems(benchmark::State& state)
{
    const bool recalcStaves = state.range(0) != 0;
    std::unique_ptr<Score> score = arrangeSystemsBench_score();
    for (auto _ : state) {
        score->ArrangeSystems(recalcStaves);
        benchmark::DoNotOptimize(score->pageCount);
    }
    state.counters["systems"] = arrangeSystemsBench_systems;
    state.counters["pages"] = score->pageCount;
}

} // namespace

BENCHMARK(BM_ArrangeSystems)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
