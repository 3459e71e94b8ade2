#pragma once

#include "settings/SoundSettings.h"
#include "sound/FeedbackTone.h"
#include "sound/SoundManagConfig.h"
#include "utility/ClockDelay.h"

#include <QIcon>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QVector>

class AbstractDoc;
class CAsyncSoundSamplePlayer;
class CDurSoundSynthX;
class CSoundOutput;
class CSoundSample;
class CSoundSampleTrack;
class CSpecSample;
class CTempoMap;
class CWavePool;
class RecogDoc;
struct CDurSoundXMixPool;
class QWidget;
namespace VezEdaviv {
class ScoreSound;
}

// The kernel's single playback object. For the current transcription it
// plays the recording (resynthesised from its spectrum by the spectrum
// playback thread into the audio output) and the recognised tones as notes
// of the score-sound library (driven by the note player thread), adds beat
// clicks, follows and moves the play cursor, relays the notes that sound,
// keeps the sound configuration and sounds short feedback tones for editing.
//
// Threads: lives on the GUI thread. The spectrum playback thread calls
// waveCallbackFunc and the note player thread midiCallbackFunc; both copy
// the view's settings under m_mutex. The note signals are emitted in the
// player thread (receivers on the GUI thread get them queued). Nobody stops
// playback while holding a document's locks: stopping waits for the threads,
// whose callbacks take them.
class SoundManager : public QObject
{
    Q_OBJECT
public:
    // SoundPlay plays from the play cursor on; SoundMouse sounds the moment
    // at the play cursor whenever it moves.
    enum SoundState { SoundStop = 0, SoundPlay = 1, SoundMouse = 2 };
    Q_ENUM(SoundState)

    explicit SoundManager(QPointer<SoundManager>* owner);
    ~SoundManager() override;

    SoundState soundState() const { return m_nSoundState; }
    // Switches the playback state; true without a change. Starting needs a
    // current transcription: without one the answer is false with the reason
    // in lastError() and the state stays.
    bool setSoundState(SoundState state);
    // The reason of the last refused or failed setSoundState.
    QString lastError() const { return m_sErr; }

    double playCursor() const { return m_dPlayCursor; }
    double totalDur() const { return m_dTotalDur; }
    // Moves the cursor (clamped to the document) and restarts what plays.
    void setPlayCursor(double dTime);
    // The time that is audible now (beat recording).
    double playTime() const;

    SoundSettings soundSettings() const;
    void setSoundSettings(const SoundSettings& settings);
    // The cursor voice, the one voice heard while the filter plays only it.
    int currVoice() const;
    void setCurrVoice(int voice);

    SoundManagConfig config() const { return m_config; }
    void setConfig(const SoundManagConfig& config);

    // Feedback tones: the previous ones end first. Automatic ones end after
    // 350 ms on the program's clock (the delay that toneOffDelay gives).
    void playFeedbackTones(const QList<FeedbackTone>& tones, double dStdPitch, bool bScaleVol, bool bSettingsVel,
                           bool bAutoOff);
    VezEdaviv::ClockDelay* toneOffDelay() { return &m_toneTimer; }

    // Sound-library services.
    VezEdaviv::ScoreSound* scoreSound() const { return m_pScoreSound; }
    void soundNames(const ScoreSoundSound& sound, QString& name, QString& description);
    bool selectSound(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b);
    bool selectDevice(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b);
    void playSoundTest(const ScoreSoundSound& sound, bool single);
    // The library's soundfont dialog, with playback stopped.
    void configureSoundfont(QWidget* parent);
    // Asks the library to install the default soundfont when it is missing.
    void installDefaultSoundfont(QWidget* parent);
    bool hasDefaultSoundfont();
    bool isSoundfontDialogActive() const { return m_bSoundfontDialog; }
    // The library's staff-template editor (the caller owns it), or null.
    QWidget* createTemplateEditor();
    void setSoundLibraryIcons(const QList<int>& ids, const QList<QIcon>& icons);

    // The latency compensation of the last start, in seconds.
    double waveDelay() const { return m_dWaveDelay; }
    double midiDelay() const { return m_dMidiDelay; }
    double maxLatency() const { return m_dMaxLatency; }
    const CSoundOutput* soundOutput() const { return m_pSoundOutput; }
    // The thread that plays the document's notes (its pass log tells how
    // punctually it ran).
    const CAsyncSoundSamplePlayer* samplePlayer() const { return m_pSamplePlayer; }
    // The current transcription, or null.
    RecogDoc* document() const { return m_pDoc; }
    // The score-sound voices of the document's voices while playing.
    QVector<int> voiceHandles() const { return m_hVoices; }
    int pitchShift() const { return m_nPitchShift; }

    // The callbacks of the spectrum playback and note player threads
    // (userData is the sound manager).
    static void waveCallbackFunc(void* pUserData, int nInd, CSpecSample& sample0, CSpecSample& sample1,
                                 QList<CDurSoundXMixPool>& mixPools);
    static void midiCallbackFunc(void* pUserData, int hVoice, int nClass, double dRhythmT, CSoundSample& sample);

    static const char* const settingsGroup;

    // The folders in which later sound managers look for the score-sound
    // library; empty (the default) for the program's own. Process-wide, for
    // tools and tests.
    static void setLibraryFolders(const QStringList& folders);

signals:
    // At the end of an operation that changed the playback state.
    void si_soundStateChanged(SoundManager::SoundState state);
    void si_playCursorChanged(double dTime);
    void si_totalDurChanged(double dTotalDur);
    // A note of a document voice starts or stops sounding (player thread).
    void si_noteOn(RecogDoc* pDoc, int nVoice, int nPitch, int nVel, double dTime0, int nTone);
    void si_noteOff(RecogDoc* pDoc, int nVoice, int nPitch);
    void si_soundSettingsChanged(SoundSettings settings);
    void si_configChanged(SoundManagConfig config);
    // The sound library asks for help on a topic.
    void si_help(const QString& sTarget);

public slots:
    void tonesOff();

protected slots:
    void on_docCreated(AbstractDoc* pDoc);
    void on_currDocChanged(AbstractDoc* pDoc);
    void on_docChanged(int nFlags);
    void on_playPosWave(int nSample);
    void on_help(const QString& sTarget);
    void on_noteOn(int hVoice, int nNote, int nVel, int nUserData, double dUserData);
    void on_noteOff(int hVoice, int nNote);
    void readSettings();
    void writeSettings();
    bool startWaveOutput(QString& sErr);
    void deleteVoices();
    bool updateVoices(QString& sErr, QString& sDevice);
    void updateVoicesVolPan();
    void updatePitchShift();
    void startAutoPlay(double dTime0, double dTimeStart, double dTempoF);
    void playSample(double dTime, bool bForce = false);

private:
    // Ends any playback; the state becomes SoundStop.
    void stop();
    // Stops (emitting the change) unless stopped.
    void stopAndSignal();
    void computeLatencies(const QString& device);
    void loadMetronome(CWavePool* pool, const QString& resource);

    CSoundOutput* m_pSoundOutput = nullptr;
    CDurSoundSynthX* m_pSynth = nullptr;
    CWavePool* m_pMetronome1 = nullptr;
    CWavePool* m_pMetronomeX = nullptr;
    int m_nLastMetronomeSample = -1;
    VezEdaviv::ScoreSound* m_pScoreSound = nullptr;
    CAsyncSoundSamplePlayer* m_pSamplePlayer = nullptr;
    QVector<int> m_hVoices;
    int m_nPitchShift = 0;
    CTempoMap* m_pTempoMap = nullptr;
    CSoundSampleTrack* m_pSampleTrack = nullptr;
    double m_dWaveDelay = 0.0;
    double m_dMidiDelay = 0.0;
    double m_dMaxLatency = 0.0;
    double m_dTime0 = 0.0;
    double m_dTimeStart = 0.0;
    double m_dTempoF = 1.0;
    RecogDoc* m_pDoc = nullptr;
    SoundState m_nSoundState = SoundStop;
    double m_dPlayCursor = 0.0;
    double m_dTotalDur = 0.0;
    SoundSettings m_soundSettings;
    int m_nCurrVoice = 0;
    mutable QMutex m_mutex{ QMutex::Recursive };
    QList<int> m_feedbackVoices;
    QList<int> m_feedbackNotes;
    VezEdaviv::ClockDelay m_toneTimer{ 350 };
    SoundManagConfig m_config;
    bool m_bSoundfontDialog = false;
    QString m_sErr;
};
