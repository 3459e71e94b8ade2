// One note inserted into a 200-bar score (Score::DoInsert) with the re-layout it
// starts: 100 systems of two bars, 4 staves of 2 voices each, the quarter put in
// the first voice of the top stave of system 50. Every iteration undoes its edit
// outside the timing, so each one measures the same insertion.
// Argument 0 times DoInsert alone; argument 1 times it with the closing of the
// undo step (CloseUndoCmd), as the editor runs an edit.
//
// Reported: wall time of one edit, and "relaid", the systems laid out again.
// The score has no counter of its own for these: UpdateSystemsFrom walks on from
// the edited system while a system's layout moves the start time of the next one.
// The benchmark takes the systems' start times before and after the edit and
// follows the same walk over them.
//
// Run: build-dir/bin/DoInsertBench   (or scripts/bench.sh DoInsertBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int doInsertBench_systems = 100;   // two bars each
const int doInsertBench_editedSystem = 50;

std::unique_ptr<Score> doInsertBench_score()
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(doInsertBench_systems);
    score->Synchronize(0);
    score->ArrangeSystems(true);
    // The kept tree that the edit commands update as they run.
    score->UpdateScoreNode(6);
    return score;
}

QVector<TTime> doInsertBench_startTimes(const Score& score)
{
    QVector<TTime> times;
    times.reserve(score.systems.size());
    for (const System* system : score.systems)
        times << system->startTime;
    return times;
}

// The systems UpdateSystemsFrom(first) lays out again, from the start times before and
// after the edit: it goes on while the laid-out system moved the next one's start.
int doInsertBench_relaid(const QVector<TTime>& before, const QVector<TTime>& after, int first)
{
    if (before.size() != after.size())
        return -1;
    int i = first;
    while (i < after.size()) {
        const bool moved = i + 1 < after.size() && after.at(i + 1) != before.at(i + 1);
        ++i;
        if (!moved)
            break;
    }
    return i - first;
}

void BM_DoInsert(benchmark::State& state)
{
    const bool closeStep = state.range(0) != 0;
    std::unique_ptr<Score> score = doInsertBench_score();
    const QVector<TTime> before = doInsertBench_startTimes(*score);
    const QString stepName = QStringLiteral("Einfügen");
    int relaid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NoteObj* note = scoretext::parseObject(QStringLiteral("q:2"));
        TPos pos(doInsertBench_editedSystem, 0, 0, 2, 0, 0, 0);
        state.ResumeTiming();

        score->DoInsert(pos, note, true);
        if (closeStep)
            score->CloseUndoCmd(stepName, 0, 0, 0);

        state.PauseTiming();
        if (!closeStep)
            score->CloseUndoCmd(stepName, 0, 0, 0);
        relaid = doInsertBench_relaid(before, doInsertBench_startTimes(*score), doInsertBench_editedSystem);
        TSelection sel;
        if (!score->Undo(sel) || doInsertBench_startTimes(*score) != before) {
            state.SkipWithError("the insertion was not undone");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["systems"] = doInsertBench_systems;
    state.counters["relaid"] = relaid;
}

} // namespace

BENCHMARK(BM_DoInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
