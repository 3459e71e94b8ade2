#pragma once

#include "analysis/CWaveSpectrum.h"
#include "sound/CDurSoundSynth.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>

class CSoundOutput;

// Plays a transcription's recording by walking through its spectrum: every
// 5 ms it decides which spectrum sample should sound now, hands it to a
// resynthesis engine that it owns while its thread runs, and reports the play
// position. Driven either by automatic playback from a start index at a tempo
// (the position follows the clock) or by scheduled single positions, each
// sounding from a given time on.
//
// The samples come from one or two channel spectra or from a callback that
// fills them on demand (and may ask for one-shot pools to be mixed in).
//
// Threads: setup, play, schedulePosition, stop and the destructor run in the
// GUI thread; run() in the playback thread. The mutex guards what run()
// reads; the callback, the engine calls and the emissions of new positions
// happen outside it, the emissions of due notifications while it is held.
class CDurSoundSynthX : public QThread
{
    Q_OBJECT
public:
    // Fills the samples of the enabled channels for index and may append
    // mix pools. Runs in the playback thread.
    typedef void (*SampleCallback)(void* userData, int index, CSpecSample& sample0, CSpecSample& sample1,
                                   QList<CDurSoundXMixPool>& mixPools);

    CDurSoundSynthX();
    ~CDurSoundSynthX() override;

    // Stops a running thread, validates and stores; false with errorText()
    // set when a check fails.
    bool setup(CSoundOutput* output, int stream, CWaveSpectrum* format, double synthRate, int phaseCorrMode,
               int phaseCorrParam, int first, int last, bool stereo, bool channel0, bool channel1,
               CWaveSpectrum* spectrum0, CWaveSpectrum* spectrum1, SampleCallback callback, void* userData,
               double notifyInterval);
    // Automatic playback from startIndex at tempo; a loop when
    // max(loopFrom, first) < min(last + 1, loopTo).
    void play(int startIndex, double tempo, int loopFrom, int loopTo, double startTime, double posDelay,
              double notifyDelay);
    // Index sounds from time on; the smallest int means silence; force sends
    // an index to the engine again even when it is already sounding.
    void schedulePosition(int index, double time, bool force);
    void stop();
    QString errorText() const { return m_errorText; }

    // The spectrum index that automatic playback from startIndex at tempo
    // stands at elapsed seconds after its start, unclamped; samplesPerSecond
    // is the spectrum's rate. With soundOffset 0 it is the position of the
    // recording played at that moment (the reported one). The engine places
    // the sound of a sample at soundOffset after its block starts
    // (CDurSoundSynth::soundOffset), where it stands for the sample's time
    // plus soundOffset in the recording: for that point to be heard in time
    // at any tempo, the sample handed to the engine is the one for which
    // sampleTime + soundOffset = (elapsed + soundOffset) * tempo.
    static int playIndex(int startIndex, double elapsed, double tempo, double samplesPerSecond,
                         double soundOffset = 0.0);

    // The engine's start messages and index changes can be watched through
    // these counters (playback thread writes, anyone reads).
    int engineChanges() const { return m_engineChanges.load(); }
    int lastEngineIndex() const { return m_lastEngineIndexSeen.load(); }

signals:
    void si_playPos(int nInd);
    void si_finished();

protected:
    void run() override;

private:
    struct Event
    {
        double time = 0.0;
        int index = -1;
        bool force = false;
    };
    struct Notification
    {
        bool finished = false;
        double time = 0.0;
        int index = 0;
    };
    void stopThread();

    bool m_configured = false;
    QString m_errorText;
    CSoundOutput* m_output = nullptr;
    int m_stream = 0;
    CWaveSpectrum m_format;
    double m_synthRate = 50.0;
    int m_phaseMode = 0;
    int m_phaseParam = 0;
    int m_first = 0;
    int m_last = 0;
    bool m_stereo = false;
    bool m_channel[2] = {false, false};
    CWaveSpectrum* m_spectra[2] = {nullptr, nullptr};
    SampleCallback m_callback = nullptr;
    void* m_userData = nullptr;
    double m_notifyInterval = 0.0;
    std::deque<Event> m_events;
    int m_state = 0;
    int m_startIndex = 0;
    double m_tempo = 1.0;
    int m_loopFrom = 0;
    int m_loopTo = -1;
    double m_startTime = 0.0;
    double m_posDelay = 0.0;
    double m_notifyDelay = 0.0;
    int m_lastNotified = -1;
    double m_lastNotifyTime = 0.0;
    std::atomic<bool> m_stopRequest{false};
    QRecursiveMutex m_mutex;
    std::atomic<int> m_engineChanges{0};
    std::atomic<int> m_lastEngineIndexSeen{-1};
};
