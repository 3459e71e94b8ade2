// One step of the spectral resynthesis (CDurSoundSynth::step): 1,025 bins
// at 22,050 Hz, synthesis rate 50 (block 441, FFT 2048, triangular window),
// stereo, phase correction mode 2 with parameter 1, each step on the next
// spectrum sample of a synthesised chord recording. A step's period is 20 ms;
// it must take at most 2 ms (a tenth of a core at 50 steps a second). The
// additive mode with 16 harmonics per sounding bin (mono) is reported.
//
// The audio output is configured but not started, so the steps only mix into
// its ring; the engine's own thread waits meanwhile (the output never asks
// for data) and the benchmark's thread runs the steps.

#include "SoundBenchAudio.h"

#include "sound/CDurSoundSynth.h"
#include "sound/CSoundOutput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const double kBudgetMs = 2.0;
std::map<std::string, double> g_msPerStep;

soundbench::Recording& recording()
{
    static soundbench::Recording r = soundbench::makeRecording(4.0);
    return r;
}

void BM_SynthStepFFTStereo(benchmark::State& state)
{
    soundbench::Recording& r = recording();
    CSoundOutput out;
    out.setConfig(QString(), true, soundbench::kRate, 10.0, 0.2);
    const int stream = out.addStream();
    CDurSoundSynth synth;
    if (!synth.start(&out, stream, true, r.specLeft.get(), 50.0, 2, 1, &r.specLeft->sample(0),
                     CDurSoundSynth::OvertoneStructure(), &r.specRight->sample(0), true, nullptr, 10.0, 1.0)) {
        state.SkipWithError(synth.errorText().toUtf8().constData());
        return;
    }
    const int n = r.specLeft->numSamples();
    const CDurSoundSynth::OvertoneStructure none;
    int i = 0;
    for (auto _ : state) {
        synth.changeSamples(&r.specLeft->sample(i), none, &r.specRight->sample(i));
        synth.step(true, false);
        i = (i + 2) % n;   // 50 steps a second over 100 samples a second
    }
    state.counters["block"] = synth.blockLength();
    state.counters["fft"] = synth.fftSize();
}
BENCHMARK(BM_SynthStepFFTStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SynthStepAdditive16Harmonics(benchmark::State& state)
{
    soundbench::Recording& r = recording();
    CSoundOutput out;
    out.setConfig(QString(), false, soundbench::kRate, 10.0, 0.2);
    const int stream = out.addStream();
    const int frqs = r.specLeft->numFrqs();
    // Every bin of the recording's loudest part gets 16 harmonics falling as
    // 1 / k; the bins above a quarter of the rate have no room for them and
    // are left out by the oscillators.
    CDurSoundSynth::OvertoneStructure overtones(static_cast<size_t>(frqs));
    for (auto& row : overtones)
        for (int k = 0; k < 16; ++k)
            row[static_cast<size_t>(k)] = 0.01 / (k + 1);
    CDurSoundSynth synth;
    if (!synth.start(&out, stream, false, r.specLeft.get(), 50.0, 2, 1, &r.specLeft->sample(0), overtones, nullptr,
                     false, nullptr, 10.0, 1.0)) {
        state.SkipWithError(synth.errorText().toUtf8().constData());
        return;
    }
    const int n = r.specLeft->numSamples();
    int i = 0;
    int sounding = 0;
    for (int j = 0; j < frqs; ++j)
        sounding += r.specLeft->sample(0).ampl(j) != 0.0;
    for (auto _ : state) {
        synth.changeSamples(&r.specLeft->sample(i), overtones, nullptr);
        synth.step(false, false);
        i = (i + 2) % n;
    }
    state.counters["sounding_bins"] = sounding;
}
BENCHMARK(BM_SynthStepAdditive16Harmonics)->Unit(benchmark::kMillisecond)->UseRealTime();

class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                g_msPerStep[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int status = 0;
    for (const auto& e : g_msPerStep) {
        const bool required = e.first.find("FFTStereo") != std::string::npos;
        std::printf("%-40s %8.3f ms per step, %5.1f %% of the 20 ms period%s\n", e.first.c_str(), e.second,
                    e.second / 20.0 * 100.0,
                    required ? (e.second <= kBudgetMs ? "  (required <= 2 ms: met)" : "  (required <= 2 ms: MISSED)")
                             : "  (reported)");
        if (required && e.second > kBudgetMs)
            status = 1;
    }
    return status;
}
