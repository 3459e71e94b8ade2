// Beat tracking of a synthesised 5-minute pop-style onset measure at the
// settings the beat table uses for a pop instrument set: 0.01 s ticks (no
// coarser grid), 50 to 210 bpm, scoring variant 2 with the pop weights; with
// 1 core and with all cores (set through the global thread pool's maximum).
//
// Reported per run: wall time, the process's resident memory before the run
// and its peak during the run (VmHWM, reset before each run), the number of
// beats found and how many lie within one tick of a drum hit. A summary with
// the speed-up over one core follows the table.
//
// Run: build-dir/bin/BeatTrackBench   (or scripts/bench.sh BeatTrackBench)

#include "recog/BeatRecog3.h"
#include "tools/Tools.h"

#include <QThreadPool>

#include "BenchRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kBeatTrackBenchSeconds = 300;
constexpr double kBeatTrackBenchTick = 0.01;
constexpr double kBeatTrackBenchBpm = 118.0;

struct BeatTrackBenchInput
{
    std::vector<double> O, D;
    std::vector<int> C, Bc;
    std::vector<int> hits; // ticks of the quarter-note drum hits
};

// Kick on beats 1 and 3, snare on 2 and 4, hi-hat eighths, a syncopated bass
// push before every other bar, a little noise; the distance measure is a
// slowly varying loudness as the beat table derives it from the base
// amplitude (0.6 sqrt(base) x 5 for pop).
const BeatTrackBenchInput& beatTrackBenchInput()
{
    static const BeatTrackBenchInput input = [] {
        BeatTrackBenchInput in;
        const int n = int(kBeatTrackBenchSeconds / kBeatTrackBenchTick);
        in.O.assign(size_t(n), 0.0);
        in.D.assign(size_t(n), 0.0);
        in.C.assign(size_t(n), BeatRecog3::freeTick);
        in.Bc.assign(size_t(n), -1);
        unsigned noise = 4711u;
        for (int t = 0; t < n; ++t) {
            noise = noise * 1664525u + 1013904223u;
            in.O[size_t(t)] = 0.05 * double(noise >> 8) / double(1u << 24);
            const double base = 0.04 + 0.02 * std::sin(t * kBeatTrackBenchTick * 0.3);
            in.D[size_t(t)] = 0.6 * std::sqrt(base) * 5.0;
        }
        const double eighth = 30.0 / kBeatTrackBenchBpm / kBeatTrackBenchTick;
        for (int k = 0;; ++k) {
            const int t = int(std::lround(57 + k * eighth));
            if (t >= n)
                break;
            const int inBar = k % 8;
            double v = 0.3; // hi-hat
            if (inBar % 2 == 0) {
                v = (inBar == 0 || inBar == 4) ? 1.0 : 0.8;
                in.hits.push_back(t);
            } else if (inBar == 7 && (k / 8) % 2 == 1) {
                v = 0.7; // bass push
            }
            in.O[size_t(t)] = std::max(in.O[size_t(t)], v);
        }
        return in;
    }();
    return input;
}

std::map<int, double>& beatTrackBenchSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

void BM_BeatTrackingFiveMinutesPop(benchmark::State& state)
{
    const BeatTrackBenchInput& in = beatTrackBenchInput();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : idealThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);

    BeatRecogParams params;
    BeatRecog3::setDefaults(params, 2);
    params.sampleCount = int(in.O.size());
    params.tickLength = kBeatTrackBenchTick;
    params.timeNum = 4;
    params.tempoMin = 50;
    params.tempoMax = 210;
    params.beatMidWeight = 0.4;
    params.subBeatWeight = 0.1;
    params.minDistRel = 1.0 / 1.3;
    params.maxDistRel = 1.3;

    double peakMb = 0.0, baseMb = 0.0, total = 0.0;
    size_t beatCount = 0, onHits = 0;
    int beatState = -1;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        int first = 0;
        std::vector<int> beats;
        const auto start = std::chrono::steady_clock::now();
        BeatRecog3::trackBeatEff(0.01, params, in.O, in.D, in.C, in.Bc, first, beats, &beatState);
        const auto stop = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        beatCount = beats.size();
        onHits = 0;
        for (int b : beats) {
            const auto it = std::lower_bound(in.hits.begin(), in.hits.end(), b - 1);
            if (it != in.hits.end() && *it <= b + 1)
                ++onHits;
        }
    }
    QThreadPool::globalInstance()->setMaxThreadCount(idealThreadCount());

    const double perRun = state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
    beatTrackBenchSeconds()[threads] = perRun;
    state.counters["cores"] = threads;
    state.counters["ticks"] = double(in.O.size());
    state.counters["beats"] = double(beatCount);
    state.counters["beats_on_hits"] = double(onHits);
    state.counters["state"] = beatState;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["x_realtime"] = perRun > 0.0 ? kBeatTrackBenchSeconds / perRun : 0.0;
}

} // namespace

BENCHMARK(BM_BeatTrackingFiveMinutesPop)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(0) // all cores
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (!benchrec::runBenchmarks(argc, argv))
        return 1;
    char title[128];
    std::snprintf(title, sizeof title, "Beat tracking of %d s at %.2f s ticks, speed-up over 1 core:",
                  kBeatTrackBenchSeconds, kBeatTrackBenchTick);
    benchrec::printSpeedUps(title, beatTrackBenchSeconds());
    return 0;
}
