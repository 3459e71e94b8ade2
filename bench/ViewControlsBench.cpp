// Painting of two view controls at their largest everyday loads:
//
// - the sound bar's time slider (800 x 24 pixels) with one marker per beat of
//   a 10-minute piece at 120 bpm (1,200 markers); budget 2 ms a paint;
// - the tempo range popup with the tempo curve of a piece of 2,000 bars;
//   budget 5 ms a paint.
//
// Each paint renders the widget into an image (QWidget::render), so the
// figure includes the base widgets' own painting. Reported: ms per paint and
// its ratio to the budget.
//
// Run: build-dir/bin/ViewControlsBench   (or scripts/bench.sh ViewControlsBench)

#include "BenchQuietGui.h"
#include "BenchRecording.h"

#include "bars/SoundSlider.h"
#include "menus/TempoRangeMenu.h"
#include "document/RecogDoc.h"
#include "recog/BeatTable.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

template <typename Fn>
double viewControlsMsOf(Fn fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void renderInto(QWidget* w, QImage& image)
{
    QPainter painter(&image);
    w->render(&painter);
}

void BM_SoundSliderMarkers(benchmark::State& state)
{
    SoundSlider slider;
    slider.resize(800, 24);
    const double length = 600.0;
    QVector<SoundSliderMarker> markers;
    for (int i = 0; i < 1200; ++i)
        markers.append(SoundSliderMarker{ i * 0.5, i % 4 == 0 ? 0 : (i % 16 == 1 ? 1 : 0) });
    markers.append(SoundSliderMarker{ 123.4, 2 });
    slider.setLength(length);
    slider.setPosition(200.0);
    slider.setMarkers(markers);
    QImage image(slider.size(), QImage::Format_ARGB32_Premultiplied);
    renderInto(&slider, image);
    double ms = 0.0;
    for (auto _ : state) {
        ms = viewControlsMsOf([&] { renderInto(&slider, image); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["markers"] = markers.size();
    state.counters["ms"] = ms;
    state.counters["budget"] = ms / 2.0;
}

void BM_TempoRangeCurve(benchmark::State& state)
{
    const int bars = 2000;
    auto doc = std::make_unique<RecogDoc>();
    const double barSeconds = 2.0;
    doc->setAnalysisFormat(3, 1, bars * 200, bars * barSeconds);
    BeatTable& beats = doc->beatTable();
    const int beatTicks = int(std::lround(barSeconds / 4.0 / beats.tickLength));
    for (int bar = 0; bar <= bars; ++bar) {
        // A tempo that wanders a little from bar to bar.
        const int wobble = (bar * 7) % 5 - 2;
        for (int beat = 0; beat < 4; ++beat)
            beats.beats.append(BeatInfo{ (bar * 4 + beat) * beatTicks + wobble, bar, beat });
    }
    auto view = std::make_unique<RecogView>(doc.get());
    TempoRangeMenu menu;
    menu.setView(view.get());
    menu.adjustSize();
    QImage image(menu.size(), QImage::Format_ARGB32_Premultiplied);
    renderInto(&menu, image);
    double ms = 0.0;
    for (auto _ : state) {
        ms = viewControlsMsOf([&] { renderInto(&menu, image); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["bars"] = bars;
    state.counters["ms"] = ms;
    state.counters["budget"] = ms / 5.0;
}

} // namespace

BENCHMARK(BM_SoundSliderMarkers)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempoRangeCurve)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
