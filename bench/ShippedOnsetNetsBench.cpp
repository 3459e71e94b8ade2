// The three shipped onset networks (models/) through the onset runner
// (TFW_Onsets::doRecog, the engine adapter using all cores) over the first
// three minutes of the synthesised stereo recording of BenchRecording.h
// (chords changing every half second). The spectrum (100 samples per second,
// Gaussian window of 0.1 s, bins up to 10 kHz), the tone carpet and a first
// recognition that loads the network are made before timing.
//
// Reported per network: wall time of one recognition (input features, the
// network over 3500-sample windows in batches of four, the result matrices),
// the part of it spent on the input features alone, and the speed as a
// multiple of real time.
//
// Run: build-dir/bin/ShippedOnsetNetsBench   (or scripts/bench.sh ShippedOnsetNetsBench)

#include "BenchRecording.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneRecog.h"
#include "neural/NetInputFeatures.h"
#include "neural/TFW_Onsets.h"
#include "recog/RecogInstrSet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

const int shippedOnsetNetsBench_seconds = 180;
QString shippedOnsetNetsBench_modelsDir;

struct ShippedOnsetNetsBench_Scene
{
    std::unique_ptr<CWavePool> left;
    std::unique_ptr<CWavePool> right;
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog recog;
};

// The analysis of the recording's first three minutes, made once.
ShippedOnsetNetsBench_Scene* shippedOnsetNetsBench_scene(QString* error)
{
    static std::unique_ptr<ShippedOnsetNetsBench_Scene> scene;
    if (scene)
        return scene.get();
    const benchrec::Pools& pools = benchrec::tenMinuteStereo();
    const int n = benchrec::kRate * shippedOnsetNetsBench_seconds;
    std::unique_ptr<ShippedOnsetNetsBench_Scene> s(new ShippedOnsetNetsBench_Scene);
    s->left.reset(new CWavePool(n));
    s->right.reset(new CWavePool(n));
    s->left->setSampleRate(benchrec::kRate);
    s->right->setSampleRate(benchrec::kRate);
    std::copy_n(pools.left->samples().data(), n, s->left->samples().data());
    std::copy_n(pools.right->samples().data(), n, s->right->samples().data());
    s->spectrum.reset(Wave_createFFTSpectrumFromPool(s->left.get(), s->right.get(), 0, 0, n - 1,
                                                     fftSizeForWindow(0.1, benchrec::kRate), 100.0, 1, 2.0, true, true,
                                                     10000.0, error, nullptr));
    if (!s->spectrum)
        return nullptr;
    s->carpet.setNumSamples(s->spectrum->numSamples());
    s->recog.init(s->spectrum.get(), nullptr, &s->carpet, 21, 108, 440.0);
    s->recog.calcCarpet(0, s->spectrum->numSamples() - 1, nullptr);
    scene = std::move(s);
    return scene.get();
}

void BM_ShippedOnsetNetOverThreeMinutes(benchmark::State& state)
{
    const RecogInstrSet sets[3] = {RecogInstrSet(RecogInstrSet::PianoOnly, false, 1),
                                   RecogInstrSet(RecogInstrSet::Classical, false, 1),
                                   RecogInstrSet(RecogInstrSet::Pop, true, 7)};
    const RecogInstrSet& set = sets[state.range(0)];
    QString error;
    ShippedOnsetNetsBench_Scene* scene = shippedOnsetNetsBench_scene(&error);
    if (!scene) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QTemporaryDir decipherDir;
    TFW_Onsets runner(TFModelLocation{decipherDir.path(), shippedOnsetNetsBench_modelsDir});
    // Loads (deciphers) the network and fills the recogniser's caches.
    if (!runner.doRecog(&scene->recog, set, nullptr)) {
        state.SkipWithError(runner.lastError().toStdString().c_str());
        return;
    }
    state.SetLabel(runner.modelName().toStdString());
    double seconds = 0.0;
    double featureSeconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        NetInputFeatures features;
        features.calc(&scene->recog, QStringLiteral("a"), nullptr);
        featureSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        const bool done = runner.doRecog(&scene->recog, set, nullptr);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!done) {
            state.SkipWithError(runner.lastError().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(runner.onsetMatrices[3]->value(40, 100));
    }
    state.counters["recog_s"] = seconds;
    state.counters["features_s"] = featureSeconds;
    state.counters["x_realtime"] = seconds > 0.0 ? shippedOnsetNetsBench_seconds / seconds : 0.0;
}

} // namespace

BENCHMARK(BM_ShippedOnsetNetOverThreeMinutes)
    ->DenseRange(0, 2)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The models folder that the build fills beside the programs.
    shippedOnsetNetsBench_modelsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/models");
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
