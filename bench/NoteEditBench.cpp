// Note editing through the document interface on a large score: 100 systems of two bars
// (4 staves of 2 voices each, about 30 pages), as the editor runs its edits, each with its
// snapshot, kept-tree update and end of change.
//   BM_InsertChromaticNote  a quarter entered at the cursor in system 50 (budget: 5 ms a note,
//                           that of the plain insertion); undone outside the timing
//   BM_UndoInsertedNote     the undo of that entry
//   BM_MakeDoubleHalf       halving over a range of ten systems; undone outside the timing
//   BM_SetChordsProps       the stem direction of a selection of 500 chords set; undone outside the timing
//   BM_GetChordsProps       the note format of the same selection read
//
// Run: build-dir/bin/NoteEditBench   (or scripts/bench.sh NoteEditBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsChords.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int noteEditBench_systems = 100;
const int noteEditBench_editedSystem = 50;

std::unique_ptr<Score> noteEditBench_score()
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(noteEditBench_systems);
    score->Synchronize(0);
    score->ArrangeSystems(true);
    score->UpdateScoreNode(6);
    return score;
}

TSelection noteEditBench_cursor(int system, int object)
{
    TSelection sel;
    sel.cursor = TPos(system, 0, 0, object, 0, 0, 0);
    sel.Reset();
    return sel;
}

// The first voice of the top stave over systems first..last (every object of it).
TSelection noteEditBench_range(const Score& score, int first, int last)
{
    TSelection sel;
    sel.anchor = TPos(first, 0, 0, 0, 0, 0, 0);
    const VozOvudo* voice = score.System(last)->GetStave(0)->GetVoice(0);
    sel.cursor = TPos(last, 0, 0, voice->NNoteObjs(), 0, 0, 0);
    return sel;
}

void BM_InsertChromaticNote(benchmark::State& state)
{
    Zoreduv lib;
    std::unique_ptr<Score> score = noteEditBench_score();
    ZoreduvDoc* doc = score->zoreduvDoc;
    for (auto _ : state) {
        TSelection sel = noteEditBench_cursor(noteEditBench_editedSystem, 3);
        doc->insertChromaticNote(sel, 76, false, false, false, false, -1, Zoreduv::PlayChordOther, false, false);
        state.PauseTiming();
        TSelection undo;
        if (!score->Undo(undo)) {
            state.SkipWithError("the entry was not undone");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_UndoInsertedNote(benchmark::State& state)
{
    Zoreduv lib;
    std::unique_ptr<Score> score = noteEditBench_score();
    ZoreduvDoc* doc = score->zoreduvDoc;
    for (auto _ : state) {
        state.PauseTiming();
        TSelection sel = noteEditBench_cursor(noteEditBench_editedSystem, 3);
        doc->insertChromaticNote(sel, 76, false, false, false, false, -1, Zoreduv::PlayChordOther, false, false);
        state.ResumeTiming();
        TSelection undo;
        if (!score->Undo(undo)) {
            state.SkipWithError("the entry was not undone");
            break;
        }
    }
}

void BM_MakeDoubleHalf(benchmark::State& state)
{
    Zoreduv lib;
    std::unique_ptr<Score> score = noteEditBench_score();
    ZoreduvDoc* doc = score->zoreduvDoc;
    for (auto _ : state) {
        TSelection sel = noteEditBench_range(*score, 40, 49);
        doc->makeDoubleHalf(sel, true);
        state.PauseTiming();
        TSelection undo;
        if (!score->Undo(undo)) {
            state.SkipWithError("the halving was not undone");
            break;
        }
        state.ResumeTiming();
    }
}

// Systems 0..62 hold 63 x 8 = 504 chords in the first voice of the top stave.
TSelection noteEditBench_chords(const Score& score)
{
    return noteEditBench_range(score, 0, 62);
}

void BM_SetChordsProps(benchmark::State& state)
{
    Zoreduv lib;
    std::unique_ptr<Score> score = noteEditBench_score();
    ZoreduvDoc* doc = score->zoreduvDoc;
    for (auto _ : state) {
        TSelection sel = noteEditBench_chords(*score);
        ScorePropsChords props;
        props.notes.stemDir = 1;
        doc->setChordsProps(sel, props, QString());
        state.PauseTiming();
        TSelection undo;
        if (!score->Undo(undo)) {
            state.SkipWithError("the format change was not undone");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_GetChordsProps(benchmark::State& state)
{
    Zoreduv lib;
    std::unique_ptr<Score> score = noteEditBench_score();
    ZoreduvDoc* doc = score->zoreduvDoc;
    const TSelection sel = noteEditBench_chords(*score);
    ScorePropsChords props;
    for (auto _ : state) {
        doc->getChordsProps(sel, props);
        benchmark::DoNotOptimize(props.notes.nCount);
    }
    state.counters["chords"] = props.notes.nCount;
}

} // namespace

BENCHMARK(BM_InsertChromaticNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsertedNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeDoubleHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetChordsProps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetChordsProps)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
