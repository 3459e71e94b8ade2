#include "sound/CAsyncSoundSamplePlayer.h"

#include "music/CTempoMap.h"
#include "sound/CSoundSamplePlayer.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

using SteadyClock = std::chrono::steady_clock;

double seconds(SteadyClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The calling thread's CPU time (s) and the times the system took the
// processor from it (involuntary context switches), so far.
struct ThreadUsage
{
    double cpu = 0.0;
    long preemptions = 0;
};

ThreadUsage threadUsage()
{
    ThreadUsage usage;
#ifdef __linux__
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
        usage.cpu = double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
    rusage self{};
    if (getrusage(RUSAGE_THREAD, &self) == 0)
        usage.preemptions = self.ru_nivcsw;
#endif
    return usage;
}

// How long the thread that opened it has been ready to run but waited for a
// processor, so far: the second field of the scheduler's statistics of the
// thread (ns). Opened by the thread it reads; -1 where the system does not
// tell.
class CAsyncSoundSamplePlayerRunQueue
{
public:
    CAsyncSoundSamplePlayerRunQueue()
    {
#ifdef __linux__
        m_fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
#endif
    }
    ~CAsyncSoundSamplePlayerRunQueue()
    {
#ifdef __linux__
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    CAsyncSoundSamplePlayerRunQueue(const CAsyncSoundSamplePlayerRunQueue&) = delete;
    CAsyncSoundSamplePlayerRunQueue& operator=(const CAsyncSoundSamplePlayerRunQueue&) = delete;

    double waited() const
    {
#ifdef __linux__
        if (m_fd < 0)
            return -1.0;
        char text[96];
        const ssize_t n = ::pread(m_fd, text, sizeof(text) - 1, 0);
        if (n <= 0)
            return -1.0;
        text[n] = '\0';
        unsigned long long running = 0;
        unsigned long long ready = 0;
        if (std::sscanf(text, "%llu %llu", &running, &ready) != 2)
            return -1.0;
        return double(ready) * 1e-9;
#else
        return -1.0;
#endif
    }

private:
    int m_fd = -1;
};

} // namespace

CAsyncSoundSamplePlayer::CAsyncSoundSamplePlayer() : m_clock(&getTime) {}

CAsyncSoundSamplePlayer::~CAsyncSoundSamplePlayer()
{
    stop();
}

void CAsyncSoundSamplePlayer::setScoreSound(VezEdaviv::ScoreSound* scoreSound)
{
    stop();
    m_scoreSound = scoreSound;
}

void CAsyncSoundSamplePlayer::setClock(Clock clock)
{
    stop();
    m_clock = clock ? clock : &getTime;
}

void CAsyncSoundSamplePlayer::setCallback(void* userData, Callback callback)
{
    QMutexLocker lock(&m_mutex);
    m_userData = userData;
    m_callback = callback;
}

QVector<CAsyncSoundSamplePlayer::PassRecord> CAsyncSoundSamplePlayer::passLog() const
{
    QMutexLocker lock(&m_passLogMutex);
    QVector<PassRecord> log;
    log.reserve(int(m_passLog.size()));
    const int n = int(m_passLog.size());
    // Once the ring is full the oldest record is the next one to go.
    const int first = n < passLogLength ? 0 : m_passLogNext;
    for (int i = 0; i < n; ++i)
        log.append(m_passLog[size_t((first + i) % n)]);
    return log;
}

void CAsyncSoundSamplePlayer::startThread()
{
    if (isRunning())
        return;
    // The pass log counts the thread's first pass from here (see run()).
    m_startRequestedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
    start(QThread::HighPriority);
}

void CAsyncSoundSamplePlayer::playAuto(double startPos, double tempo, double loopFrom, double loopTo,
                                       CTempoMap* tempoMap, const QList<int>& voices,
                                       const QList<CSoundSampleTrack*>& tracks, double startTime, double jobDelay,
                                       double notifyDelay, int cls, double notifyInterval)
{
    if (tempo <= 0.0)
        ERR(QStringLiteral("CAsyncSoundSamplePlayer::playAuto - Invalid tempo factor"));
    if (voices.size() != tracks.size() || voices.isEmpty())
        ERR(QStringLiteral("CAsyncSoundSamplePlayer::playAuto - Invalid vector sizes"));
    {
        QMutexLocker lock(&m_mutex);
        m_startPos = std::max(startPos, 0.0);
        m_tempo = tempo;
        m_loopFrom = loopFrom;
        m_loopTo = loopTo;
        m_startTime = startTime;
        m_class = cls;
        m_notifyInterval = notifyInterval;
        m_tempoMap = tempoMap;
        m_voices = voices;
        m_tracks = tracks;
        m_jobDelay = std::max(jobDelay, 0.0);
        m_notifyDelay = std::max(notifyDelay, 0.0);
        m_state = 1;
        m_noteDelay = std::max(m_notifyDelay - m_jobDelay, 0.0);
    }
    startThread();
}

void CAsyncSoundSamplePlayer::playSample(int voice, const CSoundSample& notes, double time, int cls, double rhythmT,
                                         double noteDelay)
{
    if (voice < 0)
        return;
    {
        QMutexLocker lock(&m_mutex);
        Job job;
        job.time = std::max(time, 0.0);
        job.voice = voice;
        job.cls = cls;
        job.rhythmT = rhythmT;
        job.notes = notes;
        m_jobs.push_back(std::move(job));
        m_state = 0;
        m_noteDelay = std::max(noteDelay, 0.0);
    }
    startThread();
}

void CAsyncSoundSamplePlayer::stop()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stopRequest = true;
    }
    wait();
    QMutexLocker lock(&m_mutex);
    m_stopRequest = false;
}

void CAsyncSoundSamplePlayer::on_noteOn(int hVoice, int nNote, int nVel, int nUserData, double dUserData)
{
    QMutexLocker lock(&m_mutex);
    Event e;
    e.kind = 2;
    e.time = m_clock() + m_noteDelay;
    e.voice = hVoice;
    e.pitch = nNote;
    e.velocity = nVel;
    e.userInt = nUserData;
    e.userDouble = dUserData;
    m_noteEvents.push_back(e);
}

void CAsyncSoundSamplePlayer::on_noteOff(int hVoice, int nNote)
{
    QMutexLocker lock(&m_mutex);
    Event e;
    e.kind = 3;
    e.time = m_clock() + m_noteDelay;
    e.voice = hVoice;
    e.pitch = nNote;
    m_noteEvents.push_back(e);
}

void CAsyncSoundSamplePlayer::emitEvent(const Event& e)
{
    switch (e.kind) {
    case 0:
        emit si_playPos(e.position);
        break;
    case 1:
        emit si_finished();
        break;
    case 2:
        emit si_noteOn(e.voice, e.pitch, e.velocity, e.userInt, e.userDouble);
        break;
    default:
        emit si_noteOff(e.voice, e.pitch);
        break;
    }
}

void CAsyncSoundSamplePlayer::run()
{
    CSoundSamplePlayer player(m_scoreSound);
    connect(&player, &CSoundSamplePlayer::si_noteOn, this, &CAsyncSoundSamplePlayer::on_noteOn,
            Qt::DirectConnection);
    connect(&player, &CSoundSamplePlayer::si_noteOff, this, &CAsyncSoundSamplePlayer::on_noteOff,
            Qt::DirectConnection);
    {
        QMutexLocker lock(&m_mutex);
        m_notifications.clear();
        m_noteEvents.clear();
    }
    double lastNotify = 0.0;
    // Plays every job that is due at time t.
    auto playDueJobs = [this, &player](double t) {
        Callback callback = nullptr;
        void* userData = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            callback = m_callback;
            userData = m_userData;
        }
        for (;;) {
            Job job;
            {
                QMutexLocker lock(&m_mutex);
                if (m_jobs.empty() || t < m_jobs.front().time)
                    break;
                job = m_jobs.front();
            }
            if (callback)
                callback(userData, job.voice, job.cls, job.rhythmT, job.notes);
            player.play(job.voice, job.notes);
            QMutexLocker lock(&m_mutex);
            if (!m_jobs.empty())
                m_jobs.pop_front();
        }
    };
    // Due events are taken out under the mutex and emitted without it.
    std::vector<Event> due;
    const CAsyncSoundSamplePlayerRunQueue runQueue;
    // The first pass's work in the log begins when the thread was asked to
    // start, not when it first ran: a play's first notes wait for the thread
    // as much as for the pass. The new thread's CPU time and run-queue wait
    // count from its creation (zero), so its wait for a first processor is
    // the machine's share of the start and the rest is the player's own.
    bool firstPass = true;
    const SteadyClock::time_point startRequested{ std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::nanoseconds(m_startRequestedNs)) };
    for (;;) {
        // A pass every 10 ms; a job that falls due before the next pass is
        // played at its time rather than up to a pass late. The pass log
        // keeps apart how late the waits returned and the pass's own work,
        // and tells in the work the time the system kept the thread from
        // running (its run-queue wait outside the waits, which the waits'
        // lateness already holds).
        const auto passStart = SteadyClock::now();
        const bool threadStart = firstPass && m_startRequestedNs > 0 && startRequested <= passStart;
        firstPass = false;
        const ThreadUsage usageStart = threadStart ? ThreadUsage() : threadUsage();
        const double readyNow = runQueue.waited();
        const double readyStart = threadStart && readyNow >= 0.0 ? 0.0 : readyNow;
        const auto logStart = threadStart ? startRequested : passStart;
        double waited = 0.0;       // in the waits, on the wall clock
        double wakeDelay = 0.0;    // of the waits past the time they asked for
        double readyInWaits = 0.0; // run-queue wait within the waits
        // The run-queue wait is read around the wall-clock readings, so that
        // what is left of it for the work never exceeds the work's time.
        const auto waitUntil = [&](SteadyClock::time_point until) {
            const double readyBefore = runQueue.waited();
            const auto before = SteadyClock::now();
            if (before >= until)
                return;
            std::this_thread::sleep_until(until);
            const auto after = SteadyClock::now();
            const double readyAfter = runQueue.waited();
            waited += seconds(after - before);
            wakeDelay += std::max(seconds(after - until), 0.0);
            readyInWaits += std::max(readyAfter - readyBefore, 0.0);
        };
        const auto passAt = passStart + std::chrono::milliseconds(10);
        {
            double nextJob = -1.0;
            {
                QMutexLocker lock(&m_mutex);
                if (!m_jobs.empty() && !m_stopRequest)
                    nextJob = m_jobs.front().time;
            }
            if (nextJob >= 0.0) {
                const double wait = nextJob - m_clock();
                if (wait < 0.010) {
                    if (wait > 0.0)
                        waitUntil(SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                           std::chrono::duration<double>(wait)));
                    playDueJobs(m_clock());
                }
            }
            waitUntil(passAt);
        }
        const double now = m_clock();
        int state = 0;
        {
            QMutexLocker lock(&m_mutex);
            state = m_state;
            if (state == 1 || state == 2) {
                double a = std::max((now - m_startTime) * m_tempo + m_startPos, m_startPos);
                const double lo = std::max(m_loopFrom, 0.0);
                if (m_loopTo > lo)
                    a = lo + fmodPos(a - lo, m_loopTo - lo);
                const double r = m_tempoMap ? m_tempoMap->timeToRhythmT(a) : a;
                bool finished = true;
                for (int i = 0; i < m_voices.size(); ++i) {
                    const int v = m_voices[i];
                    if (v < 0)
                        continue;
                    const CSoundSampleTrack* track = m_tracks[i];
                    Job job;
                    job.time = now + m_jobDelay;
                    job.voice = v;
                    job.cls = m_class;
                    job.rhythmT = r;
                    if (track)
                        job.notes = track->sampleAt(std::max(r, 0.0));
                    m_jobs.push_back(std::move(job));
                    if (track && r < track->lastTime())
                        finished = false;
                }
                if (now >= lastNotify + m_notifyInterval) {
                    Event e;
                    e.kind = 0;
                    e.time = now + m_notifyDelay;
                    e.position = a;
                    m_notifications.push_back(e);
                    lastNotify = now;
                }
                if (finished && m_state != 2) {
                    Event e;
                    e.kind = 1;
                    e.time = now + m_notifyDelay;
                    m_notifications.push_back(e);
                    m_state = 2;
                }
            }
        }
        {
            QMutexLocker lock(&m_mutex);
            due.clear();
            if (state == 1 || state == 2) {
                while (!m_notifications.empty() && m_notifications.front().time <= now) {
                    due.push_back(m_notifications.front());
                    m_notifications.pop_front();
                }
            } else {
                m_notifications.clear();
            }
            while (!m_noteEvents.empty() && m_noteEvents.front().time <= now) {
                due.push_back(m_noteEvents.front());
                m_noteEvents.pop_front();
            }
        }
        for (const Event& e : due)
            emitEvent(e);

        {
            QMutexLocker lock(&m_mutex);
            if (m_stopRequest)
                break;
        }
        playDueJobs(m_clock());
        {
            // Read within the pass's wall-clock span (see the waits).
            const ThreadUsage usageEnd = threadUsage();
            const double readyEnd = runQueue.waited();
            const auto passEnd = SteadyClock::now();
            PassRecord record;
            record.at = now;
            record.wakeDelay = wakeDelay;
            record.workWall = std::max(seconds(passEnd - logStart) - waited, 0.0);
            record.workCpu = std::max(usageEnd.cpu - usageStart.cpu, 0.0);
            record.preemptions = int(usageEnd.preemptions - usageStart.preemptions);
            record.threadStart = threadStart;
            if (readyStart >= 0.0 && readyEnd >= 0.0)
                record.runQueueWait = std::max(readyEnd - readyStart - readyInWaits, 0.0);
            QMutexLocker lock(&m_passLogMutex);
            if (int(m_passLog.size()) < passLogLength) {
                m_passLog.push_back(record);
            } else {
                m_passLog[size_t(m_passLogNext)] = record;
            }
            m_passLogNext = (m_passLogNext + 1) % passLogLength;
        }
        ++m_passes;
    }
    player.allNotesOff();
    std::deque<Event> rest;
    {
        QMutexLocker lock(&m_mutex);
        rest.swap(m_noteEvents);
        m_jobs.clear();
    }
    for (const Event& e : rest)
        emitEvent(e);
}
