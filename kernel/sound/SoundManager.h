#pragma once

#include "sound/SoundManagConfig.h"

#include <QObject>
#include <QPointer>

// Plays the recording, synthesised tones and scores, and keeps the sound
// settings. Created once by the kernel with the address of its guarded
// pointer, in which it registers itself.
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

    SoundState soundState() const { return m_soundState; }
    // Switches the playback state; true without a change. Starting needs a
    // current transcription: without one the answer is false with the reason
    // in lastError() and the state stays.
    bool setSoundState(SoundState state);
    // The reason of the last refused or failed setSoundState.
    QString lastError() const { return m_sErr; }

    SoundManagConfig config() const { return m_config; }
    void setConfig(const SoundManagConfig& config);

    static const char* const settingsGroup;

public slots:
    void readSettings();
    void writeSettings();

signals:
    void si_configChanged(SoundManagConfig config);
    // At the end of an operation that changed the playback state.
    void si_soundStateChanged(SoundManager::SoundState state);
    // The sound component asks for help on a topic.
    void si_help(const QString& sTarget);

private:
    // Ends any playback; the state becomes SoundStop.
    void stop();

    SoundManagConfig m_config;
    SoundState m_soundState = SoundStop;
    QString m_sErr;
};
