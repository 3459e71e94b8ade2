// A two-voice transcription played for three seconds with the mixer at 50:
// the recording (resynthesised from the spectra of a synthesised recording)
// goes into "wave.wav", the recognised tones through our score-sound library
// into "notes.wav". Both files are laid on the common clock by their ".t0"
// files: the tones must sound where the recording has them.
//
// Where the tones land is a real-time result. What held the note player up
// is read from measures apart from the timings judged: its pass log
// (PassTiming.h: how late each 10 ms pass woke, and its work on the wall
// clock with the time the thread waited in the run queue in it; the first
// pass counts from the request to start the thread) and the underruns of
// both captures. The player's own work (all of a pass's work on the wall
// clock but the run-queue wait) overrunning a pass
// fails, whatever the load. The notes' spacing against their beats (the
// sound and the reports) and the tones against the recording are judged with
// tolerances widened by the machine's delay of the passes; only a machine
// that held a pass up longer than 30 ms, or let an output run dry, skips,
// with the measures and the checks it could not judge. The library's own
// timing is checked apart from the load in ZezererLibrary.

#include "sound/CAsyncSoundSamplePlayer.h"
#include "sound/SoundManager.h"

#include "PassTiming.h"
#include "SoundTestAudio.h"
#include "TranscriptionText.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/CWaveSpectrum.h"
#include "audio/CWavePool.h"
#include "document/RecogDoc.h"

#include "records/ScoreSoundRecords.h"
#include "audioout/CCaptureSink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

namespace {

const int kRate = 22050;

// A tone's onset against its beat, counted from the first tone: one pass
// (10 ms) of the player either way, a few ms of the pass's own work and the
// onset's measure; widened by the machine's delay of the passes. A report
// comes up to one more pass later.
constexpr double kSpacingLimit = 0.025;
constexpr double kReportLimit = 0.035;

double midiFrequency(int pitch)
{
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// The first time (s) from which the tone of frequency f is above a third of
// its strongest for 60 ms, in 40 ms windows every 5 ms (window starts).
double toneOnset(const std::vector<float>& x, int rate, double f, double from = 0.0)
{
    const int win = rate / 25, hop = rate / 200;
    std::vector<double> a;
    for (int i = 0; i + win <= int(x.size()); i += hop)
        a.push_back(toneAmplitude(x, i, win, f, rate));
    double top = 0.0;
    for (double v : a)
        top = std::max(top, v);
    int run = 0;
    for (size_t k = size_t(from * rate / hop); k < a.size(); ++k) {
        run = a[k] > top / 3 ? run + 1 : 0;
        if (run == 12)
            return double((k - 11) * size_t(hop) + size_t(win / 2)) / rate;
    }
    return -1.0;
}

// From when on 550 Hz is stronger than 440 Hz for 100 ms.
double stepTime(const std::vector<float>& s, int rate)
{
    const int win = rate / 25, hop = rate / 500, needed = 50;
    int run = 0;
    for (int from = 0; from + win <= int(s.size()); from += hop) {
        const double a440 = toneAmplitude(s, from, win, 440.0, rate);
        const double a550 = toneAmplitude(s, from, win, 550.0, rate);
        run = a550 > a440 && a550 > 0.02 ? run + 1 : 0;
        if (run == needed)
            return (from - (needed - 1) * hop + win / 2) / double(rate);
    }
    return -1.0;
}

QString testDevice()
{
    if (QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")))
        return QStringLiteral("SF2: TimGM6mb");
    return ScoreSoundAbi::defaultSoundfontDevice();
}

} // namespace

TEST(PlaybackEndToEnd, RecordingClicksAndTonesLineUp)
{
    CaptureFolder capture;
    SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR) });

    // The recording: 440 Hz, 550 Hz from 1.5 s on.
    const double seconds = 3.5;
    const int n = int(seconds * kRate);
    std::vector<float> x = sine(440.0, 0.3, n, kRate);
    const std::vector<float> y = sine(550.0, 0.3, n, kRate);
    for (int i = int(1.5 * kRate); i < n; ++i)
        x[size_t(i)] = y[size_t(i)];
    CWavePool pool(n);
    pool.setSampleRate(kRate);
    pool.samples() = x;
    QString error;
    std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
        &pool, nullptr, 1, 0, n - 1, 2048, 100.0, 1, 2.0, true, false, 0.0, &error, nullptr));
    ASSERT_TRUE(spectrum) << error.toStdString();

    // Tempo 120: a quarter lasts 0.5 s. Beats every half second.
    auto doc = transcriptiontext::doc(QStringLiteral("staves treble:2\n"
                                                     "voice 0: 72@0-1/4 76@1/2-3/4\n"
                                                     "voice 1: 55@1/4-1/2 60@3/4-1"));
    const int samples = spectrum->numSamples();
    doc->setAnalysisFormat(3, 1, samples, samples / 100.0);
    doc->setSpectrum(0, spectrum.release());
    BeatTable& beats = doc->beatTable();
    beats.sampleCount = samples;
    for (int k = 0; 50 * k < samples; ++k)
        beats.beats.append(BeatInfo{ 50 * k, k / 4, k % 4 });

    QList<QPair<int, int>> notesOn;
    QList<double> reportedAt;   // when the player reported each note (steady clock)
    QMutex mutex;
    testsupport::PassTiming timing;   // of the note player's passes in the play
    {
        QPointer<SoundManager> owner;
        SoundManager manager(&owner);
        SoundManagConfig config;
        config.midiOutDev = testDevice();
        config.waveOutLatMs = 200;
        manager.setConfig(config);
        SoundSettings settings;
        settings.waveMidi = 50;
        manager.setSoundSettings(settings);
        QObject::connect(&manager, &SoundManager::si_noteOn, &manager,
                         [&](RecogDoc*, int voice, int pitch, int, double, int) {
                             const double now = steadySeconds();
                             QMutexLocker lock(&mutex);
                             notesOn.append({ voice, pitch });
                             reportedAt.append(now);
                         },
                         Qt::DirectConnection);
        ASSERT_TRUE(QMetaObject::invokeMethod(&manager, "on_currDocChanged", Qt::DirectConnection,
                                              Q_ARG(AbstractDoc*, doc.get())));
        ASSERT_TRUE(manager.setSoundState(SoundManager::SoundPlay)) << manager.lastError().toStdString();
        // Let the position reports arrive while it plays.
        const double until = steadySeconds() + 3.0;
        while (steadySeconds() < until) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        EXPECT_GT(manager.playCursor(), 2.0);
        manager.setSoundState(SoundManager::SoundStop);
        // The manager's player made every pass of this play.
        timing = testsupport::passTiming(manager.samplePlayer()->passLog());
    }
    SoundManager::setLibraryFolders({});

    const auto wave = capture.readWave(QStringLiteral("wave"));
    const auto notes = capture.readWave(QStringLiteral("notes"));
    ASSERT_EQ(wave.size(), 1u);
    ASSERT_FALSE(notes.empty());
    const std::vector<float>& w = wave[0]->samples();
    const std::vector<float>& m = notes[0]->samples();
    const int wr = wave[0]->sampleRate();
    const int mr = notes[0]->sampleRate();
    const double t0w = capture.firstFrameTime(QStringLiteral("wave"));
    const double t0n = capture.firstFrameTime(QStringLiteral("notes"));
    ASSERT_GT(t0w, 0.0);
    ASSERT_GT(t0n, 0.0);

    // The recording's pitches, and its step at 1.5 s on the common clock.
    const double step = stepTime(w, wr);
    ASSERT_GT(step, 0.0);
    EXPECT_NEAR(peakFrequency(w, int((step - 1.0) * wr), wr / 2, wr), 440.0, 2.0);
    const double stepClock = t0w + step;
    const double zeroClock = stepClock - 1.5;   // the recording's 0 s

    QMutexLocker lock(&mutex);
    ASSERT_GE(notesOn.size(), 4);
    EXPECT_EQ(notesOn.mid(0, 4), (QList<QPair<int, int>>{ { 0, 72 }, { 1, 55 }, { 0, 76 }, { 1, 60 } }));

    // The note player's own work fits its passes, whatever the load (a note
    // is sounded and reported by the pass that finds it due).
    EXPECT_FALSE(timing.ownOverrun()) << "a pass of the note player overran with its own work (its work on the "
                                         "wall clock but the run-queue wait): "
                                      << timing.describe().toStdString();
    EXPECT_GT(timing.passes, 200) << "the note player made too few passes in three seconds";
    // Whether the machine kept up: it held no pass up for long, and neither
    // capture ran dry; a modest delay widens the tolerances.
    // Read from the folder: the tones' sink runs in the score-sound library,
    // whose reports CCaptureSink::lastReport never sees.
    const CCaptureSink::Report waveReport = CCaptureSink::readReport(capture.path(), QStringLiteral("wave"));
    const CCaptureSink::Report notesReport = CCaptureSink::readReport(capture.path(), QStringLiteral("notes"));
    ASSERT_FALSE(waveReport.name.isEmpty()) << "the recording's capture left no report";
    ASSERT_FALSE(notesReport.name.isEmpty()) << "the tones' capture left no report";
    const std::int64_t waveUnderruns = waveReport.underruns;
    const std::int64_t notesUnderruns = notesReport.underruns;
    const bool keptUp = waveUnderruns == 0 && notesUnderruns == 0 && !timing.machineTooLate();
    const double widen = timing.machine;

    struct Tone
    {
        int pitch;
        double begin;
    };
    const Tone tones[] = { { 72, 0.0 }, { 55, 0.5 }, { 76, 1.0 }, { 60, 1.5 } };
    double heard[4] = {};   // the tones' onsets on the common clock
    for (int i = 0; i < 4; ++i) {
        const Tone& t = tones[i];
        SCOPED_TRACE(t.pitch);
        const double from = reportedAt[i] - 0.25 - t0n;
        const double onset = toneOnset(m, mr, midiFrequency(t.pitch), std::max(from, 0.0));
        ASSERT_GT(onset, 0.0);
        heard[i] = t0n + onset;
        std::printf("tone %d: heard %+.1f ms, reported %+.1f ms off its beat after the first; against the "
                    "recording %+.1f ms\n",
                    t.pitch, (heard[i] - heard[0] - t.begin) * 1000, (reportedAt[i] - reportedAt[0] - t.begin) * 1000,
                    (heard[i] - zeroClock - t.begin) * 1000);
    }
    std::printf("note player: %s; underruns: recording %lld, tones %lld\n", qPrintable(timing.describe()),
                static_cast<long long>(waveUnderruns), static_cast<long long>(notesUnderruns));
    if (keptUp) {
        for (int i = 1; i < 4; ++i) {
            const Tone& t = tones[i];
            SCOPED_TRACE(t.pitch);
            // Each note is found due by one of the 10 ms passes (so up to a
            // pass after its beat) and reported by a later one.
            EXPECT_NEAR(heard[i] - heard[0], t.begin, kSpacingLimit + widen) << "the tone's spacing from the first";
            EXPECT_NEAR(reportedAt[i] - reportedAt[0], t.begin, kReportLimit + widen) << "the report's spacing";
        }
        // The tones at their times against the recording, +-50 ms.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(heard[i] - zeroClock, tones[i].begin, 0.05 + widen) << "tone " << tones[i].pitch;
    }

    // Clicks at the beats (the higher one at the bar line of 2 s), none
    // between them; where the recording's output ran dry, its sound is
    // later than the step it is laid by and the clicks are not judged.
    for (int k = 1; k <= 4 && waveUnderruns == 0; ++k) {
        SCOPED_TRACE(k);
        const double f = k % 4 == 0 ? 1760.0 : 1320.0;
        const int at = int((zeroClock + 0.5 * k - t0w) * wr);
        // A click lands with the resynthesis step that passes the beat (20 ms
        // steps): looked for within 60 ms.
        double click = 0.0;
        for (int d = -wr / 50; d <= wr * 3 / 50; d += wr / 100)
            click = std::max(click, toneAmplitude(w, at + d, wr / 50, f, wr));
        const double between = toneAmplitude(w, at + wr / 4, wr / 50, f, wr);
        EXPECT_GT(click, 5 * between);
    }

    if (!keptUp)
        GTEST_SKIP() << "the machine did not keep up (the note player's passes: " << timing.describe().toStdString()
                     << ", the limit is " << int(testsupport::kPassMachineLimit * 1000) << " ms; " << waveUnderruns
                     << " underruns of the recording, " << notesUnderruns
                     << " of the tones): not judged were the tones' and the reports' spacing against their beats "
                        "and the tones against the recording"
                     << (waveUnderruns > 0 ? ", and the clicks at the beats" : "");
}
