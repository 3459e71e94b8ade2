// Tone carpet of the synthesised 10-minute stereo recording of SpectrumBench
// (its spectrum: mean of both channels, 100 samples per second, Gaussian
// window of 4096 samples, bins up to 5 kHz, regrouping and deviations; the
// carpet over pitches 21 .. 108 at 440 Hz, as a document computes it) with
// 1, 2 and all cores.
//
// Reported per run: wall time of the carpet, the speed relative to real time,
// the resident memory before the carpet (base, with the audio and the
// spectrum) and its peak during it (VmHWM, reset before each run), the points
// of the carpet, its CPU time (all threads) with the context switches of the
// process (waits: voluntary, e.g. for a lock; preempted: by other
// processes), and the time of the spectrum at the same core count. A
// summary follows with the speed-up over one core (it must be at least 1.6x
// from 1 to 2 cores) and the carpet's cost as a multiple of the spectrum's.
//
// Run: build-dir/bin/ToneCarpetBench   (or scripts/bench.sh ToneCarpetBench)

#include "BenchRecording.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneRecog.h"
#include "tools/Tools.h"

#include <QString>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct ToneCarpetBenchRun
{
    double carpetSeconds = 0.0;
    double carpetCpuSeconds = 0.0;
    double spectrumSeconds = 0.0;
};

// The CPU time of the whole process (all threads) in seconds, and its
// voluntary (waiting, e.g. for a lock) and involuntary (preempted by other
// processes) context switches.
struct ToneCarpetBenchUsage
{
    double cpuSeconds;
    double waits;
    double preemptions;
};

ToneCarpetBenchUsage toneCarpetBenchUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 + double(usage.ru_stime.tv_sec) +
                usage.ru_stime.tv_usec / 1e6,
            double(usage.ru_nvcsw), double(usage.ru_nivcsw)};
}

std::map<int, ToneCarpetBenchRun>& toneCarpetBenchRuns()
{
    static std::map<int, ToneCarpetBenchRun> runs;
    return runs;
}

double toneCarpetBenchSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ToneCarpetOfTenMinutesStereo(benchmark::State& state)
{
    const benchrec::Pools& pools = benchrec::tenMinuteStereo();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : idealThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const int n = pools.left->numSamples();
    const int fftSize = fftSizeForWindow(0.1, benchrec::kRate);

    ToneCarpetBenchRun run;
    double peakMb = 0.0;
    double baseMb = 0.0;
    double points = 0.0;
    double waits = 0.0;
    double preemptions = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        QString error;
        std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
            pools.left.get(), pools.right.get(), 0, 0, n - 1, fftSize, 100.0, 1, 2.0, true, true, 5000.0, &error,
            nullptr));
        run.spectrumSeconds = toneCarpetBenchSince(start);
        if (!spectrum) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }

        CToneCarpet carpet;
        carpet.setNumSamples(spectrum->numSamples());
        ToneRecog recog;
        recog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0);
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const ToneCarpetBenchUsage before = toneCarpetBenchUsage();
        start = std::chrono::steady_clock::now();
        recog.calcCarpet(0, spectrum->numSamples() - 1, nullptr);
        run.carpetSeconds = toneCarpetBenchSince(start);
        const ToneCarpetBenchUsage after = toneCarpetBenchUsage();
        run.carpetCpuSeconds = after.cpuSeconds - before.cpuSeconds;
        waits = after.waits - before.waits;
        preemptions = after.preemptions - before.preemptions;
        state.SetIterationTime(run.carpetSeconds);
        peakMb = benchrec::statusMb("VmHWM:");
        points = 0.0;
        for (int i = 0; i < carpet.numSamples(); ++i)
            points += double(carpet.sample(i).points.size());
        benchmark::DoNotOptimize(carpet.sample(carpet.numSamples() / 2).points.data());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(idealThreadCount());

    toneCarpetBenchRuns()[threads] = run;
    state.counters["cores"] = threads;
    state.counters["carpet_s"] = run.carpetSeconds;
    state.counters["carpet_cpu_s"] = run.carpetCpuSeconds;
    state.counters["spectrum_s"] = run.spectrumSeconds;
    state.counters["x_realtime"] = run.carpetSeconds > 0.0 ? benchrec::kSeconds / run.carpetSeconds : 0.0;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["points_M"] = points / 1e6;
    state.counters["waits"] = waits;
    state.counters["preempted"] = preemptions;
}

} // namespace

BENCHMARK(BM_ToneCarpetOfTenMinutesStereo)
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

    const std::map<int, ToneCarpetBenchRun>& runs = toneCarpetBenchRuns();
    const auto one = runs.find(1);
    if (one != runs.end() && one->second.carpetSeconds > 0.0) {
        std::printf("\nTone carpet of %d s stereo at %d Hz:\n", benchrec::kSeconds, benchrec::kRate);
        std::printf("  cores   carpet   x realtime   speed-up   busy cores   spectrum   carpet / spectrum\n");
        for (const auto& entry : runs) {
            const ToneCarpetBenchRun& r = entry.second;
            std::printf("  %5d  %6.2f s  %9.1fx  %8.2fx  %10.2f  %7.2f s  %10.1fx\n", entry.first, r.carpetSeconds,
                        benchrec::kSeconds / r.carpetSeconds, one->second.carpetSeconds / r.carpetSeconds,
                        r.carpetCpuSeconds / r.carpetSeconds, r.spectrumSeconds,
                        r.spectrumSeconds > 0.0 ? r.carpetSeconds / r.spectrumSeconds : 0.0);
        }
        std::printf("  (busy cores: CPU time of the process during the carpet / its wall time)\n");
    }
    return 0;
}
