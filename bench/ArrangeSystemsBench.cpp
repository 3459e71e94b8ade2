// The arrangement of 500 systems on pages (Score::ArrangeSystems), as it runs
// after most edits: 4 staves of 2 voices a system, two bars each, A4 pages
// justified except the last, every 7th system linked to the one before it.
// Measured twice: with the cached system heights (argument false, the usual
// case after an edit) and with every system's stave positions recomputed
// (argument true, after reading or a page setup change).
//
// Reported: wall time of one arrangement of the 500 systems, and the pages made.
//
// - BM_SplitOverfullSystem: one system of 200 bars (4 staves, 2 voices a
//   stave, as above) split into systems that fit A4 (Score::SplitOverfullSystem).
// - BM_JustifyAndSplit: the same system justified and split as a read score
//   is (ZoreduvImpl::justifyAndSplitSystems).
// Reported: wall time of one split of the 200 bars (the score is built
// outside the timing), and the systems made.
//
// Run: build-dir/bin/ArrangeSystemsBench   (or scripts/bench.sh ArrangeSystemsBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/ZoreduvImpl.h"
#include "model/System.h"
#include "scoredoc/Score.h"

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

// One system of 200 bars on A4, laid out.
std::unique_ptr<Score> splitBench_score()
{
    QString bars1 = QStringLiteral("4/4");
    QString bars2 = QStringLiteral("4/4");
    for (int i = 0; i < 100; ++i) {
        bars1 += QStringLiteral(" c d e f | g a b c' |");
        bars2 += QStringLiteral(" c2 e2 | g1 |");
    }
    const QString stave = bars1 + QStringLiteral(" & ") + bars2;
    std::unique_ptr<Score> score = benchscore::repeatedSystems(
        stave + QLatin1Char(';') + stave + QLatin1Char(';') + stave + QLatin1Char(';') + stave, 1);
    score->Synchronize(0);
    return score;
}

void BM_SplitOverfullSystem(benchmark::State& state)
{
    int systems = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Score> score = splitBench_score();
        state.ResumeTiming();
        score->SplitOverfullSystem(0);
        state.PauseTiming();
        systems = score->NSystems();
        score.reset();
        state.ResumeTiming();
    }
    state.counters["bars"] = 200;
    state.counters["systems"] = systems;
}

void BM_JustifyAndSplit(benchmark::State& state)
{
    int systems = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Score> score = splitBench_score();
        state.ResumeTiming();
        ZoreduvImpl::justifyAndSplitSystems(score.get());
        state.PauseTiming();
        systems = score->NSystems();
        score.reset();
        state.ResumeTiming();
    }
    state.counters["bars"] = 200;
    state.counters["systems"] = systems;
}

} // namespace

BENCHMARK(BM_SplitOverfullSystem)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JustifyAndSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArrangeSystems)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
