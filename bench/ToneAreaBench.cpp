// The tone-area analysis (ToneAreaCalc::calc with all five levels, on one
// thread as the document runs it) of a synthesised 3-minute four-voice mono
// recording at 44.1 kHz: bass, tenor, alto and soprano play harmonic tones
// (six partials, attack and decay) in different rhythms over a chord
// progression, plus a little noise. Its spectrum (100 samples per second,
// Gaussian window of 0.1 s, bins up to 5 kHz) and tone carpet (pitches 21 to
// 108) are computed first and not timed.
//
// Reported: wall time of the analysis, the speed relative to real time, the
// resident memory before the analysis (base, with the audio, spectrum and
// carpet) and its peak during it (VmHWM, reset before the run), and the
// segments found at level 2.
//
// Run: build-dir/bin/ToneAreaBench   (or scripts/bench.sh ToneAreaBench)

#include "BenchCarpet.h"

#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneAreaData.h"
#include "tools/Tools.h"

#include <QString>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

const int toneAreaBench_seconds = 180;

void BM_ToneAreasOfThreeMinutesFourVoices(benchmark::State& state)
{
    std::unique_ptr<CWavePool> pool = benchrec::fourVoiceRecording(toneAreaBench_seconds);
    benchrec::CarpetScene scene;
    if (!scene.build(pool.get())) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }

    // The analysis itself runs on this thread only.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    double seconds = 0.0, baseMb = 0.0, peakMb = 0.0;
    int segments = 0;
    for (auto _ : state) {
        ToneAreaData data;
        ToneAreaCalc calc;
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        calc.calc(&scene.recog, &data, true, nullptr);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        peakMb = benchrec::statusMb("VmHWM:");
        segments = data.summaryValue(2);
        benchmark::DoNotOptimize(data.areaAmplMax());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(idealThreadCount());
    state.counters["analysis_s"] = seconds;
    state.counters["x_realtime"] = seconds > 0.0 ? toneAreaBench_seconds / seconds : 0.0;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["segments_L2"] = segments;
}

} // namespace

BENCHMARK(BM_ToneAreasOfThreeMinutesFourVoices)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
