// The note players: differences sent to the score-sound library, timing of
// the automatic playback and its notifications, stopping. The library is the
// stand-in that records its calls.

#include "sound/CAsyncSoundSamplePlayer.h"
#include "sound/CSoundSamplePlayer.h"

#include "FatalTest.h"
#include "HandClock.h"
#include "QtPrinters.h"
#include "ScoreSoundCallLog.h"
#include "Wait.h"
#include "SoundTestAudio.h"
#include "music/CTempoMap.h"
#include "frontend/ScoreSound.h"
#include "utility/TimeFunctions.h"
#include "tools/Tools.h"

#include <QMutex>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

// Waits until the player has logged a pass that woke after `from` (the
// player's clock); false after 10 s without one.
bool passLoggedAfter(const CAsyncSoundSamplePlayer& player, double from)
{
    return testsupport::waitFor(
        [&] {
            const QVector<CAsyncSoundSamplePlayer::PassRecord> log = player.passLog();
            return !log.isEmpty() && log.last().at > from;
        },
        10000);
}

std::unique_ptr<VezEdaviv::ScoreSound> fakeLibrary()
{
    auto sound = std::make_unique<VezEdaviv::ScoreSound>(QStringLiteral("de"));
    EXPECT_TRUE(sound->init({ QStringLiteral(ONDIVO_BIN_DIR "/fake-zezerer/full") }, false));
    callLogClear();
    return sound;
}

// What the player thread emitted.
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
    }
    QStringList snapshot()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
    QMutex mutex;
    QStringList events;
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

// Moves the clock the player goes by to ms after its start and waits until
// the player thread has made a whole pass that read the clock after the move
// (the pass running during the move may have read it before).
::testing::AssertionResult passAt(testsupport::HandClock& clock, qint64 startMs, qint64 ms,
                                  CAsyncSoundSamplePlayer& player)
{
    clock.advanceMs(startMs + ms - clock.ms());
    const int passes = player.passes();
    if (!testsupport::waitFor([&] { return player.passes() >= passes + 2; }, 20000))
        return ::testing::AssertionFailure() << "no pass of the player thread at " << ms << " ms";
    return ::testing::AssertionSuccess();
}

int noteStarts()
{
    return callLog().filter(QStringLiteral("C83")).size();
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
    // The player goes by a clock moved by hand, with a pass at every step.
    // The note is due 125 ms after the start (the job delay) and reaches the
    // library at the first pass at or past that time; its notification comes
    // the notification delay less the job delay (250 ms) after it reached the
    // library. The delays are whole eighths of a second, so that every time
    // the player adds up is exact.
    struct Case
    {
        const char* what;
        std::vector<qint64> silentAt;    // ms after the start, before the note
        qint64 playedAt;
        std::vector<qint64> unannouncedAt;
        qint64 announcedAt;
    };
    const Case cases[] = {
        { "a pass at the due time", { 0, 50, 100, 124 }, 125, { 126, 374 }, 375 },
        { "10 ms passes", { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 }, 130, { 140, 370, 379 }, 380 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::HandClock clock;
        const qint64 t0 = clock.ms();
        auto sound = fakeLibrary();
        CAsyncSoundSamplePlayer player;
        player.setClock(&VezEdaviv::elapsedSecs);
        player.setScoreSound(sound.get());
        Recorder rec(player);
        CTempoMap map(1.0);
        CSoundSampleTrack track;
        track.samples[0] = notes({ { 60, 0 } });
        // A failed check returns early: the thread must not outlive what it reads.
        const auto stopFirst = qScopeGuard([&] { player.stop(); });

        player.playAuto(0.0, 1.0, 0.0, -1.0, &map, { 3 }, { &track }, VezEdaviv::elapsedSecs(), 0.125, 0.375, 0,
                        0.0);
        for (const qint64 ms : c.silentAt) {
            ASSERT_TRUE(passAt(clock, t0, ms, player));
            ASSERT_EQ(noteStarts(), 0) << ms << " ms";
        }
        ASSERT_TRUE(passAt(clock, t0, c.playedAt, player));
        ASSERT_EQ(callLog().filter(QStringLiteral("C83")), QStringList({ "C83 1 12 -1 [3,60,0,90]" }));
        for (const qint64 ms : c.unannouncedAt) {
            ASSERT_TRUE(passAt(clock, t0, ms, player));
            EXPECT_FALSE(rec.snapshot().contains(QStringLiteral("on 3 60"))) << ms << " ms";
        }
        ASSERT_TRUE(passAt(clock, t0, c.announcedAt, player));
        EXPECT_EQ(rec.snapshot().filter(QStringLiteral("on ")), QStringList({ "on 3 60" }));
        // The note was started once, however many passes asked for it.
        ASSERT_TRUE(passAt(clock, t0, 600, player));
        player.stop();
        EXPECT_EQ(noteStarts(), 1);
        EXPECT_EQ(rec.snapshot().count(QStringLiteral("on 3 60")), 1);
    }
}

TEST(AsyncSoundSamplePlayer, StopEndsEveryNoteAtOnce)
{
    testsupport::HandClock clock;
    auto sound = fakeLibrary();
    CAsyncSoundSamplePlayer player;
    player.setScoreSound(sound.get());
    Recorder rec(player);
    CTempoMap map(1.0);
    CSoundSampleTrack a, b;
    a.samples[0] = notes({ { 60, 0 }, { 67, 0 } });
    b.samples[0] = notes({ { 48, 0 } });
    const auto stopFirst = qScopeGuard([&] { player.stop(); });
    // A long notification delay: the note-offs must not wait for it. The
    // clock stands still, so the notifications stay on their way.
    player.setClock(&VezEdaviv::elapsedSecs);
    player.playAuto(0.0, 1.0, 0.0, -1.0, &map, { 1, 2 }, { &a, &b }, VezEdaviv::elapsedSecs(), 0.0, 5.0, 0, 0.0);
    ONDIVO_ASSERT_WAIT_EQ(noteStarts(), 2, 20000);
    const int passes = player.passes();
    ONDIVO_ASSERT_WAIT_TRUE(player.passes() >= passes + 2, 20000);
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
    // On a clock moved by hand, as above.
    testsupport::HandClock clock;
    const qint64 t0 = clock.ms();
    auto sound = fakeLibrary();
    CAsyncSoundSamplePlayer player;
    player.setClock(&VezEdaviv::elapsedSecs);
    player.setScoreSound(sound.get());
    Recorder rec(player);
    const auto stopFirst = qScopeGuard([&] { player.stop(); });
    player.playSample(-1, notes({ { 70, 0 } }), VezEdaviv::elapsedSecs(), 0, 0.0, 0.0);
    EXPECT_FALSE(player.isRunning()) << "a negative voice queues nothing";
    player.playSample(4, notes({ { 72, 0 } }), VezEdaviv::elapsedSecs() + 0.25, 0, 0.0, 0.125);
    // Played at its time, not a millisecond before.
    for (const qint64 ms : { 0, 100, 249 }) {
        ASSERT_TRUE(passAt(clock, t0, ms, player));
        ASSERT_EQ(noteStarts(), 0) << ms << " ms";
    }
    ASSERT_TRUE(passAt(clock, t0, 250, player));
    ASSERT_EQ(callLog().filter(QStringLiteral("C83")), QStringList({ "C83 1 12 -1 [4,72,0,90]" }));
    // Announced the note delay after that.
    for (const qint64 ms : { 300, 374 }) {
        ASSERT_TRUE(passAt(clock, t0, ms, player));
        EXPECT_TRUE(rec.snapshot().isEmpty()) << ms << " ms";
    }
    ASSERT_TRUE(passAt(clock, t0, 375, player));
    EXPECT_EQ(rec.snapshot(), QStringList({ "on 4 72" }));
    ASSERT_TRUE(passAt(clock, t0, 500, player));
    player.stop();
    EXPECT_EQ(noteStarts(), 1);
    EXPECT_EQ(rec.snapshot(), QStringList({ "on 4 72", "off 4 72" })) << "the stop ends the note";
}

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Voice 1's job works 30 ms of the thread's processor time, voice 2's waits
// 30 ms (as on a lock another thread holds).
void workOrWait(void*, int voice, int, double, CSoundSample&)
{
    if (voice == 1) {
        const double until = threadCpuSeconds() + 0.030;
        while (threadCpuSeconds() < until) {
        }
    } else if (voice == 2) {
        QThread::msleep(30);
    }
}

} // namespace

// The pass log keeps a pass's own work apart from its waits and tells work
// from waiting within it: the pass that plays a job working 30 ms of
// processor time shows that much work in CPU time; the pass whose job waits
// 30 ms shows it as work on the wall clock with next to no CPU time; in every
// pass the system's run-queue wait is told and is a part of the work's wall
// time, and every other pass, which only keeps the books, works less than
// half a pass on the wall clock apart from that wait (its waits for its
// 10 ms mark are not work). How late the waits returned and the run-queue
// waits themselves depend on the machine's load and are not judged here; on
// a virtual machine the thread's CPU time can take in a few milliseconds
// that the wall clock counts in a wait, so CPU and wall time are not held
// against each other.
TEST(AsyncSoundSamplePlayer, ThePassLogTellsWorkFromWaiting)
{
    auto sound = fakeLibrary();
    CAsyncSoundSamplePlayer player;
    player.setScoreSound(sound.get());
    player.setCallback(nullptr, &workOrWait);
    const auto stopFirst = qScopeGuard([&] { player.stop(); });
    const double t = getTime();
    player.playSample(1, notes({ { 60, 0 } }), t + 0.05, 0, 0.0, 0.0);
    // The waiting job only once the working one is done: on a busy machine
    // the working pass can last until a later job is due, which it would
    // then play too.
    ASSERT_TRUE(passLoggedAfter(player, t + 0.10));
    const double t2 = getTime();
    player.playSample(2, notes({ { 62, 0 } }), t2 + 0.05, 0, 0.0, 0.0);
    ASSERT_TRUE(passLoggedAfter(player, t2 + 0.15));
    player.stop();
    const QVector<CAsyncSoundSamplePlayer::PassRecord> log = player.passLog();
    const CAsyncSoundSamplePlayer::PassRecord* working = nullptr;
    const CAsyncSoundSamplePlayer::PassRecord* waiting = nullptr;
    int others = 0;
    int slowBookPasses = 0;   // passes that only keep the books, 5 ms or more of own work
    std::string slowBooks;
    // Clock readings of the wall clock and of the scheduler's statistics
    // may differ by a little.
    constexpr double kClocks = 0.0005;
    for (const CAsyncSoundSamplePlayer::PassRecord& pass : log) {
        SCOPED_TRACE(pass.at - t);
        EXPECT_GE(pass.wakeDelay, 0.0);
        EXPECT_GE(pass.preemptions, 0);
        EXPECT_GE(pass.runQueueWait, 0.0) << "the run-queue wait is not told";
        EXPECT_LE(pass.runQueueWait, pass.workWall + kClocks) << "more run-queue wait than work";
        if (pass.workCpu >= 0.030) {
            EXPECT_FALSE(working) << "two passes worked 30 ms";
            working = &pass;
        } else if (pass.workWall >= 0.030) {
            EXPECT_FALSE(waiting) << "two passes waited 30 ms";
            waiting = &pass;
        } else {
            ++others;
            EXPECT_LT(pass.workCpu, 0.015);
            // A pass that only keeps the books works well under 5 ms on the
            // wall clock but its run-queue wait; one such pass is let pass
            // (the host of a virtual machine can hold the guest up unseen),
            // waits counted as work would show in every pass.
            const double own = pass.workWall - std::max(pass.runQueueWait, 0.0);
            EXPECT_LT(own, 0.020) << "a pass that only keeps the books works " << pass.workWall * 1000
                                  << " ms on the wall clock, " << pass.runQueueWait * 1000 << " ms of it in the run queue";
            if (own >= 0.005) {
                ++slowBookPasses;
                slowBooks += " [" + std::to_string(pass.workWall * 1000) + " ms on the wall clock, "
                    + std::to_string(pass.runQueueWait * 1000) + " ms of it in the run queue]";
            }
        }
    }
    EXPECT_LE(slowBookPasses, 1) << "passes that only keep the books work 5 ms or more:" << slowBooks;
    ASSERT_TRUE(working) << "no pass shows the 30 ms of processor time";
    std::string busy;
    for (const CAsyncSoundSamplePlayer::PassRecord& pass : log)
        if (pass.workWall > 0.005 || pass.wakeDelay > 0.005)
            busy += " [at +" + std::to_string(pass.at - t) + " wall " + std::to_string(pass.workWall) + " cpu "
                + std::to_string(pass.workCpu) + " run queue " + std::to_string(pass.runQueueWait) + " wake "
                + std::to_string(pass.wakeDelay) + "]";
    ASSERT_TRUE(waiting) << "no pass shows the 30 ms wait; the passes over 5 ms:" << busy;
    EXPECT_LT(waiting->workCpu, 0.010) << "the wait counted as processor time";
    // The wait is the player's own work, not the machine's delay.
    EXPECT_GE(waiting->workWall - waiting->runQueueWait, 0.030 - kClocks) << "the wait counted as the run queue's";
    // In the order of their jobs, each in the pass that played it.
    EXPECT_LT(working->at, waiting->at);
    EXPECT_GT(working->at, t + 0.05);
    EXPECT_GT(waiting->at, t2 + 0.05);
    EXPECT_GT(others, 0);
}

// A play's first notes wait for the player's thread to start as much as for
// its first pass: the log counts the thread's start in its first pass, the
// new thread's wait for a processor before it first ran as run-queue wait.
// The thread is asked to start while this thread keeps their one processor
// busy for 30 ms (a new thread inherits its creator's processors), so that
// its start takes long enough to be seen (how long is the scheduler's
// business: the bound below holds however long). A second start after a
// stop begins a pass of its own.
TEST(AsyncSoundSamplePlayer, ThePassLogCountsTheThreadsStart)
{
    auto sound = fakeLibrary();
    CAsyncSoundSamplePlayer player;
    player.setScoreSound(sound.get());
    const auto stopFirst = qScopeGuard([&] { player.stop(); });
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int processor = 0;
    while (processor < CPU_SETSIZE && !CPU_ISSET(processor, &allowed))
        ++processor;
    ASSERT_LT(processor, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof(allowed), &allowed); });
    const double t = getTime();
    player.playSample(1, notes({ { 60, 0 } }), t + 0.10, 0, 0.0, 0.0);
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    while (std::chrono::steady_clock::now() < busyUntil) {
    }
    sched_setaffinity(0, sizeof(allowed), &allowed);
    ASSERT_TRUE(passLoggedAfter(player, t + 0.15));
    player.stop();
    const double second = getTime();
    player.playSample(1, notes({ { 62, 0 } }), second + 0.02, 0, 0.0, 0.0);
    ASSERT_TRUE(passLoggedAfter(player, second + 0.05));
    player.stop();

    const QVector<CAsyncSoundSamplePlayer::PassRecord> log = player.passLog();
    ASSERT_GE(log.size(), 2);
    constexpr double kClocks = 0.0005;
    std::vector<int> starts;
    for (int i = 0; i < log.size(); ++i)
        if (log[i].threadStart)
            starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u) << "not one pass for each start of the thread";
    EXPECT_EQ(starts[0], 0) << "the first pass of the log is not the thread's start";
    EXPECT_GT(log[starts[1]].at, second) << "the second start's pass is not the second run's first";
    EXPECT_LT(log[starts[1] - 1].at, second);
    // The first pass woke for its 10 ms mark (its only wait: the job was
    // not due before it), so it began 10 ms and its late wake before it woke;
    // its work counts from the request, so it holds at least the time from
    // the request until the pass began.
    const CAsyncSoundSamplePlayer::PassRecord& first = log[0];
    const double started = first.at - 0.010 - first.wakeDelay - t;
    std::printf("the thread's first pass began %.2f ms after the request; its work %.2f ms on the wall clock, "
                "%.2f ms of it in the run queue, %.2f ms of processor time\n",
                started * 1000, first.workWall * 1000, first.runQueueWait * 1000, first.workCpu * 1000);
    EXPECT_GE(first.workWall, started - kClocks) << "the thread's start is not in its first pass's work";
    EXPECT_GE(first.runQueueWait, 0.0) << "the run-queue wait is not told";
    EXPECT_LE(first.runQueueWait, first.workWall + kClocks) << "more run-queue wait than work";
}
