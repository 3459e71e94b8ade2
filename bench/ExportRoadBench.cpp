// The road of a score export through the document interface, on one template
// system of 4 staves (one voice each, clef and 4/4): insertChordSequence of 4
// voices x 1,000 chords (quarters, one to three heads, every eighth chord a
// rest), the closing end barline in every stave (insertFixedBarline), then
// divideScore by width, its undo and its redo. Each iteration builds the
// template afresh outside the timing and times the five steps one by one.
//
// Reported: the manual time is the whole road; the counters give each step's
// time in milliseconds (last iteration), the systems after the division, and
// the resident memory before the road and its peak during it.
//
// Run: build-dir/bin/ExportRoadBench   (or scripts/bench.sh ExportRoadBench)

#include "BenchQuietGui.h"
#include "ScoreText.h"

#include "base/ScoreDivisionParams.h"
#include "model/ExplicitBarline.h"
#include "model/ScoreChord.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <benchmark/benchmark.h>

#include <QColor>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

const int exportRoadBench_voices = 4;
const int exportRoadBench_chords = 1000;

std::unique_ptr<Score> exportRoadBench_template()
{
    std::unique_ptr<Score> score(scoretext::score(
        {QStringLiteral("treble 4/4 ; treble 4/4 ; bass 4/4 ; bass 4/4")}));
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    score->Synchronize(0);
    score->ArrangeSystems(true);
    score->UpdateScoreNode(6);
    return score;
}

QVector<QVector<ScoreChord>> exportRoadBench_chordLists()
{
    QVector<QVector<ScoreChord>> lists(exportRoadBench_voices);
    for (int v = 0; v < exportRoadBench_voices; ++v) {
        const int base = v < 2 ? 42 + 2 * (1 - v) : 30 + 2 * (3 - v);
        QVector<ScoreChord>& list = lists[v];
        list.reserve(exportRoadBench_chords);
        for (int i = 0; i < exportRoadBench_chords; ++i) {
            ScoreChord c;
            c.duration = 2;
            if (i % 8 != 7) {
                const int step = base + (i * 3 + v) % 7;
                c.notes.append(qMakePair(step, 0));
                if (i % 3 != 0)
                    c.notes.append(qMakePair(step + 2, i % 5 == 0 ? 1 : 0));
                if (i % 4 == 1)
                    c.notes.append(qMakePair(step + 4, 0));
            }
            list.append(c);
        }
    }
    return lists;
}

double exportRoadBench_ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_ExportRoad(benchmark::State& state)
{
    const QVector<QVector<ScoreChord>> lists = exportRoadBench_chordLists();
    double insertMs = 0.0;
    double barlineMs = 0.0;
    double divideMs = 0.0;
    double undoMs = 0.0;
    double redoMs = 0.0;
    double baseMb = 0.0;
    double peakMb = 0.0;
    int systems = 0;
    for (auto _ : state) {
        std::unique_ptr<Score> score = exportRoadBench_template();
        ZoreduvDoc* doc = score->zoreduvDoc;
        QVector<TPos> positions;
        for (int v = 0; v < exportRoadBench_voices; ++v)
            positions.append(TPos(0, v, 0, 2, 0, 0, 0));
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");

        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        doc->insertChordSequence(positions, lists, ScorePropsChordsTupletsMeta(), QVector<QColor>(), QString(), false,
                                 false);
        const auto t1 = Clock::now();
        TSelection sel;
        sel.cursor = positions.first();
        sel.anchor = sel.cursor;
        ScorePropsFixedBarline end;
        end.barType = ExplicitBarline::End;
        doc->insertFixedBarline(sel, end, true);
        const auto t2 = Clock::now();
        ScoreDivisionParams params;
        doc->divideScore(sel, params, false);
        const auto t3 = Clock::now();
        systems = score->NSystems();
        const bool undone = score->Undo(sel);
        const auto t4 = Clock::now();
        const bool redone = score->Redo(sel);
        const auto t5 = Clock::now();

        if (!undone || !redone || score->NSystems() != systems || systems < 2) {
            state.SkipWithError("the division was not undone and redone");
            break;
        }
        insertMs = exportRoadBench_ms(t0, t1);
        barlineMs = exportRoadBench_ms(t1, t2);
        divideMs = exportRoadBench_ms(t2, t3);
        undoMs = exportRoadBench_ms(t3, t4);
        redoMs = exportRoadBench_ms(t4, t5);
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        state.SetIterationTime(std::chrono::duration<double>(t5 - t0).count());
    }
    state.counters["insert_ms"] = insertMs;
    state.counters["barline_ms"] = barlineMs;
    state.counters["divide_ms"] = divideMs;
    state.counters["undo_ms"] = undoMs;
    state.counters["redo_ms"] = redoMs;
    state.counters["systems"] = systems;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

} // namespace

BENCHMARK(BM_ExportRoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
