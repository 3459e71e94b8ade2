// Mouse note input over a page of the page items benchmarks' score (50
// systems of 4 staves on A4, mouse mode on, one scene unit per pixel):
// - BM_MoveChangingStep: the pointer walks over every chord and gap of the
//   first page's systems, each move to another pitch step or position, so
//   that every move builds a new preview. Counters: moves per second, the
//   share of moves that built a preview, the slowest move (ms) and the
//   number of moves above 2 ms.
//   Budget (Release, one core): at most 2 ms a move.
// - BM_MoveWithinStep: the pointer moves by a pixel back and forth over a
//   chord without leaving its pitch step: nothing is built again.
//   Budget: at most 0.05 ms a move.
//
// Run: build-dir/bin/MouseInputBench   (or scripts/bench.sh MouseInputBench)

#include "BenchQuietGui.h"
#include "MouseInputBenchSetup.h"

#include "interact/MouseInputManager.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QElapsedTimer>
#include <QVector>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace mouseinputbench {

// Viewport points over the first page: for every chord of every stave's
// first voice, on the chord and in the gap after it, at pitches from four
// steps below to four steps above the stave's middle line; no two following
// points share a pitch step and position.
QVector<QPoint> pagePoints(Setup& setup)
{
    Score& score = *setup.score;
    ZoreduvViewImpl* impl = setup.impl();
    int first = 0;
    int last = -1;
    score.GetPageSystems(0, first, last);
    const QPoint origin = impl->pageOrigin(0);
    QVector<QPoint> points;
    for (int s = qMax(first, 0); s <= last; ++s) {
        System* system = score.System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            Stave* stave = system->GetStave(t);
            VozOvudo* voice = stave->GetVoice(0);
            const int ld = stave->LineDist();
            for (int i = 0; i + 1 < voice->NNoteObjs(); ++i) {
                const NoteObj* obj = voice->GetNoteObj(i);
                if (!obj->IsChord())
                    continue;
                const int onChord = obj->XPos() + ld / 2;
                const int gap = (obj->XPos() + voice->GetNoteObj(i + 1)->XPos()) / 2 + ld / 2;
                for (int step = -4; step <= 4; ++step) {
                    const int y = stave->y + 2 * ld - step * ld / 2;
                    points.append(setup.viewportPoint(QPointF(origin + system->Pos() + QPoint(onChord, y))));
                    points.append(setup.viewportPoint(QPointF(origin + system->Pos() + QPoint(gap, y))));
                }
            }
        }
    }
    return points;
}

void BM_MoveChangingStep(benchmark::State& state)
{
    Setup setup;
    MouseInputManager* input = setup.impl()->mouseInputManager();
    const QVector<QPoint> points = pagePoints(setup);
    if (points.isEmpty()) {
        state.SkipWithError("no chords on the first page");
        return;
    }
    int next = 0;
    qint64 moves = 0;
    const int builtBefore = input->buildCount();
    double slowest = 0.0;
    qint64 over = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        setup.moveTo(points.at(next));
        const double ms = timer.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, ms);
        over += ms > 2.0 ? 1 : 0;
        next = (next + 1) % points.size();
        ++moves;
        if (moves % 64 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["moves_per_s"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
    state.counters["built_share"] = double(input->buildCount() - builtBefore) / double(std::max<qint64>(moves, 1));
    state.counters["slowest_ms"] = slowest;
    state.counters["over_2ms"] = double(over);
    state.counters["points"] = points.size();
}
BENCHMARK(BM_MoveChangingStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MoveWithinStep(benchmark::State& state)
{
    Setup setup;
    MouseInputManager* input = setup.impl()->mouseInputManager();
    const QVector<QPoint> points = pagePoints(setup);
    if (points.isEmpty()) {
        state.SkipWithError("no chords on the first page");
        return;
    }
    // A point on the first chord at its stave's middle line, and one pixel beside it.
    const QPoint at = points.at(8);
    setup.moveTo(at);
    if (!input->hasInputItem()) {
        state.SkipWithError("no preview under the pointer");
        return;
    }
    const QPoint beside = at + QPoint(1, 1);
    const int builtBefore = input->buildCount();
    qint64 moves = 0;
    for (auto _ : state) {
        setup.moveTo((moves & 1) ? at : beside);
        ++moves;
    }
    state.counters["moves_per_s"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
    state.counters["built"] = input->buildCount() - builtBefore;
}
BENCHMARK(BM_MoveWithinStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace mouseinputbench

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
