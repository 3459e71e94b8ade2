// The note players: differences sent to the score-sound library, timing of
// the automatic playback and its notifications, stopping. The library is the
// stand-in that records its calls.

#include "sound/CAsyncSoundSamplePlayer.h"
#include "sound/CSoundSamplePlayer.h"

#include "FatalTest.h"
#include "ScoreSoundCallLog.h"
#include "SoundTestAudio.h"
#include "music/CTempoMap.h"
#include "scoresound/ScoreSound.h"
#include "tools/Tools.h"

#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <functional>
#include <memory>

namespace {

QStringList callLog()
{
    return QString::fromUtf8(callLogText()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

CSoundSample notes(std::initializer_list<std::pair<int, int>> pitchAndIdentity)
{
    CSoundSample s;
    for (const auto& p : pitchAndIdentity) {
        CSoundSample::Note n;
        n.pitch = std::uint8_t(p.first);
        n.identity = p.second;
        n.velocity = 90;
        n.userInt = p.first * 10;
        n.userDouble = p.first / 10.0;
        s.notes.append(n);
    }
    return s;
}

std::unique_ptr<VezEdaviv::ScoreSound> fakeLibrary()
{
    auto sound = std::make_unique<VezEdaviv::ScoreSound>(QStringLiteral("de"));
    EXPECT_TRUE(sound->init({ QStringLiteral(ONDIVO_BIN_DIR "/fake-zezerer/full") }, false));
    callLogClear();
    return sound;
}

// What the player thread emitted, with the steady-clock time of each signal.
struct Recorder
{
    explicit Recorder(CAsyncSoundSamplePlayer& p)
    {
        QObject::connect(&p, &CAsyncSoundSamplePlayer::si_noteOn, &p,
                         [this](int v, int n, int, int, double) { add(QStringLiteral("on %1 %2").arg(v).arg(n)); },
                         Qt::DirectConnection);
        QObject::connect(&p, &CAsyncSoundSamplePlayer::si_noteOff, &p,
                         [this](int v, int n) { add(QStringLiteral("off %1 %2").arg(v).arg(n)); },
                         Qt::DirectConnection);
        QObject::connect(&p, &CAsyncSoundSamplePlayer::si_finished, &p, [this] { add(QStringLiteral("finished")); },
                         Qt::DirectConnection);
        QObject::connect(&p, &CAsyncSoundSamplePlayer::si_playPos, &p,
                         [this](double t) {
                             QMutexLocker lock(&mutex);
                             positions.append(t);
                         },
                         Qt::DirectConnection);
    }
    void add(const QString& what)
    {
        QMutexLocker lock(&mutex);
        events.append(what);
        times.append(steadySeconds());
    }
    QStringList snapshot()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
    QMutex mutex;
    QStringList events;
    QList<double> times;
    QList<double> positions;
};

std::atomic<int> callbackCalls{0};
void countingCallback(void*, int, int, double, CSoundSample&)
{
    ++callbackCalls;
}

// Polls what the player thread did until pred holds, generously.
bool soundSamplePlayerTestWaitFor(const std::function<bool()>& pred)
{
    const double end = steadySeconds() + 20.0;
    while (!pred() && steadySeconds() < end)
        QThread::msleep(5);
    return pred();
}

} // namespace

TEST(SoundSamplePlayer, SendsOnlyTheDifferences)
{
    auto sound = fakeLibrary();
    CSoundSamplePlayer player(sound.get());
    QStringList emitted;
    QObject::connect(&player, &CSoundSamplePlayer::si_noteOn, [&](int v, int n, int vel, int ui, double ud) {
        emitted << QStringLiteral("on %1 %2 %3 %4 %5").arg(v).arg(n).arg(vel).arg(ui).arg(ud);
    });
    QObject::connect(&player, &CSoundSamplePlayer::si_noteOff,
                     [&](int v, int n) { emitted << QStringLiteral("off %1 %2").arg(v).arg(n); });

    struct Step
    {
        const char* what;
        CSoundSample set;
        QStringList calls;
        QStringList emitted;
    };
    // The stand-in numbers the notes of a call 100, 101, ...
    const Step steps[] = {
        { "first note", notes({ { 60, 0 } }), { "C83 1 12 -1 [2,60,0,90]" }, { "on 2 60 90 600 6" } },
        { "the same again", notes({ { 60, 0 } }), {}, {} },
        { "same pitch, new identity", notes({ { 60, 1 } }), { "C23 100", "C83 1 12 -1 [2,60,0,90]" },
          { "off 2 60", "on 2 60 90 600 6" } },
        { "one note more", notes({ { 60, 1 }, { 64, 0 } }), { "C83 1 12 -1 [2,64,0,90]" }, { "on 2 64 90 640 6.4" } },
        { "all off", notes({}), { "C23 100 100" }, { "off 2 60", "off 2 64" } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        callLogClear();
        emitted.clear();
        player.play(2, s.set);
        EXPECT_EQ(callLog(), s.calls);
        EXPECT_EQ(emitted, s.emitted);
    }

    // Negative voices are skipped; without a library the emitted still come.
    CSoundSamplePlayer silent(nullptr);
    int ons = 0;
    QObject::connect(&silent, &CSoundSamplePlayer::si_noteOn, [&] { ++ons; });
    callLogClear();
    silent.playVoices({ -1, 4 }, { notes({ { 50, 0 } }), notes({ { 52, 0 } }) });
    EXPECT_EQ(ons, 1);
    EXPECT_TRUE(callLog().isEmpty());
}

TEST(AsyncSoundSamplePlayerDeathTest, InvalidAutomaticPlayback)
{
    CTempoMap map(1.0);
    CSoundSampleTrack track;
    EXPECT_FATAL(
        {
            CAsyncSoundSamplePlayer p;
            p.playAuto(0, 1.0, 0, -1, &map, {}, {}, getTime(), 0, 0, 0, 0);
        },
        "CAsyncSoundSamplePlayer::playAuto - Invalid vector sizes");
    EXPECT_FATAL(
        {
            CAsyncSoundSamplePlayer p;
            p.playAuto(0, 0.0, 0, -1, &map, { 1 }, { &track }, getTime(), 0, 0, 0, 0);
        },
        "CAsyncSoundSamplePlayer::playAuto - Invalid tempo factor");
    EXPECT_FATAL(
        {
            CAsyncSoundSamplePlayer p;
            p.playAuto(0, 1.0, 0, -1, &map, { 1, 2 }, { &track }, getTime(), 0, 0, 0, 0);
        },
        "CAsyncSoundSamplePlayer::playAuto - Invalid vector sizes");
}

TEST(AsyncSoundSamplePlayer, NotesReachTheLibraryAfterTheJobDelayAndAreAnnouncedAtTheNotificationDelay)
{
    // The player thread's timing is checked against the clock; a busy
    // machine may wake the thread late now and then, so the first run on
    // time counts, out of a few (a fault in the timing shows in every run).
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto sound = fakeLibrary();
        CAsyncSoundSamplePlayer player;
        player.setScoreSound(sound.get());
        Recorder rec(player);
        CTempoMap map(1.0);
        CSoundSampleTrack track;
        track.samples[0] = notes({ { 60, 0 } });

        const double start = steadySeconds();
        player.playAuto(0.0, 1.0, 0.0, -1.0, &map, { 3 }, { &track }, getTime(), 0.05, 0.2, 0, 0.0);
        QThread::msleep(350);
        player.stop();

        const double libraryTime = callLogInt("C83.first.ns", -1) * 1e-9;
        ASSERT_GT(libraryTime, 0.0);
        const QStringList events = rec.snapshot();
        const int on = events.indexOf(QStringLiteral("on 3 60"));
        ASSERT_GE(on, 0);
        // The note was started once, however many passes asked for it.
        EXPECT_EQ(callLog().filter(QStringLiteral("C83")).size(), 1);
        // One pass of 10 ms may come on top.
        const double toLibrary = libraryTime - start;
        const double toNotice = rec.times[on] - libraryTime;
        if (attempt < 3 && (std::fabs(toLibrary - 0.06) > 0.02 || std::fabs(toNotice - 0.15) > 0.025))
            continue;
        EXPECT_NEAR(toLibrary, 0.05 + 0.01, 0.02);
        EXPECT_NEAR(toNotice, 0.15, 0.025);
        break;
    }
}

TEST(AsyncSoundSamplePlayer, StopEndsEveryNoteAtOnce)
{
    auto sound = fakeLibrary();
    CAsyncSoundSamplePlayer player;
    player.setScoreSound(sound.get());
    Recorder rec(player);
    CTempoMap map(1.0);
    CSoundSampleTrack a, b;
    a.samples[0] = notes({ { 60, 0 }, { 67, 0 } });
    b.samples[0] = notes({ { 48, 0 } });
    // A long notification delay: the note-offs must not wait for it.
    player.playAuto(0.0, 1.0, 0.0, -1.0, &map, { 1, 2 }, { &a, &b }, getTime(), 0.0, 5.0, 0, 0.0);
    QThread::msleep(100);
    EXPECT_TRUE(rec.snapshot().isEmpty()) << "the notifications are still on their way";
    player.stop();
    EXPECT_FALSE(player.isRunning());
    const QStringList events = rec.snapshot();
    EXPECT_EQ(events.filter(QStringLiteral("on ")).size(), 3);
    QStringList offs = events.filter(QStringLiteral("off "));
    offs.sort();
    EXPECT_EQ(offs, QStringList({ "off 1 60", "off 1 67", "off 2 48" }));
    // One request to the library for all of them (the stand-in numbers the
    // notes of each start call from 100).
    EXPECT_EQ(callLog().filter(QStringLiteral("C23")), QStringList({ "C23 100 101 100" }));
}

TEST(AsyncSoundSamplePlayer, NegativeVoicesFinishAtOnceAndEmptyTracksKeepPlaying)
{
    CTempoMap map(1.0);
    CSoundSampleTrack track;
    {
        CAsyncSoundSamplePlayer player;
        Recorder rec(player);
        callbackCalls = 0;
        player.setCallback(nullptr, &countingCallback);
        player.playAuto(0.0, 1.0, 0.0, -1.0, &map, { -1, -2 }, { &track, &track }, getTime(), 0.0, 0.0, 0, 1.0);
        // At once; a busy machine may still be slow to run the thread.
        EXPECT_TRUE(soundSamplePlayerTestWaitFor([&] { return rec.snapshot().contains(QStringLiteral("finished")); }));
        QThread::msleep(60);
        player.stop();
        EXPECT_TRUE(rec.snapshot().contains(QStringLiteral("finished")));
        EXPECT_EQ(callbackCalls.load(), 0) << "no jobs for negative voices";
    }
    {
        // A track with only its initial entry is finished on the first pass,
        // and jobs keep coming.
        CAsyncSoundSamplePlayer player;
        Recorder rec(player);
        callbackCalls = 0;
        player.setCallback(nullptr, &countingCallback);
        player.playAuto(0.0, 1.0, 0.0, -1.0, &map, { 5 }, { &track }, getTime(), 0.0, 0.0, 0, 1.0);
        QThread::msleep(150);
        EXPECT_TRUE(soundSamplePlayerTestWaitFor([&] {
            return callbackCalls.load() >= 5 && rec.snapshot().contains(QStringLiteral("finished"));
        }));
        player.stop();
        EXPECT_EQ(rec.snapshot().count(QStringLiteral("finished")), 1);
        EXPECT_GE(callbackCalls.load(), 5);
    }
}

TEST(AsyncSoundSamplePlayer, IntervalZeroReportsThePositionOnEveryPass)
{
    // What the player thread did in its passes: the positions it reported,
    // the program clock when each was reported, and the rhythm position of
    // each job of the one voice (one job per pass).
    struct PassLog
    {
        QMutex mutex;
        QList<double> positions;
        QList<double> reportedAt;
        QList<double> jobs;
    } log;
    auto logJob = [](void* userData, int, int, double rhythmT, CSoundSample&) {
        auto* l = static_cast<PassLog*>(userData);
        QMutexLocker lock(&l->mutex);
        l->jobs.append(rhythmT);
    };
    CAsyncSoundSamplePlayer player;
    QObject::connect(&player, &CAsyncSoundSamplePlayer::si_playPos, &player,
                     [&log](double position) {
                         const double at = getTime();
                         QMutexLocker lock(&log.mutex);
                         log.positions.append(position);
                         log.reportedAt.append(at);
                     },
                     Qt::DirectConnection);
    player.setCallback(&log, logJob);
    CTempoMap map(1.0);
    CSoundSampleTrack track;
    const double t = getTime();
    player.playAuto(2.0, 1.0, 0.0, -1.0, &map, { 1 }, { &track }, t, 0.0, 0.0, 0, 0.0);
    EXPECT_TRUE(soundSamplePlayerTestWaitFor([&] {
        QMutexLocker lock(&log.mutex);
        return log.positions.size() >= 10;
    }));
    player.stop();
    QMutexLocker lock(&log.mutex);
    const QList<double>& pos = log.positions;
    ASSERT_GE(pos.size(), 10);
    // A position in every pass, made at the same time as the pass's job; the
    // pass that sees the stop reports its position but plays no job.
    ASSERT_GE(pos.size(), log.jobs.size());
    ASSERT_LE(pos.size(), log.jobs.size() + 1);
    for (int i = 0; i < log.jobs.size(); ++i)
        EXPECT_DOUBLE_EQ(log.jobs[i], map.timeToRhythmT(pos[i])) << i;
    // From the start position on, following the clock and never ahead of it.
    EXPECT_GE(pos.first(), 2.0);
    for (int i = 1; i < pos.size(); ++i)
        EXPECT_GT(pos[i], pos[i - 1]) << i;
    for (int i = 0; i < pos.size(); ++i)
        EXPECT_LE(pos[i], 2.0 + (log.reportedAt[i] - t)) << i;
}

TEST(AsyncSoundSamplePlayer, SingleJobsPlayAtTheirTime)
{
    // As above: the first run on time counts, out of a few.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto sound = fakeLibrary();
        CAsyncSoundSamplePlayer player;
        player.setScoreSound(sound.get());
        Recorder rec(player);
        player.playSample(-1, notes({ { 70, 0 } }), getTime(), 0, 0.0, 0.0);
        EXPECT_FALSE(player.isRunning()) << "a negative voice queues nothing";
        const double start = steadySeconds();
        player.playSample(4, notes({ { 72, 0 } }), getTime() + 0.1, 0, 0.0, 0.05);
        QThread::msleep(250);
        player.stop();
        const double libraryTime = callLogInt("C83.first.ns", -1) * 1e-9;
        const QStringList events = rec.snapshot();
        ASSERT_GE(events.size(), 1);
        EXPECT_EQ(events[0], QStringLiteral("on 4 72"));
        const double toLibrary = libraryTime - start;
        const double toNotice = rec.times[0] - libraryTime;
        if (attempt < 3 && (std::fabs(toLibrary - 0.11) > 0.02 || std::fabs(toNotice - 0.05) > 0.025))
            continue;
        EXPECT_NEAR(toLibrary, 0.1 + 0.01, 0.02);
        EXPECT_NEAR(toNotice, 0.05, 0.025);
        break;
    }
}
