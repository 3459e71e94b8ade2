// The moves of a tone drag in a large transcription: 20,000 tones in 8
// voices (2,500 eighth notes per voice, 625 s at 120 quarter notes per
// minute, a harmony in every bar). Each move builds the new tone lists with
// one tone moved by a semitone (in one voice, or in each of the eight
// voices), stores them (RecogOpTonesDrag::setNew) and applies them through
// the undo stack (RecogEditor::updateOp): the indices, score positions and
// voice chords of the changed voices are rebuilt, as on every mouse move of
// a drag. A third case times the undo and redo of a finished drag. A fourth
// types one tone (EditManager::doToneInput) into the document shown in the
// program's transcription view, offscreen: alternately a chord tone entered
// at the tone cursor and the same tone removed again, each one undo step
// with the update of the changed voice, the view's selection and the
// feedback sound. Two more drag the tone boxes of that view by a semitone
// (1 tone, and 50 tones of one voice), as the keyboard move does: each step
// is the drag's document update through the open step plus the view's
// refresh (selection, rhythm time scale, status, and the tone carpet painted
// at once).
//
// Reported: time per move (or undo, or typed tone) and its share of a 60 Hz
// frame (16.7 ms); goals: one voice and one typed tone at most 0.25 of a
// frame, all eight voices at most one frame, a drag step through the view
// (1 or 50 tones) at most one frame.
//
// Run: build-dir/bin/ToneDragBench   (or scripts/bench.sh ToneDragBench)

#include "BenchLargeTranscription.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpTonesDrag.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "views/RecogView.h"
#include "views/ToneTracking.h"
#include "views/ToneWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>

namespace {

// Moves of a drag: each changes one tone in each of `spread` voices (1:
// the usual drag of one tone, 8: a selection over all voices).
void toneDragBenchMoves(benchmark::State& state, int spread)
{
    RecogDoc doc;
    benchlarge::fill(doc);
    RecogEditor* editor = doc.editor();
    RecogSel sel;
    auto* op = new RecogOpTonesDrag(&doc, sel);
    op->setDragging(true);
    editor->beginOp(op);
    QVector<QVector<RecogTone>> tones = doc.result().tones;
    int move = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < spread; ++k) {
            const int v = (move + k) % benchlarge::kVoices;
            const int i = (move * 131 + k * 17) % benchlarge::kPerVoice;
            tones[v][i].pitch += (move & 1) ? -1 : 1;
        }
        const bool changed = op->setNew(tones);
        editor->updateOp(changed, &sel);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++move;
    }
    op->setDragging(false);
    editor->updateOp(op->setNew(tones), &sel);
    editor->commitOp(QStringLiteral("Töne"));
    const double perMove = move ? total / move : 0.0;
    state.counters["move_ms"] = perMove * 1000.0;
    state.counters["frame_share"] = perMove / (1.0 / 60.0);
    state.counters["tones"] = double(benchlarge::kVoices * benchlarge::kPerVoice);
}

void BM_ToneDragMove(benchmark::State& state)
{
    toneDragBenchMoves(state, 1);
}

void BM_ToneDragMoveAllVoices(benchmark::State& state)
{
    toneDragBenchMoves(state, benchlarge::kVoices);
}

// Undo and redo of a finished drag of one tone (one step each way).
void BM_ToneDragUndo(benchmark::State& state)
{
    RecogDoc doc;
    benchlarge::fill(doc);
    RecogEditor* editor = doc.editor();
    RecogSel sel;
    auto* op = new RecogOpTonesDrag(&doc, sel);
    QVector<QVector<RecogTone>> tones = doc.result().tones;
    tones[3][1234].pitch += 1;
    editor->execOp(op, QStringLiteral("Töne"), op->setNew(tones), &sel);
    double total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor->setIndex(editor->index() == 1 ? 0 : 1, &sel);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    const double perRun = runs ? total / runs : 0.0;
    state.counters["undo_ms"] = perRun * 1000.0;
    state.counters["frame_share"] = perRun / (1.0 / 60.0);
}

// One typed tone in the transcription view of the program's GUI.
void BM_ToneDragTypedTone(benchmark::State& state)
{
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = nullptr;
    RecogView* view = benchlarge::openInProgram(kernel, gui, &doc);
    if (!view) {
        state.SkipWithError("no editable transcription view");
        return;
    }
    EditManager* edit = gui.editManager();
    // The cursor on a tone of voice 0 in the middle of the piece: the typed
    // C joins it as a chord tone, the next one removes it again.
    RecogSel cursor;
    cursor.anchorVoice = 0;
    cursor.position = CFraction(benchlarge::kPerVoice / 2, 8);
    view->setSelection(cursor, false);
    const int before = doc->result().tones[0].size();
    // The sound library loads its soundfont with the first feedback tone:
    // one tone in and out again before the timing.
    edit->doToneInput(0);
    edit->doToneInput(0);
    double total = 0.0;
    int typed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        edit->doToneInput(0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++typed;
    }
    if (doc->result().tones[0].size() != before + (typed % 2)) {
        state.SkipWithError("the typed tones did not alternate");
        return;
    }
    const double perTone = typed ? total / typed : 0.0;
    state.counters["tone_ms"] = perTone * 1000.0;
    state.counters["frame_share"] = perTone / (1.0 / 60.0);
}

// The drag of `count` tones of voice 0 (from the middle of the piece) a
// semitone up and down through the transcription view, with the carpet
// repainted after every step.
void toneDragBenchViewSteps(benchmark::State& state, int count)
{
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = nullptr;
    RecogView* view = benchlarge::openInProgram(kernel, gui, &doc);
    if (!view) {
        state.SkipWithError("no editable transcription view");
        return;
    }
    view->setDisplayMode(RecogView::DisplayPost);
    RecogViewSettings settings = view->viewSettings();
    settings.showTones = true;
    view->setViewSettings(settings);
    view->setIntensity(RecogView::IntensTones, 1.0, false);
    QVector<RecogSelTone> tones;
    for (int i = 0; i < count; ++i)
        tones.append(RecogSelTone(0, benchlarge::kPerVoice / 2 + i));
    RecogSel sel;
    sel.setTones(tones);
    view->setSelection(sel, true, RecogView::SelShowTones | RecogView::SelShowPitches | RecogView::SelScrollAlways);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300 || ((view->scrollZoomWidget(RecogView::ZoomTime)->isAnimating()
                                       || view->scrollZoomWidget(RecogView::ZoomPitch)->isAnimating())
                                      && waited.elapsed() < 30000))
        QApplication::processEvents();
    ToneWidget* carpet = view->toneWidget();
    carpet->repaint();
    ToneTracking drag;
    drag.begin(view, 6, nullptr, RecogSelTone(), false, 0);
    drag.feedback = false;
    double total = 0.0;
    int steps = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        drag.keyStep(0, (steps & 1) ? -1 : 1);
        carpet->repaint();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++steps;
    }
    drag.finish();
    const double perStep = steps ? total / steps : 0.0;
    state.counters["step_ms"] = perStep * 1000.0;
    state.counters["frame_share"] = perStep / (1.0 / 60.0);
    state.counters["tones"] = double(benchlarge::kVoices * benchlarge::kPerVoice);
}

void BM_ToneDragViewOneTone(benchmark::State& state)
{
    toneDragBenchViewSteps(state, 1);
}

void BM_ToneDragViewFiftyTones(benchmark::State& state)
{
    toneDragBenchViewSteps(state, 50);
}

} // namespace

BENCHMARK(BM_ToneDragViewOneTone)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneDragViewFiftyTones)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneDragMove)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneDragMoveAllVoices)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneDragUndo)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneDragTypedTone)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
