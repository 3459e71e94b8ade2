// The edit manager's refresh after a selection change in a large
// transcription, offscreen: all tones selected, then the enabling rules of
// every action (updateActions) and the manager's own widgets
// (updateWidgets(0)). On the 10-minute, 8-voice transcription (about 6,000
// tones) and on its dense form (about 20,000 tones). Each figure is also
// given as a ratio to one frame of 16.7 ms; required: at most 0.3.
//
// Run: build-dir/bin/EditManagerBench   (or scripts/bench.sh EditManagerBench)
#include "BenchQuietGui.h"
#include "BenchRecording.h"
#include "BenchTranscription.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double kEditBenchFrameMs = 16.7;

void runEditManagerRefresh(benchmark::State& state, CFraction lengthScale)
{
    Kernel kernel;
    Gui gui;
    auto* doc = new RecogDoc;
    benchtrans::fillTenMinutes(doc->beatTable(), doc->voiceTable(), doc->result(), doc->harmonies(), 1, lengthScale);
    for (int v = 0; v < doc->result().tones.size(); ++v)
        doc->result().updateIndices(v, true, true);
    doc->setAnalysisFormat(3, 1, benchtrans::kBars * 200, benchtrans::kBars * 2.0);
    kernel.docManager()->addDoc(doc);
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    QElapsedTimer waited;
    waited.start();
    while (!edit->currRecogView() && waited.elapsed() < 30000)
        QApplication::processEvents();
    RecogView* view = edit->currRecogView();
    if (!view) {
        state.SkipWithError("no transcription view");
        return;
    }
    // Every tone selected.
    QVector<RecogSelTone> all;
    const auto& voices = doc->result().tones;
    for (int v = 0; v < voices.size(); ++v) {
        for (int i = 0; i < voices[v].size(); ++i)
            all.append(RecogSelTone(v, i));
    }
    RecogSel sel;
    sel.setTones(all);
    view->setSelection(sel, false);
    if (!view->selection().isTones() || !view->canEdit()) {
        state.SkipWithError("no editable tone selection");
        return;
    }
    double totalMs = 0.0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        edit->updateActions();
        edit->updateWidgets(0);
        totalMs += t.nsecsElapsed() / 1e6;
    }
    const double ms = totalMs / double(state.iterations());
    state.counters["tones"] = benchtrans::toneCount(doc->result());
    state.counters["frame_ratio"] = ms / kEditBenchFrameMs;
    state.counters["budget_ratio"] = 0.3;
}

void BM_EditManagerRefresh6k(benchmark::State& state)
{
    runEditManagerRefresh(state, CFraction(1, 1));
}

void BM_EditManagerRefresh20k(benchmark::State& state)
{
    runEditManagerRefresh(state, CFraction(3, 10));
}

} // namespace

BENCHMARK(BM_EditManagerRefresh6k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditManagerRefresh20k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
