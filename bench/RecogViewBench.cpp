// The transcription view on a 10-minute, 8-voice transcription over the
// tone carpet of a synthesised 10-minute recording (its spectrum and carpet
// as a document computes them), the carpet widget at 1920 x 1080:
//
// - the carpet background of the whole widget (pitch grid and carpet image)
//   at full zoom-out and at a 4-second zoom, grey and coloured, pixel ratio
//   1 and 2; "cold" is the first paint at a place of the piece not painted
//   before (the carpet cache's entries are made there), "warm" the same
//   paint again;
// - a 1-pixel scroll of the time axis with the repaint of the widget (the
//   cached background scrolls; only the new strip is painted);
// - the tone stripe update with 20,000 tones and a voice filter on.
//
// Each figure is also given as a ratio to one frame of 16.7 ms. Required:
// warm full repaints at pixel ratio 1 at most 1.0, the scroll at most 0.1,
// the stripe update at most 0.3; pixel ratio 2 is reported.
//
// Run: build-dir/bin/RecogViewBench   (or scripts/bench.sh RecogViewBench)

#include "BenchCarpet.h"
#include "BenchTranscription.h"

#include "document/RecogDoc.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "views/RecogView.h"
#include "views/ToneStripeLayout.h"
#include "views/ToneWidget.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kFrameMs = 16.7;

struct RecogViewBenchScene
{
    std::unique_ptr<CWavePool> pool;
    benchrec::CarpetScene carpet;
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    bool ok = false;
    QString error;

    RecogViewBenchScene()
    {
        pool = benchrec::fourVoiceRecording(benchrec::kSeconds);
        if (!carpet.build(pool.get())) {
            error = carpet.error;
            return;
        }
        const int columns = carpet.spectrum->numSamples();
        doc = std::make_unique<RecogDoc>();
        benchtrans::fillTenMinutes(doc->beatTable(), doc->voiceTable(), doc->result(), doc->harmonies());
        for (int v = 0; v < doc->result().tones.size(); ++v)
            doc->result().updateIndices(v, true, true);
        doc->setAnalysisFormat(3, 1, columns, columns / 100.0);
        view = std::make_unique<RecogView>(doc.get());
        view->resize(2100, 1300);
        view->show();
        QApplication::processEvents();
        ToneWidget* w = view->toneWidget();
        view->resize(view->width() + 1920 - w->width(), view->height() + 1080 - w->height());
        QApplication::processEvents();
        w->setCarpetSource(std::make_unique<ToneRecogCarpetSource>(&carpet.recog, columns));
        RecogViewSettings s = view->viewSettings();
        s.showBackgr = true;
        view->setViewSettings(s);
        view->setIntensity(RecogView::IntensBackgr, 100.0, false);
        ok = true;
    }

    ToneWidget* widget() const { return view->toneWidget(); }

    // Zoom: full (the whole piece in the widget) or 4 seconds across it,
    // scrolled to start at the given second.
    void place(bool full, double startSecond)
    {
        ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
        if (full) {
            view->setZoom(RecogView::ZoomTime, time->minZoomF());
            time->setX1(0.0);
        } else {
            view->setZoom(RecogView::ZoomTime, widget()->width() / 400.0); // 400 columns = 4 s
            time->setX1(startSecond * 100.0);
        }
        QApplication::processEvents();
    }

    void setColours(bool colours)
    {
        RecogViewSettings s = view->viewSettings();
        s.backgrColors = colours;
        view->setViewSettings(s);
    }
};

RecogViewBenchScene& scene()
{
    static RecogViewBenchScene s;
    return s;
}

double msOf(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// range(0): 1 full zoom-out, 0 the 4-second zoom; range(1): 1 coloured;
// range(2): pixel ratio.
void BM_CarpetBackground(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const bool full = state.range(0) != 0;
    const bool colours = state.range(1) != 0;
    const qreal dpr = qreal(state.range(2));
    s.setColours(colours);
    // A place of the piece no earlier configuration painted.
    static double nextStart = 10.0;
    nextStart += 37.0;
    if (nextStart > 550.0)
        nextStart = 10.0;
    s.place(full, nextStart);
    const QRect rect = s.widget()->clientRect();
    const double cold = msOf([&] { s.widget()->renderBackgr(rect, dpr); });
    double warm = 0.0;
    for (auto _ : state) {
        warm = msOf([&] { benchmark::DoNotOptimize(s.widget()->renderBackgr(rect, dpr)); });
        state.SetIterationTime(warm / 1000.0);
    }
    // The carpet image alone (without the fill, the pitch grid and drawing).
    const double image = msOf([&] { benchmark::DoNotOptimize(s.widget()->carpetImage(rect, dpr)); });
    state.counters["image_ms"] = image;
    state.counters["cold_ms"] = cold;
    state.counters["warm_ms"] = warm;
    state.counters["cold_frames"] = cold / kFrameMs;
    state.counters["warm_frames"] = warm / kFrameMs;
}

void BM_ScrollOnePixel(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    s.setColours(state.range(0) != 0);
    s.place(false, 200.0);
    ToneWidget* w = s.widget();
    w->repaint();
    ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] {
            time->setX1(time->x1() + 1.0 / time->zoomF());
            w->repaint();
        });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// 20,000 tones in 8 voices: runs of eighths and quarters with overlaps
// between neighbouring voices at the same pitch.
void fillTwentyThousandTones(RecogDoc& doc)
{
    RecogResult& r = doc.result();
    r.reset(benchtrans::kVoices);
    for (int v = 0; v < benchtrans::kVoices; ++v) {
        QVector<RecogTone>& list = r.tones[v];
        CFraction pos(0, 1);
        for (int i = 0; i < 2500; ++i) {
            RecogTone t;
            t.pitch = 48 + (i * 7 + v * 3) % 24;
            const CFraction len = (i % 3 == 0) ? CFraction(1, 4) : CFraction(1, 8);
            t.rhythmBegin = t.quantBegin = pos;
            t.rhythmEnd = t.quantEnd = pos + len + CFraction(v % 2, 16);
            t.beginSample = int(pos.toDouble() * 200.0);
            t.endSample = int(t.rhythmEnd.toDouble() * 200.0) + 1;
            list.append(t);
            pos = pos + len;
        }
        r.updateIndices(v, true, true);
    }
}

void BM_StripeUpdate(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    static bool filled = false;
    if (!filled) {
        fillTwentyThousandTones(*s.doc);
        filled = true;
    }
    RecogViewSettings vs = s.view->viewSettings();
    vs.showTones = true;
    vs.voiceSel = VoiceSel(VoiceSel::Custom, { true, false, true, true, false, true, true, true });
    s.view->setViewSettings(vs);
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] { s.view->updateToneStripes(); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["tones"] = benchtrans::toneCount(s.doc->result());
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

} // namespace

BENCHMARK(BM_CarpetBackground)
    ->ArgNames({ "full", "colour", "dpr" })
    ->ArgsProduct({ { 1, 0 }, { 0, 1 }, { 1, 2 } })
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOnePixel)->ArgNames({ "colour" })->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripeUpdate)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    const bool ok = benchrec::runBenchmarks(argc, argv);
    scene().view.reset();
    return ok ? 0 : 1;
}
