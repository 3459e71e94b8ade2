// The edit dock's refresh with a large selection: all 20,000 tones of an
// 8-voice transcription (2,500 eighth notes per voice, 625 s at 120 quarter
// notes per minute, a harmony in every bar) marked in the program's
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

constexpr int kEditDockBenchVoices = 8;
constexpr int kEditDockBenchPerVoice = 2500;
constexpr int kEditDockBenchTicksPerEighth = 25; // 0.01 s ticks

// The document of the tone drag benchmark.
void editDockBenchFill(RecogDoc& doc)
{
    const int ticks = kEditDockBenchPerVoice * kEditDockBenchTicksPerEighth + 100;
    BeatTable& beats = doc.beatTable();
    beats.init(ticks, 0.01, doc.recogMethod(), RecogInstrSet());
    for (int tick = 0, i = 0; tick < ticks; tick += 2 * kEditDockBenchTicksPerEighth, ++i)
        beats.beats.append(BeatInfo{tick, i / 4 + 1, i % 4});
    beats.calcTempoMap();
    VoiceTable& voices = doc.voiceTable();
    voices.setDefaultLayout(0, kEditDockBenchVoices);
    for (VoiceValues& v : voices.voiceValues())
        v.active = false;
    RecogResult& result = doc.result();
    result.reset(kEditDockBenchVoices);
    for (int v = 0; v < kEditDockBenchVoices; ++v) {
        QVector<RecogTone>& tones = result.tones[v];
        tones.reserve(kEditDockBenchPerVoice);
        for (int i = 0; i < kEditDockBenchPerVoice; ++i) {
            RecogTone t;
            t.pitch = 40 + v * 5 + (i * 7) % 12;
            t.velocity = 60 + (i * 13) % 60;
            t.beginSample = i * kEditDockBenchTicksPerEighth;
            t.endSample = (i + 1) * kEditDockBenchTicksPerEighth - (i % 3);
            t.rhythmBegin = CFraction(i, 8);
            t.rhythmEnd = CFraction(i + 1, 8);
            tones.append(t);
        }
    }
    result.updateIndices(-1, true, true);
    result.calcScorePositions(-1, beats);
    RecogHarmonies& harmonies = doc.harmonies();
    harmonies.params.active = false;
    for (int b = 0; b < kEditDockBenchPerVoice / 8; ++b) {
        RecogHarmony h;
        h.chord = CChord(2, (b * 7) % 12, (b * 7) % 12);
        h.begin = CFraction(b, 1);
        h.end = CFraction(b + 1, 1);
        harmonies.harmonies.append(h);
    }
    harmonies.resort();
    doc.recalcVoiceChords();
}

void BM_EditDockRefreshAllTonesMarked(benchmark::State& state)
{
    Kernel kernel;
    Gui gui;
    auto* doc = new RecogDoc;
    editDockBenchFill(*doc);
    const int samples = kEditDockBenchPerVoice * kEditDockBenchTicksPerEighth + 100;
    doc->setAnalysisFormat(3, 1, samples, samples * 0.01);
    kernel.docManager()->addDoc(doc);
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    QElapsedTimer waited;
    waited.start();
    while (!(edit->currRecogView() && edit->currRecogView()->recogDoc() == doc) && waited.elapsed() < 30000)
        QApplication::processEvents();
    RecogView* view = edit->currRecogView();
    if (!view || !view->canEdit()) {
        state.SkipWithError("no editable transcription view");
        return;
    }
    view->setDisplayMode(RecogView::DisplayPost);
    QVector<RecogSelTone> all;
    all.reserve(kEditDockBenchVoices * kEditDockBenchPerVoice);
    for (int v = 0; v < kEditDockBenchVoices; ++v)
        for (int i = 0; i < kEditDockBenchPerVoice; ++i)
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
    waited.restart();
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
