// The edit dock's refresh with a large selection: all 20,000 tones of an
// 8-voice transcription (bench/BenchLargeTranscription.h, with varied
// velocities and lengths) marked in the program's
// transcription view, offscreen, with the edit dock shown on its selection
// page. Each step is the edit manager's refresh of the side panels as after
// a change of the selection or of a setting (EditManager::updateWidgets
// with mask 0): the selection title counts the tones and their voices, the
// tone property panels build their range texts (voices, begins, durations,
// quantised durations, velocities), the other panels refresh as they do.
//
// Reported: time per refresh and its share of a 60 Hz frame (16.7 ms);
// goal: at most 0.3 of a frame.
//
// Run: build-dir/bin/EditDockBench   (or scripts/bench.sh EditDockBench)

#include "BenchLargeTranscription.h"
#include "BenchQuietGui.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "containers/SlidingStackedWidget.h"
#include "panels/DockWidgetEdit.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>

namespace {

void BM_EditDockRefreshAllTonesMarked(benchmark::State& state)
{
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = nullptr;
    RecogView* view = benchlarge::openInProgram(kernel, gui, &doc, true);
    (void)doc;
    if (!view) {
        state.SkipWithError("no editable transcription view");
        return;
    }
    EditManager* edit = gui.editManager();
    view->setDisplayMode(RecogView::DisplayPost);
    QVector<RecogSelTone> all;
    all.reserve(benchlarge::kVoices * benchlarge::kPerVoice);
    for (int v = 0; v < benchlarge::kVoices; ++v)
        for (int i = 0; i < benchlarge::kPerVoice; ++i)
            all.append(RecogSelTone(v, i));
    RecogSel sel;
    sel.setTones(all);
    view->setSelection(sel, false);
    if (view->selection().selTones.size() != all.size()) {
        state.SkipWithError("the selection was not taken");
        return;
    }
    // The dock shows and slides to the selection page.
    DockWidgetEdit* dock = gui.mainWindow()->dockWidgetEdit();
    QElapsedTimer waited;
    waited.start();
    const auto onSelectionPage = [dock]() {
        return dock->isVisible() && !dock->pageStack()->isSliding()
            && dock->pageStack()->currentIndex() == DockWidgetEdit::PageSel;
    };
    while (!onSelectionPage() && waited.elapsed() < 30000)
        QApplication::processEvents();
    if (!onSelectionPage()) {
        state.SkipWithError("the dock did not show its selection page");
        return;
    }

    double total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        edit->updateWidgets(0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    const double perRun = runs ? total / runs : 0.0;
    state.counters["refresh_ms"] = perRun * 1000.0;
    state.counters["frame_share"] = perRun / (1.0 / 60.0);
    state.counters["tones"] = double(all.size());
}

} // namespace

BENCHMARK(BM_EditDockRefreshAllTonesMarked)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
