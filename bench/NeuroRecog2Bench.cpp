// The cluster voice recogniser (NeuroRecog2::doRecog) over 2000 onset
// segments of 0.1 s with six sounding pitches in every segment: six lanes of
// tones (one to four segments long, random values) over pitches 48 .. 83, and
// one chain of 2, 4 or 6 voices whose overlapping ranges cover those pitches,
// chords allowed on the top voice. Each chain runs on 1 core and on all
// cores (Qt's global thread pool; segments of at least 100 candidates are
// evaluated in parallel).
//
// Reported: wall time, the candidates per segment (mean and largest, counted
// apart, not timed) and, after the table, each chain's speed-up over 1 core.
//
// Run: build-dir/bin/NeuroRecog2Bench   (or scripts/bench.sh NeuroRecog2Bench)

#include "BenchRecording.h"

#include "analysis/CWaveSpectrum.h"
#include "analysis/CToneCarpet.h"
#include "analysis/ToneRecog.h"
#include "music/CTempoMap.h"
#include "neural/ClusterCtx.h"
#include "neural/NeuroRecog2.h"
#include "neural/RecogParams.h"
#include "neural/VoiceGroups.h"
#include "recog/OnsetValues2.h"
#include "tools/Tools.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

const int neuroRecog2Bench_segments = 2000;
const int neuroRecog2Bench_lanes = 6;

struct NeuroRecog2BenchInput
{
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog toneRecog;
    OnsetSegmentData data;
};

// The tone recogniser (100 ticks per second, pitches 21 .. 108) and the
// segment data. Built once.
NeuroRecog2BenchInput& neuroRecog2Bench_input()
{
    static NeuroRecog2BenchInput* input = [] {
        auto* in = new NeuroRecog2BenchInput;
        const int S = neuroRecog2Bench_segments;
        const int ticks = 10;
        in->spectrum.reset(new CWaveSpectrum);
        in->spectrum->setSize(S * ticks, 257);
        in->spectrum->setFrqsFFT(11025, 512);
        in->spectrum->setSampleRate(100.0);
        in->spectrum->setWaveSampleRate(11025);
        in->spectrum->setFFT(true);
        in->carpet.setNumSamples(S * ticks);
        in->toneRecog.init(in->spectrum.get(), nullptr, &in->carpet, 21, 108, 440.0);

        OnsetSegmentData& d = in->data;
        d.reset(4, 88);
        d.segCount = S;
        d.segStart.resize(size_t(S + 1));
        for (int i = 0; i <= S; ++i)
            d.segStart[size_t(i)] = i * ticks;
        for (auto& slot : d.states)
            for (auto& row : slot)
                row.assign(size_t(S), OnsetSegEntry());
        for (auto& key : d.accidentals)
            for (auto& pc : key)
                pc.assign(size_t(S), 1);
        unsigned r = 4711u;
        auto next = [&r](int n) {
            r = r * 1664525u + 1013904223u;
            return int((r >> 8) % unsigned(n));
        };
        for (int lane = 0; lane < neuroRecog2Bench_lanes; ++lane) {
            int j = 0;
            while (j < S) {
                const int len = 1 + next(4);
                const int pitch = 48 + 6 * lane + next(6);
                const float value = 0.2f + 0.8f * float(next(1000)) / 1000.0f;
                auto& row = d.states[0][size_t(pitch - 21)];
                for (int m = j; m < std::min(S, j + len); ++m)
                    row[size_t(m)] = {m == j ? 0 : 1, value};
                j += len;
            }
        }
        return in;
    }();
    return *input;
}

// n voices with overlapping ranges over 48 .. 83, the top one with chords.
QVector<EnsRecogValues> neuroRecog2Bench_voices(int n)
{
    QVector<EnsRecogValues> voices(n);
    const double width = 36.0 / n;
    for (int i = 0; i < n; ++i) {
        EnsRecogValues& v = voices[i];
        v.instrSet = 1;
        v.minPitch = std::max(48, int(48 + i * width) - 4);
        v.maxPitch = std::min(83, int(48 + (i + 1) * width) + 4);
        v.chords = i == n - 1;
    }
    return voices;
}

// Mean and largest candidate count per segment of the voices' one chain.
void neuroRecog2Bench_countCandidates(const QVector<EnsRecogValues>& voices, double& mean, int& largest)
{
    NeuroRecog2BenchInput& in = neuroRecog2Bench_input();
    VoiceGroups groups;
    groups.build(voices, QVector<int>(voices.size(), -1), 2);
    ClusterCtx ctx;
    ctx.prepare(in.toneRecog, 0, in.data, RecogParams(), voices, groups, 0, groups.chains(0).front(), nullptr);
    ClusterSegment seg;
    double sum = 0.0;
    largest = 0;
    for (int j = 0; j < ctx.segCount; ++j) {
        ctx.enumerate(j, seg);
        sum += seg.count;
        largest = std::max(largest, seg.count);
    }
    mean = sum / std::max(1, ctx.segCount);
}

std::map<int, std::map<int, double>>& neuroRecog2Bench_seconds()
{
    static std::map<int, std::map<int, double>> seconds;
    return seconds;
}

void BM_NeuroRecog2Chain(benchmark::State& state)
{
    NeuroRecog2BenchInput& in = neuroRecog2Bench_input();
    const int voiceCount = int(state.range(0));
    const int cores = state.range(1) > 0 ? int(state.range(1)) : idealThreadCount();
    const QVector<EnsRecogValues> voices = neuroRecog2Bench_voices(voiceCount);
    VoiceGroups groups;
    groups.build(voices, QVector<int>(voices.size(), -1), 2);
    if (groups.count != 1 || groups.chains(0).size() != 1) {
        state.SkipWithError("the voices do not form one chain");
        return;
    }
    double mean = 0.0;
    int largest = 0;
    neuroRecog2Bench_countCandidates(voices, mean, largest);

    NeuroRecog2 recog;
    recog.init(&in.toneRecog);
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    double total = 0.0;
    size_t tones = 0;
    {
        // One untimed run first, so that the timed one finds its memory mapped.
        std::vector<std::vector<ToneSeg>> warm;
        recog.doRecog(0, in.data, RecogParams(), voices, QVector<int>(voiceCount, -1), -1, CTempoMap(), 0, warm,
                      nullptr);
    }
    for (auto _ : state) {
        std::vector<std::vector<ToneSeg>> result;
        const auto start = std::chrono::steady_clock::now();
        recog.doRecog(0, in.data, RecogParams(), voices, QVector<int>(voiceCount, -1), -1, CTempoMap(), 0, result,
                      nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        tones = 0;
        for (const auto& v : result)
            tones += v.size();
    }
    QThreadPool::globalInstance()->setMaxThreadCount(idealThreadCount());
    const double perRun = state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
    neuroRecog2Bench_seconds()[voiceCount][cores] = perRun;
    state.counters["voices"] = voiceCount;
    state.counters["cores"] = cores;
    state.counters["cand_mean"] = mean;
    state.counters["cand_max"] = largest;
    state.counters["tones"] = double(tones);
    std::printf("%d voices: %.1f candidates per segment on average, at most %d\n", voiceCount, mean, largest);
}

} // namespace

BENCHMARK(BM_NeuroRecog2Chain)
    ->ArgNames({"voices", "cores"})
    ->Args({2, 1})
    ->Args({2, 0}) // all cores
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({6, 1})
    ->Args({6, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!benchrec::runBenchmarks(argc, argv))
        return 1;
    for (const auto& entry : neuroRecog2Bench_seconds()) {
        char title[128];
        std::snprintf(title, sizeof title, "NeuroRecog2::doRecog, %d segments, %d voices, speed-up over 1 core:",
                      neuroRecog2Bench_segments, entry.first);
        benchrec::printSpeedUps(title, entry.second);
    }
    return 0;
}
