#pragma once

#include "sound/CSoundSample.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QVector>

#include <atomic>
#include <deque>
#include <vector>

class CTempoMap;
namespace VezEdaviv {
class ScoreSound;
}

// A thread that feeds a note player (CSoundSamplePlayer) on time: either
// automatically, following a tempo map from a start position at a tempo and
// looking up every 10 ms each voice's note set at the current rhythm
// position, or with single jobs that name a time, a voice and the notes it
// sounds from then on. Notes reach the score-sound library job delay after
// they are due (a job is played at its time, between two passes when it
// falls due there); their notifications follow at notification delay, and
// the play position is reported on the way.
//
// The thread goes by the program clock (getTime) unless given another
// (setClock): the times given to playAuto and playSample are on that clock.
//
// Threads: playAuto, playSample, setCallback, setScoreSound and stop run in
// the GUI thread; run() in the player thread, where the callback runs too and
// the note signals are emitted. The mutex guards what run() reads.
class CAsyncSoundSamplePlayer : public QThread
{
    Q_OBJECT
public:
    // Reads the time in seconds.
    typedef double (*Clock)();
    // Fills or changes the notes of a job just before they are played.
    typedef void (*Callback)(void* userData, int voice, int cls, double rhythmT, CSoundSample& notes);

    CAsyncSoundSamplePlayer();
    ~CAsyncSoundSamplePlayer() override;

    // Stops a running thread first.
    void setScoreSound(VezEdaviv::ScoreSound* scoreSound);
    void setCallback(void* userData, Callback callback);
    // The clock the thread plays by (null: getTime); stops a running thread
    // first.
    void setClock(Clock clock);
    // Passes the thread has finished (it makes one every 10 ms while it
    // runs), over all its runs; any thread.
    int passes() const { return m_passes.load(); }

    // One pass as the thread made it, with what kept it from its schedule
    // apart from its own work. A pass is one round of the thread: waiting
    // for its 10 ms mark (and before a job due earlier, for the job's time),
    // then its work: the jobs due, the automatic jobs, the notifications.
    //   at            when it woke for its 10 ms mark (on the thread's clock)
    //   wakeDelay     how much later than asked its waits returned, summed
    //                 (a wait asked only when the time is still ahead); a
    //                 machine that keeps up wakes within a millisecond or two
    //   workWall      its work (all but the waits) on the wall clock
    //   workCpu       the same work in the thread's CPU time
    //   runQueueWait  the part of workWall in which the thread was ready to
    //                 run but the system ran others (the scheduler's run-queue
    //                 wait; -1 where the system does not tell). The rest of
    //                 workWall is the player's own: running, or waiting for
    //                 a lock or a device.
    //   preemptions   involuntary context switches while it ran: the system
    //                 took the processor from it
    //   threadStart   the first pass of a run of the thread: its work counts
    //                 from when the thread was asked to start (a play's first
    //                 notes wait for it), with the time the new thread waited
    //                 for a processor before it first ran in runQueueWait
    struct PassRecord
    {
        double at = 0.0;
        double wakeDelay = 0.0;
        double workWall = 0.0;
        double workCpu = 0.0;
        double runQueueWait = -1.0;
        int preemptions = 0;
        bool threadStart = false;
    };
    // The last passes (at most passLogLength, oldest first), over all runs;
    // any thread.
    static constexpr int passLogLength = 2048;
    QVector<PassRecord> passLog() const;

    // Automatic playback. A tempo of 0 or less, or voices and tracks of
    // different or no length, are fatal.
    void playAuto(double startPos, double tempo, double loopFrom, double loopTo, CTempoMap* tempoMap,
                  const QList<int>& voices, const QList<CSoundSampleTrack*>& tracks, double startTime,
                  double jobDelay, double notifyDelay, int cls, double notifyInterval);
    // One job: the voice sounds notes from time on (nothing for a negative
    // voice); ends automatic playback.
    void playSample(int voice, const CSoundSample& notes, double time, int cls, double rhythmT, double noteDelay);
    // Ends the thread (all notes off, pending notifications emitted at once).
    void stop();

signals:
    void si_playPos(double dTime);
    void si_finished();
    void si_noteOn(int hVoice, int nNote, int nVel, int nUserData, double dUserData);
    void si_noteOff(int hVoice, int nNote);

public slots:
    void on_noteOn(int hVoice, int nNote, int nVel, int nUserData, double dUserData);
    void on_noteOff(int hVoice, int nNote);

protected:
    void run() override;

private:
    struct Job
    {
        double time = 0.0;
        int voice = 0;
        int cls = 0;
        double rhythmT = 0.0;
        CSoundSample notes;
    };
    struct Event
    {
        qint64 kind = 0;   // 0 position, 1 finished, 2 note on, 3 note off
        double time = 0.0;
        double position = 0.0;
        int voice = 0;
        int pitch = 0;
        int velocity = 0;
        int userInt = 0;
        double userDouble = 0.0;
    };
    void startThread();
    void emitEvent(const Event& e);

    VezEdaviv::ScoreSound* m_scoreSound = nullptr;
    Clock m_clock = nullptr;   // set only while the thread is stopped
    std::atomic<int> m_passes{ 0 };
    mutable QMutex m_passLogMutex;
    std::vector<PassRecord> m_passLog;   // a ring of passLogLength records
    // When the running thread was asked to start (steady clock, ns since its
    // epoch); set before it starts.
    qint64 m_startRequestedNs = 0;
    int m_passLogNext = 0;               // where the next record goes
    void* m_userData = nullptr;
    Callback m_callback = nullptr;
    std::deque<Job> m_jobs;
    std::deque<Event> m_notifications;
    std::deque<Event> m_noteEvents;
    int m_state = 0;   // 0 single jobs, 1 automatic, 2 automatic and finished
    double m_noteDelay = 0.0;
    double m_startPos = 0.0;
    double m_tempo = 1.0;
    double m_loopFrom = 0.0;
    double m_loopTo = -1.0;
    double m_startTime = 0.0;
    double m_jobDelay = 0.0;
    double m_notifyDelay = 0.0;
    int m_class = 0;
    double m_notifyInterval = 0.0;
    CTempoMap* m_tempoMap = nullptr;
    QList<int> m_voices;
    QList<CSoundSampleTrack*> m_tracks;
    bool m_stopRequest = false;
    QMutex m_mutex{ QMutex::Recursive };
};
