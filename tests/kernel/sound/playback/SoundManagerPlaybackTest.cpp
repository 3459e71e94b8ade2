// The sound manager with a transcription: playback states, play cursor,
// latency compensation, the two callbacks and the note relay. Sound goes
// into the capture folder; the notes play through our score-sound library.

#include "sound/SoundManager.h"

#include "HeardAlignment.h"
#include "PassTiming.h"
#include "SoundTestAudio.h"
#include "Wait.h"
#include "TranscriptionText.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/CSpecSample.h"
#include "analysis/CWaveSpectrum.h"
#include "audio/CWavePool.h"
#include "document/RecogDoc.h"
#include "sound/CAsyncSoundSamplePlayer.h"
#include "sound/CDurSoundSynth.h"
#include "sound/CSoundOutput.h"
#include "sound/CSoundSample.h"
#include "tools/Tools.h"

#include "records/ScoreSoundRecords.h"
#include "audioout/CCaptureSink.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kRate = 22050;

double midiHz(int pitch)
{
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

QString testDevice()
{
    if (QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")))
        return QStringLiteral("SF2: TimGM6mb");
    return ScoreSoundAbi::defaultSoundfontDevice();
}

// The spectrum of a synthesised mono recording: 440 Hz, and 550 Hz from
// 1.5 s on, 100 samples a second.
std::unique_ptr<CWaveSpectrum> recordingSpectrum(double seconds)
{
    const int n = int(seconds * kRate);
    std::vector<float> x = sine(440.0, 0.3, n, kRate);
    const std::vector<float> y = sine(550.0, 0.3, n, kRate);
    for (int i = int(1.5 * kRate); i < n; ++i)
        x[size_t(i)] = y[size_t(i)];
    CWavePool pool(n);
    pool.setSampleRate(kRate);
    pool.samples() = x;
    QString error;
    std::unique_ptr<CWaveSpectrum> s(Wave_createFFTSpectrumFromPool(&pool, nullptr, 1, 0, n - 1, 2048, 100.0, 1, 2.0,
                                                                     true, false, 0.0, &error, nullptr));
    EXPECT_TRUE(s) << error.toStdString();
    return s;
}

// A transcription with the given text over a synthesised recording of
// seconds, with beats every half second (four to the bar).
std::unique_ptr<RecogDoc> makeDoc(const QString& text, double seconds)
{
    auto doc = transcriptiontext::doc(text);
    auto spectrum = recordingSpectrum(seconds);
    const int n = spectrum->numSamples();
    doc->setAnalysisFormat(3, 1, n, n / 100.0);
    doc->setSpectrum(0, spectrum.release());
    BeatTable& beats = doc->beatTable();
    beats.sampleCount = n;
    beats.tickLength = 0.01;
    beats.beats.clear();
    for (int k = 0; 50 * k < n; ++k) {
        BeatInfo b;
        b.position = 50 * k;
        b.bar = k / 4;
        b.beat = k % 4;
        beats.beats.append(b);
    }
    return doc;
}


// A short tone of a recording and of its transcription: begin (whole notes
// at tempo 120, 2 s each) and MIDI pitch; every tone lasts a sixteenth.
struct Staccato
{
    double begin;
    int pitch;
};

// The transcription of the tones over a recording of them (sine bursts of
// their pitches), with beats every half second.
std::unique_ptr<RecogDoc> makeStaccatoDoc(const std::vector<Staccato>& tones, double seconds)
{
    QString text = QStringLiteral("voice 0:");
    const int n = int(seconds * kRate);
    std::vector<float> x(size_t(n), 0.0f);
    for (const Staccato& t : tones) {
        const int at = int(std::lround(t.begin * 32));
        text += QStringLiteral(" %1@%2/32-%3/32").arg(t.pitch).arg(at).arg(at + 2);
        const int from = int(std::lround(2.0 * t.begin * kRate));
        const int len = int(0.125 * kRate);
        const int rampIn = kRate * 3 / 1000, rampOut = kRate / 100;
        const std::vector<float> burst = sine(midiHz(t.pitch), 0.3, len, kRate);
        for (int i = 0; i < len && from + i < n; ++i) {
            const double g = std::min({ 1.0, double(i) / rampIn, double(len - i) / rampOut });
            x[size_t(from + i)] += float(g * burst[size_t(i)]);
        }
    }
    auto doc = transcriptiontext::doc(text);
    CWavePool pool(n);
    pool.setSampleRate(kRate);
    pool.samples() = x;
    QString error;
    std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
        &pool, nullptr, 1, 0, n - 1, 2048, 100.0, 1, 2.0, true, false, 0.0, &error, nullptr));
    EXPECT_TRUE(spectrum) << error.toStdString();
    if (!spectrum)
        return doc;
    const int samples = spectrum->numSamples();
    doc->setAnalysisFormat(3, 1, samples, samples / 100.0);
    doc->setSpectrum(0, spectrum.release());
    BeatTable& beats = doc->beatTable();
    beats.sampleCount = samples;
    beats.tickLength = 0.01;
    beats.beats.clear();
    for (int k = 0; 50 * k < samples; ++k) {
        BeatInfo b;
        b.position = 50 * k;
        b.bar = k / 4;
        b.beat = k % 4;
        beats.beats.append(b);
    }
    return doc;
}

class SoundManagerPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR) });
        manager = std::make_unique<SoundManager>(&owner);
        SoundManagConfig config;
        config.midiOutDev = testDevice();
        config.waveOutLatMs = 200;
        config.midiOutLatMs = 50;
        manager->setConfig(config);
    }
    void TearDown() override
    {
        manager.reset();
        SoundManager::setLibraryFolders({});
    }
    void setDocument(AbstractDoc* doc)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "on_currDocChanged", Qt::DirectConnection,
                                              Q_ARG(AbstractDoc*, doc)));
    }
    void setConfig(int waveLat, int midiLat, int bufLat)
    {
        SoundManagConfig c = manager->config();
        c.waveOutLatMs = waveLat;
        c.midiOutLatMs = midiLat;
        c.waveOutBufLatMs = bufLat;
        manager->setConfig(c);
    }

    CaptureFolder capture;
    QPointer<SoundManager> owner;
    std::unique_ptr<SoundManager> manager;
};

QList<SoundManager::SoundState> states(const QSignalSpy& spy)
{
    QList<SoundManager::SoundState> result;
    for (const auto& args : spy)
        result << args[0].value<SoundManager::SoundState>();
    return result;
}

} // namespace

TEST_F(SoundManagerPlayback, StateTable)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 2.0);
    setDocument(doc.get());
    EXPECT_DOUBLE_EQ(manager->totalDur(), doc->duration());
    QSignalSpy changed(manager.get(), &SoundManager::si_soundStateChanged);

    manager->setPlayCursor(0.5);
    struct Step
    {
        SoundManager::SoundState to;
        QList<SoundManager::SoundState> emitted;
        double playStart;   // the document's last play start afterwards
    };
    const Step steps[] = {
        { SoundManager::SoundStop, {}, 0.0 },
        { SoundManager::SoundMouse, { SoundManager::SoundMouse }, 0.0 },
        // From mouse mode: no play start recorded.
        { SoundManager::SoundPlay, { SoundManager::SoundPlay }, 0.0 },
        { SoundManager::SoundPlay, {}, 0.0 },
        { SoundManager::SoundStop, { SoundManager::SoundStop }, 0.0 },
        // From stop: the cursor is the play start.
        { SoundManager::SoundPlay, { SoundManager::SoundPlay }, 0.5 },
        { SoundManager::SoundMouse, { SoundManager::SoundMouse }, 0.5 },
        { SoundManager::SoundStop, { SoundManager::SoundStop }, 0.5 },
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        changed.clear();
        manager->setPlayCursor(0.5);
        EXPECT_TRUE(manager->setSoundState(s.to)) << manager->lastError().toStdString();
        EXPECT_EQ(manager->soundState(), s.to);
        EXPECT_EQ(states(changed), s.emitted);
        EXPECT_DOUBLE_EQ(doc->playStart(), s.playStart);
    }

    // Another document stops playback.
    ASSERT_TRUE(manager->setSoundState(SoundManager::SoundPlay));
    changed.clear();
    setDocument(nullptr);
    EXPECT_EQ(states(changed), QList<SoundManager::SoundState>({ SoundManager::SoundStop }));
    EXPECT_FALSE(manager->setSoundState(SoundManager::SoundPlay));
    EXPECT_EQ(manager->lastError(), QStringLiteral("Kein Projekt geöffnet."));
    EXPECT_DOUBLE_EQ(manager->totalDur(), 0.0);
}

TEST_F(SoundManagerPlayback, StartNearTheEndStartsFromTheBeginning)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 2.0);
    setDocument(doc.get());
    const double end = manager->totalDur();
    const std::pair<double, double> cases[] = { { end - 0.05, 0.0 }, { end - 0.2, end - 0.2 } };
    for (const auto& c : cases) {
        manager->setPlayCursor(c.first);
        ASSERT_TRUE(manager->setSoundState(SoundManager::SoundPlay));
        EXPECT_NEAR(doc->playStart(), c.second, 1e-9);
        EXPECT_TRUE(manager->setSoundState(SoundManager::SoundStop));
    }
}

TEST_F(SoundManagerPlayback, LatencyCompensationAndRing)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 1.0);
    setDocument(doc.get());
    struct Case
    {
        int waveLat, midiLat, bufLat;
        double waveDelay, midiDelay, maxLatency, ringSeconds;
    };
    const Case cases[] = {
        { 200, 50, 200, 0.0, 0.15, 0.2, 10.0 },
        { 40, 190, 200, 0.15, 0.0, 0.19, 10.0 },
        { 200, 50, 12000, 0.0, 0.15, 0.2, 13.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.waveLat << " " << c.midiLat << " " << c.bufLat);
        setConfig(c.waveLat, c.midiLat, c.bufLat);
        ASSERT_TRUE(manager->setSoundState(SoundManager::SoundMouse)) << manager->lastError().toStdString();
        EXPECT_NEAR(manager->waveDelay(), c.waveDelay, 1e-9);
        EXPECT_NEAR(manager->midiDelay(), c.midiDelay, 1e-9);
        EXPECT_NEAR(manager->maxLatency(), c.maxLatency, 1e-9);
        const CSoundOutput* out = manager->soundOutput();
        EXPECT_NEAR(double(out->ringLength()) / out->sampleRate(), c.ringSeconds, 0.01);
        EXPECT_TRUE(manager->setSoundState(SoundManager::SoundStop));
    }
}

TEST_F(SoundManagerPlayback, PlayCursor)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 2.0);
    // Without a document the cursor stays.
    manager->setPlayCursor(1.0);
    EXPECT_DOUBLE_EQ(manager->playCursor(), 0.0);
    setDocument(doc.get());
    QSignalSpy moved(manager.get(), &SoundManager::si_playCursorChanged);
    const std::pair<double, double> cases[] = { { -3.0, 0.0 }, { 0.7, 0.7 }, { 99.0, doc->duration() }, { 0.7, 0.7 } };
    for (const auto& c : cases) {
        moved.clear();
        manager->setPlayCursor(c.first);
        EXPECT_DOUBLE_EQ(manager->playCursor(), c.second);
        EXPECT_DOUBLE_EQ(doc->playCursor(), c.second);
        ASSERT_EQ(moved.count(), 1);
        EXPECT_DOUBLE_EQ(moved[0][0].toDouble(), c.second);
    }
}

TEST_F(SoundManagerPlayback, TheLastSampleStopsPlayback)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 1.0);
    setDocument(doc.get());
    ASSERT_TRUE(manager->setSoundState(SoundManager::SoundPlay));
    QSignalSpy changed(manager.get(), &SoundManager::si_soundStateChanged);
    QSignalSpy moved(manager.get(), &SoundManager::si_playCursorChanged);
    const int n = doc->sampleCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "on_playPosWave", Qt::DirectConnection, Q_ARG(int, n - 2)));
    EXPECT_EQ(manager->soundState(), SoundManager::SoundPlay);
    EXPECT_NEAR(manager->playCursor(), doc->sampleToTime(n - 2), 1e-9);
    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "on_playPosWave", Qt::DirectConnection, Q_ARG(int, n - 1)));
    EXPECT_EQ(manager->soundState(), SoundManager::SoundStop);
    EXPECT_EQ(states(changed), QList<SoundManager::SoundState>({ SoundManager::SoundStop }));
    EXPECT_EQ(moved.count(), 2);
    // Reports outside automatic playback are ignored.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "on_playPosWave", Qt::DirectConnection, Q_ARG(int, 3)));
    EXPECT_EQ(moved.count(), 2);
}

TEST_F(SoundManagerPlayback, ATempoChangeContinuesWhereItWas)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 3.0);
    setDocument(doc.get());
    ASSERT_TRUE(manager->setSoundState(SoundManager::SoundPlay));
    QThread::msleep(700);
    SoundSettings s = manager->soundSettings();
    s.tempo = 2.0;
    QSignalSpy changed(manager.get(), &SoundManager::si_soundSettingsChanged);
    const double t1 = getTime();
    const double before = manager->playTime();
    manager->setSoundSettings(s);
    const double after = manager->playTime();
    const double t1End = getTime();
    EXPECT_EQ(changed.count(), 1);
    // The audible time only moves by the latencies (output 0.2 s, beat
    // recording 0.08 s), now counted at twice the tempo; and it runs on,
    // at most at twice the tempo, for the time between the two readings
    // (next to nothing, unless a busy machine stalled the test there).
    const double passed = t1End - t1;
    EXPECT_GE(after - before, -(0.2 + 0.08) - 0.02);
    EXPECT_LE(after - before, -(0.2 + 0.08) + 2.0 * passed + 0.02);
    QThread::msleep(300);
    const double t2 = getTime();
    const double now = manager->playTime();
    const double t2End = getTime();
    // Twice the tempo since the change: "after" was read between t1 and
    // t1End, "now" between t2 and t2End.
    EXPECT_GE(now - after, (t2 - t1End) * 2.0 - 0.03);
    EXPECT_LE(now - after, (t2End - t1) * 2.0 + 0.03);
    manager->setSoundState(SoundManager::SoundStop);
    // Outside playback the audible time is the cursor.
    EXPECT_DOUBLE_EQ(manager->playTime(), manager->playCursor());
}

TEST_F(SoundManagerPlayback, NoteRelay)
{
    auto doc = makeDoc(QStringLiteral("staves treble:2\nvoice 0: 60@0-1/4\nvoice 1: 64@0-1/4"), 1.0);
    setDocument(doc.get());
    ASSERT_TRUE(manager->setSoundState(SoundManager::SoundMouse));
    const QVector<int> handles = manager->voiceHandles();
    ASSERT_EQ(handles.size(), 2);
    QSignalSpy on(manager.get(), &SoundManager::si_noteOn);
    QSignalSpy off(manager.get(), &SoundManager::si_noteOff);
    int unknown = 0;
    while (handles.contains(unknown))
        ++unknown;
    const auto noteOn = [&](int h, int pitch) {
        QMetaObject::invokeMethod(manager.get(), "on_noteOn", Qt::DirectConnection, Q_ARG(int, h), Q_ARG(int, pitch),
                                  Q_ARG(int, 90), Q_ARG(int, 7), Q_ARG(double, 1.25));
    };
    noteOn(unknown, 60);
    EXPECT_EQ(on.count(), 0);
    noteOn(handles[1], 64);
    ASSERT_EQ(on.count(), 1);
    EXPECT_EQ(on[0][0].value<RecogDoc*>(), doc.get());
    EXPECT_EQ(on[0][1].toInt(), 1);
    EXPECT_EQ(on[0][2].toInt(), 64);
    EXPECT_EQ(on[0][3].toInt(), 90);
    EXPECT_DOUBLE_EQ(on[0][4].toDouble(), 1.25);
    EXPECT_EQ(on[0][5].toInt(), 7);
    QMetaObject::invokeMethod(manager.get(), "on_noteOff", Qt::DirectConnection, Q_ARG(int, unknown), Q_ARG(int, 64));
    EXPECT_EQ(off.count(), 0);
    manager->setSoundState(SoundManager::SoundStop);
}

TEST_F(SoundManagerPlayback, WaveCallback)
{
    auto doc = makeDoc(QStringLiteral("voice 0: 60@0-1/4"), 1.0);
    setDocument(doc.get());
    // A beat at 20 and one at 25; the start (-1) gives none.
    doc->beatTable().beats = { BeatInfo{ 0, 0, 0 }, BeatInfo{ 20, 1, 0 }, BeatInfo{ 25, 1, 1 }, BeatInfo{ 40, 1, 2 } };
    const CWaveSpectrum* spectrum = doc->spectrum(0);
    int loud = 0;
    for (int k = 0; k < spectrum->numFrqs(); ++k)
        if (spectrum->sample(30).ampl(k) > spectrum->sample(30).ampl(loud))
            loud = k;
    const double source = spectrum->sample(30).ampl(loud);
    ASSERT_GT(source, 0.0);

    struct Case
    {
        int waveMidi;
        bool clicks;
        double gain;   // of the recording frames
    };
    const Case cases[] = { { 0, true, 0.7 }, { 50, true, 0.7 }, { 100, true, 0.0 }, { 0, false, 0.7 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mixer " << c.waveMidi << " clicks " << c.clicks);
        SoundSettings s;
        s.waveMidi = c.waveMidi;
        s.beatClicks = c.clicks;
        s.metronomeVolume = 0.8;
        manager->setSoundSettings(s);
        // Steps: 10 (the first: no click), 30 (beats 20 and 25 passed: the
        // first of them), 40 (a beat exactly at the step), 41 (none).
        const std::pair<int, int> steps[] = { { 10, -1 }, { 30, 0 }, { 40, 2 }, { 41, -1 } };
        // Starting the output begins the clicks anew (the moment of the
        // cursor at 0 may be sounded meanwhile: it passes no beat).
        ASSERT_TRUE(manager->setSoundState(SoundManager::SoundMouse));
        manager->setSoundState(SoundManager::SoundStop);
        for (const auto& step : steps) {
            CSpecSample s0, s1;
            QList<CDurSoundXMixPool> pools;
            SoundManager::waveCallbackFunc(manager.get(), step.first, s0, s1, pools);
            ASSERT_EQ(s0.size(), spectrum->numFrqs());
            if (step.first == 30)
                EXPECT_NEAR(s0.ampl(loud), c.gain * source, 0.05 * source + 1e-3);
            if (!c.clicks || step.second < 0) {
                EXPECT_TRUE(pools.isEmpty()) << "step " << step.first;
                continue;
            }
            ASSERT_EQ(pools.size(), 1) << "step " << step.first;
            EXPECT_DOUBLE_EQ(pools[0].volume, 0.8);
            ASSERT_NE(pools[0].pool, nullptr);
            EXPECT_GT(pools[0].pool->numSamples(), 0);
            // The first beat of a bar has the higher click.
            const int rate = pools[0].pool->sampleRate();
            const double f = peakFrequency(pools[0].pool->samples(), 0, pools[0].pool->numSamples(), rate);
            EXPECT_NEAR(f, step.second == 0 ? 1760.0 : 1320.0, 40.0) << "step " << step.first;
        }
    }
}

namespace {

// The notes the player would get for voice at time t (seconds).
QList<std::pair<int, int>> notesAt(SoundManager& manager, int voice, double t, QList<CSoundSample::Note>* full = nullptr)
{
    CSoundSample sample;
    // Whatever the set held before is replaced.
    sample.notes.append(CSoundSample::Note());
    SoundManager::midiCallbackFunc(&manager, manager.voiceHandles().value(voice, -1), 0, t, sample);
    QList<std::pair<int, int>> result;
    for (const CSoundSample::Note& n : sample.notes) {
        result.append({ n.pitch, n.fine });
        if (full)
            full->append(n);
    }
    return result;
}

} // namespace

TEST_F(SoundManagerPlayback, NoteCallback)
{
    // Tempo 120: a whole note lasts 2 s.
    auto doc = makeDoc(QStringLiteral("staves treble:3\n"
                                      "voice 0: 64@0-1/4 60@0-1/4 64@0-1/2 67@1/4-1/2\n"
                                      "voice 1: 128@0-1/4 50@0-1/4\n"
                                      "voice 2: 55@0-1/2"),
                       2.0);
    doc->result().tones[0][1].velocity = 77;
    setDocument(doc.get());
    ASSERT_TRUE(manager->setSoundState(SoundManager::SoundMouse));
    ASSERT_EQ(manager->voiceHandles().size(), 3);
    using Notes = QList<std::pair<int, int>>;

    // Equal pitches give one note (the first listed); ascending order.
    QList<CSoundSample::Note> full;
    EXPECT_EQ(notesAt(*manager, 0, 0.1, &full), Notes({ { 60, 0 }, { 64, 0 } }));
    ASSERT_EQ(full.size(), 2);
    EXPECT_EQ(full[1].userInt, 0) << "the first tone of pitch 64";
    EXPECT_EQ(full[0].velocity, 100) << "without the tones' own velocities";
    EXPECT_EQ(full[1].identity, 64 + 200 * 0);
    EXPECT_EQ(notesAt(*manager, 0, 0.6), Notes({ { 64, 0 }, { 67, 0 } }));
    notesAt(*manager, 0, 0.6, &full);
    EXPECT_EQ(full.last().identity, 67 + 200 * 384);
    EXPECT_DOUBLE_EQ(full.last().userDouble, 0.5);
    // Beyond the tones: nothing; a pitch above the key range is left out.
    EXPECT_TRUE(notesAt(*manager, 0, 1.5).isEmpty());
    EXPECT_EQ(notesAt(*manager, 1, 0.1), Notes({ { 50, 0 } }));
    EXPECT_TRUE(notesAt(*manager, 7, 0.1).isEmpty()) << "an unknown voice";

    struct Case
    {
        const char* what;
        int waveMidi;
        int filterMode;
        int cursorVoice;
        bool velocities;
        double stdPitch;
        Notes voice0, voice2;
    };
    const Case cases[] = {
        { "recording only", 0, 0, 0, false, 440.0, {}, {} },
        { "balanced", 50, 0, 0, false, 440.0, { { 60, 0 }, { 64, 0 } }, { { 55, 0 } } },
        { "cursor voice", 100, 1, 2, false, 440.0, {}, { { 55, 0 } } },
        { "detuned", 100, 0, 0, false, 442.0, { { 60, 79 }, { 64, 79 } }, { { 55, 79 } } },
        { "velocities", 100, 0, 0, true, 440.0, { { 60, 0 }, { 64, 0 } }, { { 55, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundSettings s;
        s.waveMidi = c.waveMidi;
        s.playVoices.mode = c.filterMode;
        s.velocities = c.velocities;
        manager->setSoundSettings(s);
        manager->setCurrVoice(c.cursorVoice);
        doc->setStdPitch(c.stdPitch);
        full.clear();
        EXPECT_EQ(notesAt(*manager, 0, 0.1, &full), c.voice0);
        EXPECT_EQ(notesAt(*manager, 2, 0.1), c.voice2);
        if (c.velocities && full.size() == 2)
            EXPECT_EQ(full[0].velocity, 77);
    }
    doc->setStdPitch(440.0);

    // The unquantised form looks the tones up by their samples.
    SoundSettings s;
    s.quantised = false;
    manager->setSoundSettings(s);
    auto& tones = doc->result().tones[2];
    tones[0].beginSample = 150;
    tones[0].endSample = 180;
    doc->result().updateIndices(2, true, false);
    EXPECT_TRUE(notesAt(*manager, 2, 0.1).isEmpty());
    full.clear();
    EXPECT_EQ(notesAt(*manager, 2, 1.6, &full), Notes({ { 55, 0 } }));
    ASSERT_EQ(full.size(), 1);
    EXPECT_DOUBLE_EQ(full[0].userDouble, 1.5);
    manager->setSoundState(SoundManager::SoundStop);
}

TEST_F(SoundManagerPlayback, ATranscriptionWithoutVoicesPlaysItsRecording)
{
    auto doc = makeDoc(QStringLiteral("staves"), 1.0);
    ASSERT_EQ(doc->voiceTable().voiceCount(), 0);
    setDocument(doc.get());
    ASSERT_TRUE(manager->setSoundState(SoundManager::SoundPlay)) << manager->lastError().toStdString();
    EXPECT_TRUE(manager->voiceHandles().isEmpty());
    QThread::msleep(100);
    EXPECT_TRUE(manager->setSoundState(SoundManager::SoundStop));
}

namespace {

// Where a capture's onsets are heard, in ms after `from` on the common
// clock: the peaks of its onset envelope above a third of the strongest, 50
// ms apart at least. For messages: when the captures give no clear lag, the
// lists tell which of them strays from the piece.
std::string heardOnsets(const testsupport::HeardTrack& track, double from)
{
    constexpr double hop = 0.001;
    const std::vector<double> env = testsupport::onsetEnvelope(track.samples, track.rate, hop);
    const double top = env.empty() ? 0.0 : *std::max_element(env.begin(), env.end());
    std::string shown;
    double last = -1.0;
    for (size_t k = 1; k + 1 < env.size(); ++k) {
        if (env[k] < top / 3 || env[k] < env[k - 1] || env[k] < env[k + 1])
            continue;
        const double t = track.t0 + double(k) * hop - from;
        if (last >= 0.0 && t - last < 0.05)
            continue;
        last = t;
        shown += (shown.empty() ? "" : " ") + std::to_string(std::lround(t * 1000));
    }
    return shown;
}

// How one play went: whether it is judged, and what was measured.
struct PlayMeasure
{
    // The play is judged when the machine kept up: neither output ran dry
    // and no pass of the note player was held up by the machine longer
    // than a test can allow (PassTiming.h). Decided from these measures
    // alone, not from the captures' offset.
    bool judged = false;
    double offset = 0.0;     // how much later the tones are heard than the recording
    double machine = 0.0;    // the machine's longest delay of a pass in the play (s)
    std::string seen;        // the underruns and the passes, for messages
};

// Plays the current document from its start for 2.8 s and waits until both
// captures are complete; the offset is how much later the tones are heard
// than the recording (cross-correlation of the two captures on the common
// clock). What held the play up comes from what the play leaves apart from
// the captures: either output's underruns and the note player's pass log.
// Fails when the play fails, when a pass of the note player overran with
// its own work, and, in a play the machine kept up with, when no lag lays
// the tones on the recording; in a play it did not keep up with, the
// captures are not judged.
::testing::AssertionResult playAndMeasure(SoundManager& manager, const CaptureFolder& capture, PlayMeasure* measure)
{
    *measure = PlayMeasure();
    const QString notesFile = capture.file(QStringLiteral("notes.wav"));
    manager.setPlayCursor(0.0);
    const double started = steadySeconds();
    const double playFrom = getTime();   // the note player's clock
    if (!manager.setSoundState(SoundManager::SoundPlay))
        return ::testing::AssertionFailure() << "no play: " << manager.lastError().toStdString();
    if (!testsupport::waitFor([&manager] { return manager.playCursor() >= 2.8; }, 20000))
        return ::testing::AssertionFailure() << "the play cursor stopped at " << manager.playCursor();
    manager.setSoundState(SoundManager::SoundStop);
    const double playTo = getTime();
    const testsupport::PassTiming timing =
        testsupport::passTiming(manager.samplePlayer()->passLog(), playFrom, playTo);
    // The tones' capture is complete once their sound has faded. Both
    // captures' reports (with their underruns) are read from the folder: the
    // tones' sink runs in the score-sound library, whose reports the test's
    // CCaptureSink::lastReport never sees. A report is this capture's when it
    // names the capture's first frame (its ".t0" stamp).
    const auto reportOfThisCapture = [&capture](const QString& name, CCaptureSink::Report* report) {
        QFile stamp(capture.file(name + QStringLiteral(".t0")));
        if (!stamp.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const qint64 ns = stamp.readLine().trimmed().toLongLong(&ok);
        *report = CCaptureSink::readReport(capture.path(), name);
        return ok && !report->name.isEmpty() && report->firstFrameNs == ns;
    };
    CCaptureSink::Report waveReport;
    CCaptureSink::Report notesReport;
    if (!testsupport::waitFor(
            [&] {
                return QFile::exists(notesFile) && !QFile::exists(notesFile + ".part")
                    && reportOfThisCapture(QStringLiteral("notes"), &notesReport);
            },
            20000))
        return ::testing::AssertionFailure() << "the tones' capture did not end with its report";
    if (!reportOfThisCapture(QStringLiteral("wave"), &waveReport))
        return ::testing::AssertionFailure() << "the recording's capture did not end with its report";
    const std::int64_t waveUnderruns = waveReport.underruns;
    const std::int64_t notesUnderruns = notesReport.underruns;
    measure->machine = timing.machine;
    measure->seen = "the recording's output ran dry " + std::to_string(waveUnderruns) + " times, the tones' "
        + std::to_string(notesUnderruns) + "; the note player: " + timing.describe().toStdString();
    if (timing.ownOverrun())
        return ::testing::AssertionFailure() << "a pass of the note player overran with its own work: "
                                             << measure->seen;
    const bool keptUp = waveUnderruns == 0 && notesUnderruns == 0 && !timing.machineTooLate();
    const testsupport::HeardTrack wave = testsupport::readHeardTrack(capture.path(), QStringLiteral("wave"));
    const testsupport::HeardTrack notes = testsupport::readHeardTrack(capture.path(), QStringLiteral("notes"));
    if (!wave.isValid() || !notes.isValid())
        return ::testing::AssertionFailure() << "a capture is missing";
    // Both captures are of this play.
    if (wave.t0 < started || notes.t0 < started)
        return ::testing::AssertionFailure() << "a capture began before the play: recording " << wave.t0 - started
                                             << " s, tones " << notes.t0 - started << " s";
    if (!keptUp)
        return ::testing::AssertionSuccess();
    // For the messages: where the captures lie against the play's start.
    measure->seen += "; the recording's capture starts " + std::to_string(wave.t0 - started) + " s after the play "
        + "was started and lasts " + std::to_string(wave.duration()) + " s, the tones' starts "
        + std::to_string(notes.t0 - started) + " s after it and lasts " + std::to_string(notes.duration())
        + " s; onsets heard, ms after the play was started: the recording's " + heardOnsets(wave, started)
        + ", the tones' " + heardOnsets(notes, started);
    const testsupport::HeardOffset o = testsupport::heardOffset(wave, notes, 1.0, 0.0, 2.8);
    if (!o.found)
        return ::testing::AssertionFailure() << "the captures have nothing in common, though the machine kept up ("
                                             << measure->seen << ")";
    // One lag stands out: the tones lie on the recording's, not on others.
    if (o.peak < 1.5 * o.runnerUp)
        return ::testing::AssertionFailure() << "no lag lays the tones on the recording: the best (" << o.seconds
                                             << " s) correlates " << o.peak << ", another " << o.runnerUp
                                             << "; the machine kept up (" << measure->seen << ")";
    measure->judged = true;
    measure->offset = o.seconds;
    return ::testing::AssertionSuccess();
}

// Two pieces of short tones whose distances all differ (the marks of a
// Golomb ruler, in 32nds from the 4th on), so that only one lag lays a
// capture of them on another; neighbours alternate between two pitches.
std::vector<Staccato> staccatoPiece(int low, int high)
{
    const int marks[] = { 0, 1, 4, 9, 15, 22, 32, 34 };
    std::vector<Staccato> piece;
    for (int i = 0; i < 8; ++i)
        piece.push_back({ (4 + marks[i]) / 32.0, i % 2 ? high : low });
    return piece;
}

const std::vector<std::vector<Staccato>> kStaccatoPieces = { staccatoPiece(69, 76), staccatoPiece(72, 79) };

} // namespace

TEST_F(SoundManagerPlayback, RecordingAndTonesAreHeardTogether)
{
    // At the default latencies the recording's output is 200 ms late (its
    // buffer) and the tones' 50 ms (the library's delay): the tones wait
    // the difference, and a listener hears both together, within 20 ms.
    // Five plays of a document, then five of another one opened after the
    // first was closed; the mixer in the middle. The middle play of each
    // document is judged against 20 ms (a play the machine held up may
    // stray a few ms), every play against 40 ms, far below the lags of
    // whole tenths of a second that a clock falling behind gives; both
    // widened by the machine's delay of the note player's passes in the
    // play, and a play the machine did not keep up with is not judged.
    SoundSettings settings;
    settings.waveMidi = 50;
    settings.beatClicks = false;
    manager->setSoundSettings(settings);
    int judged = 0;
    int play = 0;
    for (const auto& piece : kStaccatoPieces) {
        auto doc = makeStaccatoDoc(piece, 3.0);
        setDocument(doc.get());
        std::vector<PlayMeasure> plays;
        for (int k = 0; k < 5; ++k, ++play) {
            SCOPED_TRACE(play);
            PlayMeasure m;
            ASSERT_TRUE(playAndMeasure(*manager, capture, &m));
            if (!m.judged) {
                std::cout << "play " << play << " not judged: the machine did not keep up (" << m.seen << ")"
                          << std::endl;
                continue;
            }
            std::cout << "play " << play << ": the tones are heard " << std::lround(m.offset * 1000)
                      << " ms after the recording (" << m.seen << ")" << std::endl;
            ++judged;
            plays.push_back(m);
            // A modest delay of the machine's widens the limit by itself.
            EXPECT_NEAR(m.offset, 0.0, 0.04 + m.machine);
        }
        if (!plays.empty()) {
            std::sort(plays.begin(), plays.end(),
                      [](const PlayMeasure& a, const PlayMeasure& b) { return a.offset < b.offset; });
            const PlayMeasure& middle = plays[plays.size() / 2];
            EXPECT_NEAR(middle.offset, 0.0, 0.02 + middle.machine) << "the middle play of the document";
        }
        setDocument(nullptr);
    }
    if (judged == 0)
        GTEST_SKIP() << "the machine did not keep up in any play (an output ran dry, or a pass of the note player "
                        "was held up)";
}

TEST_F(SoundManagerPlayback, TheTonesWaitForTheSlowerOutput)
{
    // Devices slower than their buffers: the capture device gives its
    // outputs the latencies that the configuration states, and the tones
    // (or the recording) wait the difference.
    struct Case
    {
        int waveLatMs;        // configured
        int midiLatMs;
        const char* capture;  // the capture's latencies beyond the buffer and the library's delay
    };
    const Case cases[] = { { 300, 50, "wave=100" }, { 200, 250, "notes=200" } };
    const QByteArray previous = qgetenv("ONDIVO_AUDIO_CAPTURE_LATENCY");
    const bool hadPrevious = qEnvironmentVariableIsSet("ONDIVO_AUDIO_CAPTURE_LATENCY");
    SoundSettings settings;
    settings.waveMidi = 50;
    settings.beatClicks = false;
    manager->setSoundSettings(settings);
    auto doc = makeStaccatoDoc(kStaccatoPieces[0], 3.0);
    setDocument(doc.get());
    // Plays the machine did not keep up with (an output ran dry, or a pass
    // of the note player was held up too long) cannot be judged: up to
    // three more are made in their place.
    constexpr int kJudged = 3;
    constexpr int kMostPlays = 6;
    QStringList notJudged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        qputenv("ONDIVO_AUDIO_CAPTURE_LATENCY", c.capture);
        setConfig(c.waveLatMs, c.midiLatMs, 200);
        // Three plays; the middle one is judged (see above).
        std::vector<PlayMeasure> plays;
        int spoiled = 0;
        std::string lastSpoiled;
        for (int k = 0; k < kMostPlays && int(plays.size()) < kJudged; ++k) {
            PlayMeasure m;
            const ::testing::AssertionResult played = playAndMeasure(*manager, capture, &m);
            EXPECT_TRUE(played);
            if (!played)
                break;
            if (!m.judged) {
                ++spoiled;
                lastSpoiled = m.seen;
                std::cout << c.capture << " play " << k << " not judged: the machine did not keep up (" << m.seen
                          << ")" << std::endl;
                continue;
            }
            std::cout << c.capture << " play " << k << ": the tones are heard " << std::lround(m.offset * 1000)
                      << " ms after the recording (" << m.seen << ")" << std::endl;
            plays.push_back(m);
            EXPECT_NEAR(m.offset, 0.0, 0.04 + m.machine);
        }
        if (int(plays.size()) < kJudged && spoiled > 0) {
            notJudged << QStringLiteral("%1 (%2 of %3 plays, the last: %4): %5")
                             .arg(QLatin1String(c.capture))
                             .arg(spoiled)
                             .arg(spoiled + int(plays.size()))
                             .arg(QString::fromStdString(lastSpoiled))
                             .arg(plays.empty() ? QStringLiteral("no play's offset and not the middle play's")
                                                : QStringLiteral("the middle of three plays"));
        }
        if (plays.size() == size_t(kJudged)) {
            std::sort(plays.begin(), plays.end(),
                      [](const PlayMeasure& a, const PlayMeasure& b) { return a.offset < b.offset; });
            const PlayMeasure& middle = plays[plays.size() / 2];
            EXPECT_NEAR(middle.offset, 0.0, 0.02 + middle.machine) << "the middle play";
        }
    }
    if (hadPrevious)
        qputenv("ONDIVO_AUDIO_CAPTURE_LATENCY", previous);
    else
        qunsetenv("ONDIVO_AUDIO_CAPTURE_LATENCY");
    if (!notJudged.isEmpty())
        GTEST_SKIP() << "the machine did not keep up (an output ran dry, or a pass of the note player was held up); "
                        "not judged: "
                     << notJudged.join(QStringLiteral("; ")).toStdString();
}

TEST(SoundManagerFirstStart, SoundsOnlyTheFilteredVoiceFromItsFirstFrame)
{
    // Three voices held through the piece, none a harmonic of another. Each
    // case starts a new manager with a new score-sound library, whose
    // capture opens with the first note; the voices are made and the
    // soundfont is loaded when play starts. The whole capture is measured:
    // the first notes of the library and 1.5 s of playing.
    const int pitches[] = { 72, 66, 57 };
    struct Case
    {
        VoiceSel filter;
        int cursorVoice;
        int heard;
    };
    const Case cases[] = { { VoiceSel(VoiceSel::Custom, { false, false, true }), 0, 2 },
                           { VoiceSel(VoiceSel::CursorVoice, {}), 1, 1 } };
    auto doc = makeDoc(QStringLiteral("staves treble:2 bass\n"
                                      "voice 0: 72@0-6\n"
                                      "voice 1: 66@0-6\n"
                                      "voice 2: 57@0-6\n"),
                       4.0);
    SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR) });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        CaptureFolder capture;
        {
            QPointer<SoundManager> owner;
            SoundManager manager(&owner);
            SoundManagConfig config;
            config.midiOutDev = testDevice();
            config.waveOutLatMs = 50;
            config.midiOutLatMs = 50;
            manager.setConfig(config);
            SoundSettings s;
            s.waveMidi = 100;
            s.playVoices = c.filter;
            manager.setSoundSettings(s);
            manager.setCurrVoice(c.cursorVoice);
            ASSERT_TRUE(QMetaObject::invokeMethod(&manager, "on_currDocChanged", Qt::DirectConnection,
                                                  Q_ARG(AbstractDoc*, doc.get())));
            manager.setPlayCursor(1.0);
            ASSERT_TRUE(manager.setSoundState(SoundManager::SoundPlay)) << manager.lastError().toStdString();
            QThread::msleep(1500);
            manager.setSoundState(SoundManager::SoundStop);
        }
        const auto notes = capture.readWave(QStringLiteral("notes"));
        ASSERT_FALSE(notes.empty());
        const std::vector<float>& m = notes[0]->samples();
        const int rate = notes[0]->sampleRate();
        ASSERT_GT(int(m.size()), rate) << "less than a second of notes";
        const int from = 0;
        const int count = int(m.size());
        double amplitudes[3] = {};
        for (int v = 0; v < 3; ++v)
            amplitudes[v] = toneAmplitude(m, from, count, midiHz(pitches[v]), rate);
        for (int v = 0; v < 3; ++v) {
            if (v != c.heard) {
                EXPECT_GT(amplitudes[c.heard], 5 * amplitudes[v]) << "other " << v;
            }
        }
        // Never a full-scale sample (invalid output of the synthesiser).
        EXPECT_LT(peakAbs(m, from, count), 0.99);
    }
    SoundManager::setLibraryFolders({});
}
