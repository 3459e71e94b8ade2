// Short-time spectrum of a synthesised 10-minute stereo recording at
// 44.1 kHz (mean of both channels, 100 spectrum samples per second, Gaussian
// window of 4096 samples, bins up to 5.5 kHz, regrouping and deviations: the
// settings of a document analysis) with 1, 2 and all cores.
//
// Reported per run: wall time, the spectrum's size, the process's resident
// memory before the run (base, with the pools) and its peak during the run
// (VmHWM, reset before each run), and the speed relative to real time. A summary with the speed-up over one core
// follows the table.
//
// Run: build-dir/bin/SpectrumBench   (or scripts/bench.sh)

#include "BenchRecording.h"

#include "audio/CWavePool.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "tools/Tools.h"

#include <QString>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kSpectrumBenchRate = benchrec::kRate;
constexpr int kSpectrumBenchSeconds = benchrec::kSeconds;

std::map<int, double>& spectrumBenchSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

void BM_SpectrumOfTenMinutesStereo(benchmark::State& state)
{
    const benchrec::Pools& pools = benchrec::tenMinuteStereo();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : idealThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const int n = pools.left->numSamples();
    const int fftSize = fftSizeForWindow(0.1, kSpectrumBenchRate);

    double peakMb = 0.0;
    double baseMb = 0.0;
    double spectrumMb = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        QString error;
        std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
            pools.left.get(), pools.right.get(), 0, 0, n - 1, fftSize, 100.0, 1, 2.0, true, true, 5000.0, &error,
            nullptr));
        const auto stop = std::chrono::steady_clock::now();
        if (!spectrum) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(stop - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        spectrumMb = double(spectrum->numSamples()) * spectrum->numFrqs() * sizeof(CSpecSample::Element) / 1e6;
        benchmark::DoNotOptimize(spectrum->sample(spectrum->numSamples() / 2).values[40]);
    }
    QThreadPool::globalInstance()->setMaxThreadCount(idealThreadCount());

    const double perRun = state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
    spectrumBenchSeconds()[threads] = perRun;
    const double poolsMb = 2.0 * n * sizeof(float) / 1e6;
    state.counters["cores"] = threads;
    state.counters["pools_MB"] = poolsMb;
    state.counters["spectrum_MB"] = spectrumMb;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["x_realtime"] = perRun > 0.0 ? kSpectrumBenchSeconds / perRun : 0.0;
}

} // namespace

BENCHMARK(BM_SpectrumOfTenMinutesStereo)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0) // all cores
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (!benchrec::runBenchmarks(argc, argv))
        return 1;
    benchrec::printSpeedUps(std::string("Spectrum of ") + std::to_string(kSpectrumBenchSeconds) + " s stereo at " + std::to_string(kSpectrumBenchRate) + " Hz, speed-up over 1 core:", spectrumBenchSeconds());
    return 0;
}
