// Playback of a 10-minute, 8-voice transcription (bench/BenchTranscription.h)
// through the sound manager in automatic playback: the recording's
// resynthesis into the capture device and the notes through our score-sound
// library, for ONDIVO_SOAK_SECONDS (default 60) seconds of a stereo
// recording of that length. Required: no underrun of the recording's output
// after priming. Reported: mean and largest time per call of the two
// callbacks of the sound manager (the recording's frame with its clicks, the
// notes of a voice), timed afterwards on direct calls at positions spread
// over the whole ten minutes (expected far below 1 ms).

#include "BenchTranscription.h"
#include "SoundBenchAudio.h"

#include "analysis/CSpecSample.h"
#include "audioout/CCaptureSink.h"
#include "document/RecogDoc.h"
#include "sound/CDurSoundSynth.h"
#include "sound/CSoundSample.h"
#include "sound/SoundManager.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

double soakSeconds()
{
    bool ok = false;
    const double s = qEnvironmentVariable("ONDIVO_SOAK_SECONDS").toDouble(&ok);
    return ok && s > 0 ? s : 60.0;
}

struct Timing
{
    double meanUs = 0.0;
    double maxUs = 0.0;
};

struct Result
{
    long long underruns = -1;
    int tones = 0;
    Timing wave, midi;
    double notesPerCall = 0.0;
} g_result;

template <typename F>
Timing timeCalls(int n, F call)
{
    Timing t;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto a = std::chrono::steady_clock::now();
        call(i);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
        sum += us;
        t.maxUs = std::max(t.maxUs, us);
    }
    t.meanUs = sum / n;
    return t;
}

void BM_PlaybackSoak(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("ONDIVO_AUDIO_CAPTURE", dir.path().toLocal8Bit());
    CCaptureSink::setOptions(CCaptureSink::Options());
    soundbench::Recording r = soundbench::makeRecording(soakSeconds() + 2.0);
    RecogDoc doc;
    benchtrans::fillTenMinutes(doc.beatTable(), doc.voiceTable(), doc.result(), doc.harmonies());
    const int samples = r.specLeft->numSamples();
    doc.setAnalysisFormat(3, 2, samples, samples / 100.0);
    doc.setSpectrum(0, r.specLeft.release());
    doc.setSpectrum(1, r.specRight.release());
    for (int k = 0; k * 50 < doc.beatTable().sampleCount; ++k)
        doc.beatTable().beats.append(BeatInfo{ 50 * k, k / 4, k % 4 });
    g_result.tones = benchtrans::toneCount(doc.result());

    for (auto _ : state) {
        QPointer<SoundManager> owner;
        SoundManager manager(&owner);
        SoundManagConfig config;
        if (QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")))
            config.midiOutDev = QStringLiteral("SF2: TimGM6mb");
        manager.setConfig(config);
        QMetaObject::invokeMethod(&manager, "on_currDocChanged", Qt::DirectConnection,
                                  Q_ARG(AbstractDoc*, &doc));
        if (!manager.setSoundState(SoundManager::SoundPlay)) {
            state.SkipWithError(manager.lastError().toUtf8().constData());
            return;
        }
        const double end = getTime() + soakSeconds();
        while (getTime() < end && manager.soundState() == SoundManager::SoundPlay)
            wait(0.01);
        manager.setSoundState(SoundManager::SoundStop);
        g_result.underruns = CCaptureSink::lastReport(QStringLiteral("wave")).underruns;

        // The callbacks on their own, over the whole ten minutes.
        manager.setSoundState(SoundManager::SoundMouse);
        const QVector<int> voices = manager.voiceHandles();
        const int n = 20000;
        CSpecSample s0, s1;
        QList<CDurSoundXMixPool> pools;
        g_result.wave = timeCalls(n, [&](int i) {
            pools.clear();
            SoundManager::waveCallbackFunc(&manager, i % samples, s0, s1, pools);
        });
        CSoundSample notes;
        long long sounding = 0;
        g_result.midi = timeCalls(n, [&](int i) {
            SoundManager::midiCallbackFunc(&manager, voices.value(i % voices.size(), -1), 0, 600.0 * i / n, notes);
            sounding += notes.notes.size();
        });
        g_result.notesPerCall = double(sounding) / n;
        manager.setSoundState(SoundManager::SoundStop);
    }
    state.counters["underruns"] = double(g_result.underruns);
    state.counters["tones"] = g_result.tones;
    state.counters["wave_mean_us"] = g_result.wave.meanUs;
    state.counters["wave_max_us"] = g_result.wave.maxUs;
    state.counters["midi_mean_us"] = g_result.midi.meanUs;
    state.counters["midi_max_us"] = g_result.midi.maxUs;
    state.counters["notes_per_call"] = g_result.notesPerCall;
    qunsetenv("ONDIVO_AUDIO_CAPTURE");
}
BENCHMARK(BM_PlaybackSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("playback of %d tones over %.0f s: underruns after priming %lld (required 0: %s); "
                "recording callback mean %.1f us, largest %.1f us; notes callback mean %.1f us, largest %.1f us\n",
                g_result.tones, soakSeconds(), g_result.underruns, g_result.underruns == 0 ? "met" : "MISSED",
                g_result.wave.meanUs, g_result.wave.maxUs, g_result.midi.meanUs, g_result.midi.maxUs);
    return g_result.underruns == 0 ? 0 : 1;
}
