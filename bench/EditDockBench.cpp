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
// The recognition settings in the same document, nothing marked, in the
// recognition mode with the voice panels shown: one step of a slider drag
// (the drag opened by a press before the measurement), first on a voice's
// character slider, then on the sensitivity panel's details slider. A step
// is the operation's update of the document, the refresh of every panel
// that follows it and the repaint of the view (the events up to the next
// frame). The background recognition that the change starts is stopped
// before the repaint, outside the measurement. Goal: at most 1.0 of a frame.
//
// Run: build-dir/bin/EditDockBench   (or scripts/bench.sh EditDockBench)

#include "BenchLargeTranscription.h"
#include "BenchQuietGui.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "containers/SlidingStackedWidget.h"
#include "docks/DockWidgetEdit.h"
#include "panels/RecogSensitivityWidget.h"
#include "panels/VoiceParamsWidget.h"
#include "edit/RecogEditor.h"
#include "slider/QSliderX.h"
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

// One drag step after another on the slider (the drag opened before): the
// values alternate between two neighbours so that each step changes the
// document.
void measureSliderDragSteps(benchmark::State& state, RecogDoc* doc, VezEdaviv::QSliderX* slider, int low)
{
    RecogEditor* editor = doc->editor();
    slider->setSliderDown(true);
    double total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const int value = runs % 2 == 0 ? low + 1 : low;
        // The update and the panels' refill; the recognition run it starts
        // is stopped before the repaint, outside the measurement.
        auto start = std::chrono::steady_clock::now();
        slider->setValue(value);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        editor->stopFinishing();
        start = std::chrono::steady_clock::now();
        QApplication::processEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    slider->setSliderDown(false);
    editor->stopFinishing();
    const double perRun = runs ? total / runs : 0.0;
    state.counters["step_ms"] = perRun * 1000.0;
    state.counters["frame_share"] = perRun / (1.0 / 60.0);
    state.counters["tones"] = double(benchlarge::kVoices * benchlarge::kPerVoice);
}

// The document in the recognition mode with the dock on its page without
// selection and the voice panels shown; null when it does not come to that.
RecogView* openForSettings(Kernel& kernel, Gui& gui, RecogDoc** doc, benchmark::State& state)
{
    RecogView* view = benchlarge::openInProgram(kernel, gui, doc, true);
    if (!view) {
        state.SkipWithError("no editable transcription view");
        return nullptr;
    }
    view->setDisplayMode(RecogView::DisplayRecog);
    DockWidgetEdit* dock = gui.mainWindow()->dockWidgetEdit();
    const QList<VoiceParamsWidget*> panels = gui.editManager()->voiceParamsWidgets();
    QElapsedTimer waited;
    waited.start();
    const auto ready = [&]() {
        return dock->isVisible() && !dock->pageStack()->isSliding()
            && dock->pageStack()->currentIndex() == DockWidgetEdit::PageSelNone && !panels.isEmpty()
            && !panels.at(benchlarge::kVoices - 1)->isHidden();
    };
    while (!ready() && waited.elapsed() < 30000)
        QApplication::processEvents();
    if (!ready()) {
        state.SkipWithError("the dock did not show the voice panels");
        return nullptr;
    }
    (*doc)->editor()->stopFinishing();
    return view;
}

void BM_VoicePanelSliderDragStep(benchmark::State& state)
{
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = nullptr;
    if (!openForSettings(kernel, gui, &doc, state))
        return;
    VoiceParamsWidget* panel = gui.editManager()->voiceParamsWidgets().first();
    auto* slider = panel->findChild<VezEdaviv::QSliderX*>(QStringLiteral("slCharactPerc"));
    if (!slider) {
        state.SkipWithError("no character slider");
        return;
    }
    measureSliderDragSteps(state, doc, slider, 2);
}

void BM_SensitivitySliderDragStep(benchmark::State& state)
{
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = nullptr;
    if (!openForSettings(kernel, gui, &doc, state))
        return;
    RecogSensitivityWidget* panel = gui.editManager()->recogSensitivityWidget();
    auto* slider = panel->findChild<VezEdaviv::QSliderX*>(QStringLiteral("slSharpness"));
    if (!slider || panel->isHidden()) {
        state.SkipWithError("no details slider shown");
        return;
    }
    measureSliderDragSteps(state, doc, slider, 24);
}

} // namespace

BENCHMARK(BM_VoicePanelSliderDragStep)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensitivitySliderDragStep)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditDockRefreshAllTonesMarked)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
