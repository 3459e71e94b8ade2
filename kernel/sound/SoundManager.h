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
    explicit SoundManager(QPointer<SoundManager>* owner);
    ~SoundManager() override;

    SoundManagConfig config() const { return m_config; }
    void setConfig(const SoundManagConfig& config);

    static const char* const settingsGroup;

public slots:
    void readSettings();
    void writeSettings();

signals:
    void si_configChanged(SoundManagConfig config);
    // The sound component asks for help on a topic.
    void si_help(const QString& sTarget);

private:
    SoundManagConfig m_config;
};
