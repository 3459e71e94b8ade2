// The live score preview under the tone carpet, offscreen: the 300 bars of
// the ten-minute transcription (BenchTranscription.h) on 4 staves of 2
// voices, the preview 1,600 pixels wide showing about 8 bars.
//
// Cases:
// - ToneEdit: one tone's pitch changed (ChangedTones | ChangedVoiceChords,
//   the end of the notation unchanged) until the preview is repainted: pages
//   invalidated, the visible pages filled again and drawn. The voice chords
//   are rebuilt before the clock starts (VoiceChordsBench times that).
//   Goal: one 60 Hz frame (16 ms), as a tone drag files an edit at every
//   mouse step.
// - TimeSignature: 4/4 and 3/4 in turn (ChangedBeats): the preview document
//   rebuilt over about 300 systems, the page widths set and the first paint.
//   Goal: 100 ms, a deliberate edit.
//
// Reported: ms per edit and its share of the goal.
//
// Run: build-dir/bin/ScorePreviewBench   (or scripts/bench.sh ScorePreviewBench)

#include "BenchQuietGui.h"
#include "BenchTranscription.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "export/VoiceChordModel.h"
#include "music/CTempoMap.h"
#include "score/ScoreWidget.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "view/ZoreduvView.h"
#include "views/RecogView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <memory>

namespace {

struct ScorePreviewBenchScene
{
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    ScoreWidget* preview = nullptr;

    ScorePreviewBenchScene()
    {
        kernel = std::make_unique<Kernel>();
        doc = std::make_unique<RecogDoc>();
        benchtrans::fillTenMinutes(doc->beatTable(), doc->voiceTable(), doc->result(), doc->harmonies(), 2);
        const int columns = benchtrans::kBars * 200;
        doc->setAnalysisFormat(3, 1, columns, columns / 100.0);
        // 0.01 s ticks, 120 quarter notes a minute: a bar lasts 2 s (200 ticks).
        doc->beatTable().tickLength = 0.01;
        doc->beatTable().tempoMap = CTempoMap(2.0);
        doc->recalcVoiceChords();
        view = std::make_unique<RecogView>(doc.get());
        view->resize(1800, 1000);
        view->show();
        QApplication::processEvents();
        preview = view->findChild<ScoreWidget*>(QStringLiteral("scoreWidget"));
        if (!preview)
            return;
        view->resize(view->width() + 1600 - preview->width(), view->height());
        QApplication::processEvents();
        // 8 bars of 2 s (200 columns each) across the 1,600 pixels.
        view->setZoom(RecogView::ZoomTime, preview->width() / 1600.0);
        view->scrollZoomWidget(RecogView::ZoomTime)->setX1(100 * 200.0);
        QApplication::processEvents();
        repaint();
    }

    void repaint() const { preview->scoreView()->viewport()->repaint(); }
};

// Made on first use, gone before the application object.
std::unique_ptr<ScorePreviewBenchScene>& sceneHolder()
{
    static std::unique_ptr<ScorePreviewBenchScene> s;
    return s;
}

ScorePreviewBenchScene& scene()
{
    if (!sceneHolder())
        sceneHolder() = std::make_unique<ScorePreviewBenchScene>();
    return *sceneHolder();
}

double scorePreviewBenchMs(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double totalMs, double changeMs, int count, double goalMs)
{
    const double ms = count ? totalMs / count : 0.0;
    state.counters["ms"] = ms;
    // Of it: the preview's reaction to the change (before the paint).
    state.counters["ms_change"] = count ? changeMs / count : 0.0;
    state.counters["of_goal"] = ms / goalMs;
    state.counters["systems"] = scene().preview->scoreDoc()->numSystems();
    state.counters["tones"] = benchtrans::toneCount(scene().doc->result());
}

void BM_ToneEdit(benchmark::State& state)
{
    ScorePreviewBenchScene& s = scene();
    if (!s.preview) {
        state.SkipWithError("no score preview in the transcription view");
        return;
    }
    // A tone in the shown bars (around bar 104) of voice 2.
    QVector<RecogTone>& tones = s.doc->result().tones[2];
    int index = 0;
    while (index + 1 < tones.size() && tones.at(index).rhythmBegin < CFraction(104, 1))
        ++index;
    double total = 0.0;
    double change = 0.0;
    int edits = 0;
    for (auto _ : state) {
        tones[index].pitch += (edits & 1) ? -1 : 1;
        s.doc->recalcVoiceChords({ 2 });
        const auto start = std::chrono::steady_clock::now();
        emit s.doc->si_changed(RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords);
        change += scorePreviewBenchMs(start);
        s.repaint();
        const double ms = scorePreviewBenchMs(start);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++edits;
    }
    report(state, total, change, edits, 16.0);
}

void BM_TimeSignature(benchmark::State& state)
{
    ScorePreviewBenchScene& s = scene();
    if (!s.preview) {
        state.SkipWithError("no score preview in the transcription view");
        return;
    }
    double total = 0.0;
    double change = 0.0;
    int edits = 0;
    for (auto _ : state) {
        s.doc->beatTable().musicTime = (edits & 1) ? CMusicTime(4, 4) : CMusicTime(3, 4);
        s.doc->recalcVoiceChords();
        const auto start = std::chrono::steady_clock::now();
        emit s.doc->si_changed(RecogDoc::ChangedBeats);
        change += scorePreviewBenchMs(start);
        s.repaint();
        const double ms = scorePreviewBenchMs(start);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++edits;
    }
    s.doc->beatTable().musicTime = CMusicTime(4, 4);
    s.doc->recalcVoiceChords();
    emit s.doc->si_changed(RecogDoc::ChangedBeats);
    report(state, total, change, edits, 100.0);
}

} // namespace

BENCHMARK(BM_ToneEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_TimeSignature)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QApplication app(argc, argv);
    const bool ok = benchrec::runBenchmarks(argc, argv);
    sceneHolder().reset();
    return ok ? 0 : 1;
}
