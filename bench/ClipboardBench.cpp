// The score clipboard on a large score (120 systems of four staves, about 30 pages): copying
// three systems, their sections paste with its undo, a notes paste, and the insertion of a
// text with its step.
#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "drawobj/ZoreduvDrawObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QMimeData>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Callers run this once before their timed loop, so building and laying out the 120 systems is not
// measured. The node update comes last so that it sees the arranged systems.
std::unique_ptr<Score> clipboardBench_score()
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(120);
    score->Synchronize(0);
    score->ArrangeSystems(true);
    score->UpdateScoreNode(6);
    return score;
}

// Both ends sit at the very start of a system, so the one named by last is only the end mark: 40
// and 43 cover systems 40, 41 and 42, three in all.
TSelection clipboardBench_systems(int first, int last)
{
    TSelection sel;
    sel.anchor = TPos(first, 0, 0, 0, 0, 0, 0);
    sel.cursor = TPos(last, 0, 0, 0, 0, 0, 0);
    sel.allStaves = true;
    return sel;
}

void BM_ClipboardCopyThreeSystems(benchmark::State& state)
{
    auto score = clipboardBench_score();
    TSelection sel = clipboardBench_systems(40, 43);
    for (auto _ : state) {
        // The caller owns the returned data; the unique_ptr frees it within the round, so its
        // deletion is timed too.
        std::unique_ptr<QMimeData> mime(score->clipboardData(sel, nullptr));
        benchmark::DoNotOptimize(mime.get());
    }
}

void BM_ClipboardSectionsPasteAndUndo(benchmark::State& state)
{
    auto score = clipboardBench_score();
    // Copied once ahead of the loop, so the rounds time only paste and undo and all reuse the same
    // data.
    std::unique_ptr<QMimeData> mime(score->clipboardData(clipboardBench_systems(40, 43), nullptr));
    for (auto _ : state) {
        TSelection sel;
        sel.cursor = TPos(80, 0, 0, 0, 0, 0, 0);
        sel.anchor = sel.cursor;
        score->zoreduvDoc->pasteData(sel, mime.get());
        TSelection undo;
        // Without the undo the score would grow by three systems a round and later rounds would
        // measure a larger score. Its cost is part of the reported time.
        score->Undo(undo);
    }
}

void BM_ClipboardNotesPaste200(benchmark::State& state)
{
    auto score = clipboardBench_score();
    // A voice of 200 quarter notes behind the first system's own objects is the fragment.
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    QString notes;
    // Fifty rounds of four notes give the 200 that the selection below counts back from the
    // voice's end.
    for (int i = 0; i < 50; ++i)
        notes += QStringLiteral("c4 d e f ");
    scoretext::fillCompact(voice, notes.trimmed());
    TSelection all;
    // The count is read after the fill: with 210 objects in the voice, the range runs from 210 -
    // 200 = 10 up to 210, leaving out the older ones.
    all.anchor = TPos(0, 0, 0, voice->NNoteObjs() - 200, 0, 0, 0);
    all.cursor = TPos(0, 0, 0, voice->NNoteObjs(), 0, 0, 0);
    std::unique_ptr<QMimeData> mime(score->clipboardData(all, nullptr));
    for (auto _ : state) {
        TSelection sel;
        sel.cursor = TPos(60, 0, 0, 2, 0, 0, 0);
        sel.anchor = sel.cursor;
        score->zoreduvDoc->pasteData(sel, mime.get());
        TSelection undo;
        score->Undo(undo);
    }
}

void BM_ClipboardInsertText(benchmark::State& state)
{
    auto score = clipboardBench_score();
    for (auto _ : state) {
        TSelection sel;
        // Object index 3 in the first voice of system 60's top stave.
        sel.cursor = TPos(60, 0, 0, 3, 0, 0, 0);
        sel.anchor = sel.cursor;
        benchmark::DoNotOptimize(score->zoreduvDoc->insertNewDrawObj(sel, ZoreduvDrawObj::TypeSimpleText,
                                                                     QStringLiteral("dolce"), QByteArray(), nullptr));
        TSelection undo;
        score->Undo(undo);
    }
}

} // namespace

BENCHMARK(BM_ClipboardCopyThreeSystems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipboardSectionsPasteAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipboardNotesPaste200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipboardInsertText)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The runner's result becomes the exit code.
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
