// The tone-area voice recogniser (NeuroRecog::doRecog, recognition method 3)
// on the tone areas of a synthesised 3-minute four-voice mono recording at
// 44.1 kHz (bass, tenor, alto and soprano, BenchRecording.h), with four
// ensemble voices of overlapping ranges in one group. The spectrum, the tone
// carpet and the tone areas (all five levels) are computed first and not
// timed. The recogniser uses no threads.
//
// Reported: wall time of the recognition, the speed relative to real time,
// the segments at the default level and the tones found.
//
// Run: build-dir/bin/NeuroRecogBench   (or scripts/bench.sh NeuroRecogBench)

#include "BenchCarpet.h"

#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneAreaData.h"
#include "music/CTempoMap.h"
#include "neural/NeuroRecog.h"
#include "neural/RecogParams.h"
#include "tools/Tools.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

const int neuroRecogBench_seconds = 180;

void BM_NeuroRecogThreeMinutesFourVoices(benchmark::State& state)
{
    std::unique_ptr<CWavePool> pool = benchrec::fourVoiceRecording(neuroRecogBench_seconds);
    benchrec::CarpetScene scene;
    if (!scene.build(pool.get())) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }
    ToneAreaData areas;
    ToneAreaCalc calc;
    calc.calc(&scene.recog, &areas, true, nullptr);

    QVector<EnsRecogValues> voices(4);
    const int ranges[4][2] = {{36, 60}, {50, 72}, {57, 80}, {64, 92}};
    for (int v = 0; v < 4; ++v) {
        voices[v].instrSet = 1;
        voices[v].minPitch = ranges[v][0];
        voices[v].maxPitch = ranges[v][1];
    }
    const RecogParams params;
    NeuroRecog recog;
    recog.init(&scene.recog);
    double seconds = 0.0;
    size_t tones = 0;
    for (auto _ : state) {
        std::vector<std::vector<ToneSeg>> result;
        const auto start = std::chrono::steady_clock::now();
        recog.doRecog(&areas, params, voices, -1, CTempoMap(), 0, result, nullptr, nullptr);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        tones = 0;
        for (const auto& v : result)
            tones += v.size();
    }
    state.counters["recog_s"] = seconds;
    state.counters["x_realtime"] = seconds > 0.0 ? neuroRecogBench_seconds / seconds : 0.0;
    state.counters["segments"] = areas.summaryValue(params.levelIndex());
    state.counters["tones"] = double(tones);
}

} // namespace

BENCHMARK(BM_NeuroRecogThreeMinutesFourVoices)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
