// The assistant's score preview after one edit, offscreen, in the shown main
// window: the synthetic transcriptions of BenchTranscription.h on staves of
// two voices, the 3-minute, 4-voice piece (90 bars, about 1,000 tones) and
// the 10-minute, 8-voice one (300 bars, about 6,000 tones).
//
// Each run switches the triplets of the quantisation (one undoable edit that
// makes the export score out of date; outside the timing), then rebuilds the
// preview as the assistant does when its delay ends: the export build through
// the assistant's exporter, then the preview layout (the score shown in the
// preview, zoomed to the page width and its visible pages painted).
//
// Reported: the manual time is build plus layout; the counters give both
// parts, the tones, the pages and the share of the budget (1 s for the
// 3-minute piece; the 10-minute piece has none). The build's time lies mostly
// in the library's division into systems (RecogExportBench with
// ONDIVO_BENCH_PHASES=1 prints the phases).
//
// Run: build-dir/bin/AssistantPreviewBench   (or scripts/bench.sh AssistantPreviewBench)

#include "BenchQuietGui.h"
#include "BenchTranscription.h"

#include "app/Kernel.h"
#include "assistant/MainWidgetLight.h"
#include "dialogs/ScoreMiniPreview.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogSel.h"
#include "export/RecogExport.h"
#include "music/CTempoMap.h"
#include "scoreedit/ZoreduvDoc.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "utility/ClockDelay.h"
#include "views/RecogView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

// Runs events until done holds (at most a minute).
template <class F>
bool assistantBenchWait(F done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void BM_AssistantPreviewAfterEdit(benchmark::State& state)
{
    const bool tenMinutes = state.range(0) != 0;
    RecogView::setIntroTimeScale(0.0);
    Kernel kernel;
    auto gui = std::make_unique<Gui>();
    MainWindow* window = gui->mainWindow();
    window->resize(1600, 1000);
    window->show();
    MainWidgetLight* light = window->mainWidgetLight();

    auto* doc = new RecogDoc;
    if (tenMinutes)
        benchtrans::fillTenMinutes(doc->beatTable(), doc->voiceTable(), doc->result(), doc->harmonies(), 2);
    else
        benchtrans::fillThreeMinutes(doc->beatTable(), doc->voiceTable(), doc->result(), doc->harmonies(), 2);
    const int columns = doc->beatTable().sampleCount;
    doc->setAnalysisFormat(3, 1, columns, columns / 100.0);
    // 0.01 s ticks, 120 quarter notes a minute: a bar lasts 2 s (200 ticks).
    doc->beatTable().tickLength = 0.01;
    doc->beatTable().tempoMap = CTempoMap(2.0);
    doc->recalcVoiceChords();
    kernel.docManager()->addDoc(doc);
    if (!assistantBenchWait([&] { return light->currDoc() == doc && light->preview()->doc(); })) {
        state.SkipWithError("the assistant shows no preview of the piece");
        return;
    }

    double buildMs = 0.0;
    double layoutMs = 0.0;
    int pages = 0;
    for (auto _ : state) {
        RecogSel sel;
        auto* op = new RecogOpQuantDrag(doc, sel);
        CQuantSettings quant = doc->result().quant;
        quant.triplet = quant.triplet ? 0 : 1;
        const bool changed = op->setNew(quant);
        doc->editor()->execOp(op, QStringLiteral("Triolen"), changed, &sel);
        light->previewTimer()->stop();
        if (!light->exporter()->needsUpdate()) {
            state.SkipWithError("the edit left the export score up to date");
            break;
        }

        const auto start = std::chrono::steady_clock::now();
        ZoreduvDoc* score = light->exporter()->updateExportDoc(doc);
        const auto built = std::chrono::steady_clock::now();
        showInPreview(light->preview(), score, false);
        light->preview()->viewport()->repaint();
        const auto shown = std::chrono::steady_clock::now();

        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        buildMs += std::chrono::duration<double, std::milli>(built - start).count();
        layoutMs += std::chrono::duration<double, std::milli>(shown - built).count();
        pages = score ? score->numPages() : 0;
    }
    const double runs = std::max<double>(1.0, double(state.iterations()));
    state.counters["build_ms"] = buildMs / runs;
    state.counters["layout_ms"] = layoutMs / runs;
    state.counters["tones"] = benchtrans::toneCount(doc->result());
    state.counters["pages"] = pages;
    if (!tenMinutes)
        state.counters["budget_share"] = (buildMs + layoutMs) / runs / 1000.0;
    gui.reset();
}

} // namespace

BENCHMARK(BM_AssistantPreviewAfterEdit)
    ->ArgName("tenMinutes")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
