// The spectrum playback thread: its set-up checks, the positions it walks
// and reports, and what reaches its engine.

#include "SoundTestAudio.h"
#include "TestSupport.h"

#include "analysis/CWaveSpectrum.h"
#include "sound/CDurSoundSynthX.h"
#include "sound/CSoundOutput.h"
#include "tools/Tools.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Collects the playback thread's signals (emitted in that thread).
class Recorder
{
public:
    explicit Recorder(CDurSoundSynthX& x)
    {
        QObject::connect(&x, &CDurSoundSynthX::si_playPos, &x, [this](int i) { add(i); }, Qt::DirectConnection);
        QObject::connect(&x, &CDurSoundSynthX::si_finished, &x, [this] { add(-1000); }, Qt::DirectConnection);
    }
    // Positions, with -1000 for si_finished.
    std::vector<int> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    bool waitFor(const std::function<bool(const std::vector<int>&)>& pred, int ms = 20000) const
    {
        const double end = getTime() + ms / 1000.0;
        while (getTime() < end) {
            if (pred(events()))
                return true;
            QThread::msleep(5);
        }
        return pred(events());
    }

private:
    void add(int i)
    {
        QMutexLocker lock(&m_mutex);
        m_events.push_back(i);
    }
    mutable QMutex m_mutex;
    std::vector<int> m_events;
};

const int kFinished = -1000;

struct Fixture
{
    Fixture(double samplesPerSecond = 100.0, int numSamples = 1000)
    {
        out.setConfig(QString(), false, 22050, 10.0, 0.2);
        stream = out.addStream();
        spectrum = makeFftSpectrum(numSamples, 257, 22050, samplesPerSecond);
    }
    bool setup(CDurSoundSynthX& x, int first, int last, double interval)
    {
        return x.setup(&out, stream, spectrum.get(), 50.0, 2, 1, first, last, false, true, false, spectrum.get(),
                       nullptr, nullptr, nullptr, interval);
    }
    CSoundOutput out;
    int stream = 0;
    std::unique_ptr<CWaveSpectrum> spectrum;
};

bool nonEmpty(const std::vector<int>& e)
{
    return !e.empty();
}

} // namespace

TEST(soundout_Playback, SetupChecksInOrder)
{
    Fixture f;
    auto plain = makeFftSpectrum(2, 257, 22050, 100.0);
    plain->setFFT(false);
    auto other = makeFftSpectrum(2, 257, 44100, 100.0);
    auto wider = makeFftSpectrum(2, 513, 22050, 100.0);
    auto callback = [](void*, int, CSpecSample&, CSpecSample&, QList<CDurSoundXMixPool>&) {};
    struct Args
    {
        CSoundOutput* out;
        CWaveSpectrum* format;
        double rate = 50.0;
        int first = 0, last = 99;
        bool ch0 = true, ch1 = false;
        CWaveSpectrum* s0 = nullptr;
        CWaveSpectrum* s1 = nullptr;
        CDurSoundSynthX::SampleCallback cb = nullptr;
        double interval = 0.02;
    };
    Args good{&f.out, f.spectrum.get()};
    good.s0 = f.spectrum.get();
    struct Case
    {
        const char* text;
        std::function<void(Args&)> change;
    };
    const Case cases[] = {
        {"Fehler: Kein Sound-Gerät angegeben.", [](Args& a) { a.out = nullptr; }},
        {"Fehler: Kein Format-Spektrum angegeben.", [](Args& a) { a.format = nullptr; }},
        {"Fehler: Format-Spektrum muss FFT-Spektrum sein.", [&](Args& a) { a.format = plain.get(); }},
        {"Fehler: Format-Spektrum hat andere Sample-Rate als Sound-Gerät.", [&](Args& a) { a.format = other.get(); }},
        {"Fehler: Ungültige Syntheserate.", [](Args& a) { a.rate = 0.0; }},
        {"Fehler: Ungültiger Spektrum-Sample-Bereich.", [](Args& a) { a.first = 10; a.last = 9; }},
        {"Fehler: Kein Kanal angegeben.", [](Args& a) { a.ch0 = false; }},
        {"Fehler: Inkonsistenz Kanalangabe/Callback.", [&](Args& a) { a.cb = callback; }},
        {"Fehler: Inkonsistenz Kanal 0.", [](Args& a) { a.s0 = nullptr; }},
        {"Fehler: Inkonsistenz Kanal 1.", [&](Args& a) { a.s1 = f.spectrum.get(); }},
        {"Fehler: Format-Inkonsistenz Kanal 0.", [&](Args& a) { a.s0 = wider.get(); }},
        {"Fehler: Format-Inkonsistenz Kanal 0.", [&](Args& a) { a.s0 = plain.get(); }},
        {"Fehler: Format-Inkonsistenz Kanal 1.", [&](Args& a) { a.ch1 = true; a.s1 = wider.get(); }},
        {"Fehler: Ungültiges Benachrichtigungs-Intervall.", [](Args& a) { a.interval = -0.01; }},
    };
    for (const Case& c : cases) {
        CDurSoundSynthX x;
        Recorder r(x);
        Args a = good;
        c.change(a);
        EXPECT_FALSE(x.setup(a.out, f.stream, a.format, a.rate, 2, 1, a.first, a.last, false, a.ch0, a.ch1, a.s0,
                             a.s1, a.cb, nullptr, a.interval))
            << c.text;
        EXPECT_EQ(x.errorText(), QString::fromUtf8(c.text));
        // Unconfigured: play does nothing.
        x.play(0, 1.0, 0, -1, getTime(), 0, 0);
        EXPECT_FALSE(x.isRunning());
    }
    CDurSoundSynthX x;
    Args a = good;
    EXPECT_TRUE(x.setup(a.out, f.stream, a.format, a.rate, 2, 1, a.first, a.last, false, a.ch0, a.ch1, a.s0, a.s1,
                        a.cb, nullptr, a.interval));
    EXPECT_TRUE(x.setup(a.out, f.stream, a.format, a.rate, 2, 1, a.first, a.last, false, false, false, nullptr,
                        nullptr, callback, nullptr, a.interval) == false);
    EXPECT_TRUE(x.setup(a.out, f.stream, a.format, a.rate, 2, 1, a.first, a.last, false, true, true, nullptr,
                        nullptr, callback, nullptr, a.interval));
}

TEST(soundout_Playback, FirstIndexFollowsTheClock)
{
    // The first reported index must be the index of some moment between the
    // call of play and the arrival of the report (the thread may start late
    // on a busy machine).
    struct Case
    {
        double samplesPerSecond, tempo, past;
        int startIndex, loopFrom, loopTo, first, last;
        int walkedPerSecond;
    };
    const Case cases[] = {
        {100.0, 1.0, 2.5, 0, 0, -1, 0, 999, 100},      // 250 at once
        {100.0, 0.5, 2.5, 0, 0, -1, 0, 999, 100},      // 125 at once
        {86.13, 1.0, 100.0, 0, 0, -1, 0, 9999, 86},    // walked at 86 a second: 8600
        {100.0, 1.0, 3.0, 0, 100, 200, 0, 999, 100},   // inside the loop 100..199 from the first pass
        {100.0, 1.0, 0.0, -50, 0, -1, 10, 999, 100},   // start index clamped to 10
    };
    for (const Case& c : cases) {
        Fixture f(c.samplesPerSecond, c.last + 1);
        CDurSoundSynthX x;
        Recorder r(x);
        ASSERT_TRUE(f.setup(x, c.first, c.last, 0.02));
        const double called = getTime();
        const double start = called - c.past;
        x.play(c.startIndex, c.tempo, c.loopFrom, c.loopTo, start, 0.0, 0.0);
        ASSERT_TRUE(r.waitFor(nonEmpty)) << c.samplesPerSecond << " " << c.tempo;
        const double arrived = getTime();
        const int firstIndex = r.events().front();
        const int from = std::max(c.startIndex, c.first);
        auto indexAt = [&](double t) {
            int m = from + roundToInt((t - start) * c.tempo * c.walkedPerSecond);
            if (c.loopTo > 0)
                m = 100 + modPos(m - 100, 100);
            return m;
        };
        const int lo = indexAt(called), hi = indexAt(arrived);
        if (lo <= hi) {
            EXPECT_GE(firstIndex, lo) << c.samplesPerSecond << " " << c.tempo;
            EXPECT_LE(firstIndex, hi) << c.samplesPerSecond << " " << c.tempo;
        } else {   // the loop wrapped in between
            EXPECT_TRUE(firstIndex >= lo || firstIndex <= hi) << firstIndex;
        }
        if (c.loopTo > 0) {
            QThread::msleep(300);
            x.stop();
            for (int i : r.events())
                EXPECT_TRUE(i >= 100 && i <= 199) << i;
        }
    }
}

TEST(soundout_Playback, EndReportsTheLastIndexThenFinished)
{
    for (double interval : {0.02, 0.0}) {
        Fixture f;
        CDurSoundSynthX x;
        Recorder r(x);
        ASSERT_TRUE(f.setup(x, 0, 50, interval));
        // 1 s in, the position is past the last index at once.
        x.play(0, 1.0, 0, -1, getTime() - 1.0, 0.0, 0.0);
        ASSERT_TRUE(r.waitFor([](const std::vector<int>& e) { return !e.empty() && e.back() == kFinished; }));
        QThread::msleep(50);
        const std::vector<int> want = interval > 0 ? std::vector<int>{50, kFinished} : std::vector<int>{kFinished};
        EXPECT_EQ(r.events(), want) << interval;
        // Silence was queued for the engine.
        EXPECT_TRUE(testsupport::waitUntil([&] { return x.lastEngineIndex() == -1; }, 20000));
    }
    // A clamped start index above the range: the last index, then the end.
    Fixture f;
    CDurSoundSynthX x;
    Recorder r(x);
    ASSERT_TRUE(f.setup(x, 0, 50, 0.001));
    x.play(900, 1.0, 0, -1, getTime(), 0.0, 0.0);
    ASSERT_TRUE(r.waitFor([](const std::vector<int>& e) { return !e.empty() && e.back() == kFinished; }));
    EXPECT_EQ(r.events(), (std::vector<int>{50, kFinished}));
}

TEST(soundout_Playback, ScheduledPositionsReachTheEngine)
{
    Fixture f;
    CDurSoundSynthX x;
    Recorder r(x);
    ASSERT_TRUE(f.setup(x, 0, 999, 0.02));
    x.schedulePosition(30, 0.0, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.lastEngineIndex() == 30; }, 20000));
    const int changes = x.engineChanges();
    // The same index again: nothing new without force, sent again with it.
    x.schedulePosition(30, getTime(), false);
    QThread::msleep(80);
    EXPECT_EQ(x.engineChanges(), changes);
    x.schedulePosition(30, getTime(), true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.engineChanges() == changes + 1; }, 20000));
    QThread::msleep(40);   // more than one synthesis step
    x.schedulePosition(30, getTime(), true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.engineChanges() == changes + 2; }, 20000));
    EXPECT_EQ(x.lastEngineIndex(), 30);
    // Out of range: clamped; the smallest int: silence.
    x.schedulePosition(5000, getTime(), false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.lastEngineIndex() == 999; }, 20000));
    x.schedulePosition(INT_MIN, getTime(), false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.lastEngineIndex() == -1; }, 20000));
    // Scheduled positions are not reported.
    EXPECT_TRUE(r.events().empty());
    // The engine was started and made the stream active; stop makes it inactive.
    x.stop();
    EXPECT_FALSE(x.isRunning());
}

TEST(soundout_Playback, DestroyedWhilePlaying)
{
    CaptureFolder capture;
    Fixture f;
    ASSERT_TRUE(f.out.start());
    auto* x = new CDurSoundSynthX;
    Recorder r(*x);
    ASSERT_TRUE(f.setup(*x, 0, 999, 0.02));
    x->play(0, 1.0, 0, -1, getTime(), 0.0, 0.0);
    ASSERT_TRUE(r.waitFor(nonEmpty));
    EXPECT_TRUE(testsupport::waitUntil([&] { return f.out.writtenFrames() > 0; }, 20000));
    delete x;   // ends the thread and its engine
    // The stream is inactive now: nothing more reaches the device.
    QThread::msleep(30);
    const std::int64_t written = f.out.writtenFrames();
    QThread::msleep(60);
    EXPECT_EQ(f.out.writtenFrames(), written);
    f.out.stop();
}

TEST(soundout_Playback, EngineSampleSoundsForThePositionPlayedAtAnyTempo)
{
    // A sample handed to the engine at some moment is heard, at that moment
    // plus its sound offset (and one latency), as the recording at the
    // sample's time plus the offset. Walked at a tempo, that point of the
    // recording must be the one the playback stands at then:
    // (elapsed + offset) * tempo after the start.
    const auto windowed = makeFftSpectrum(1, 1025, 22050, 100.0);
    const auto rectangular = makeFftSpectrum(1, 1025, 22050, 100.0, 0);
    const double halfFft = 1024.0 / 22050;
    EXPECT_DOUBLE_EQ(CDurSoundSynth::soundOffset(*windowed, 50.0), halfFft);
    EXPECT_DOUBLE_EQ(CDurSoundSynth::soundOffset(*rectangular, 50.0), 220.5 / 22050);
    struct Case
    {
        int startIndex;
        double tempo, samplesPerSecond, offset;
    };
    const Case cases[] = {
        {0, 1.0, 100.0, halfFft}, {0, 0.5, 100.0, halfFft},  {0, 2.0, 100.0, halfFft},
        {250, 0.25, 100.0, halfFft}, {40, 1.5, 86.0, halfFft}, {0, 0.5, 100.0, 0.01},
    };
    for (const Case& c : cases) {
        for (double elapsed = 0.0; elapsed < 3.0; elapsed += 0.037) {
            const int e = CDurSoundSynthX::playIndex(c.startIndex, elapsed, c.tempo, c.samplesPerSecond, c.offset);
            const double standsFor = (e - c.startIndex) / c.samplesPerSecond + c.offset;
            EXPECT_NEAR(standsFor, (elapsed + c.offset) * c.tempo, 0.5 / c.samplesPerSecond + 1e-9)
                << "tempo " << c.tempo << ", " << elapsed << " s in";
        }
    }
    // Without an offset: the position played, as reported.
    EXPECT_EQ(CDurSoundSynthX::playIndex(0, 2.0, 0.5, 100.0), 100);
    EXPECT_EQ(CDurSoundSynthX::playIndex(10, 1.0, 2.0, 100.0), 210);
    // 2 s in, the engine sounds the position's own sample at tempo 1, one
    // about 2.3 samples behind it at tempo 0.5 and 4.6 ahead at tempo 2.
    EXPECT_EQ(CDurSoundSynthX::playIndex(0, 2.0, 0.5, 100.0, halfFft), 98);
    EXPECT_EQ(CDurSoundSynthX::playIndex(0, 2.0, 2.0, 100.0, halfFft), 405);
    EXPECT_EQ(CDurSoundSynthX::playIndex(0, 2.0, 1.0, 100.0, halfFft), 200);
}
