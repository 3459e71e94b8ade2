#include "sound/SoundManager.h"

#include "app/App.h"
#include "lame/QLame.h"

#include <QSettings>

const char* const SoundManager::settingsGroup = "kernel/soundManager";

SoundManager::SoundManager(QPointer<SoundManager>* owner)
    : QObject(nullptr)
{
    if (owner)
        *owner = this;
    // The MP3 decoder library is looked up beside the program and in the
    // system's library folders.
    VezEdaviv::QLame::setSearchFolders(VezEdaviv::QLame::defaultSearchFolders());
    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &SoundManager::writeSettings);
}

SoundManager::~SoundManager() = default;

void SoundManager::setConfig(const SoundManagConfig& config)
{
    if (m_soundState != SoundStop) {
        stop();
        emit si_soundStateChanged(m_soundState);
    }
    m_config = config;
    emit si_configChanged(m_config);
}

void SoundManager::readSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(&settings, QStringLiteral("config"), false);
    settings.endGroup();
}

void SoundManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(&settings, QStringLiteral("config"), true);
    settings.endGroup();
}

bool SoundManager::setSoundState(SoundState state)
{
    const SoundState old = m_soundState;
    if (state == old)
        return true;
    if (state == SoundStop) {
        stop();
    } else {
        // No transcription is current until the playback follows the
        // current document.
        m_sErr = tr("Kein Projekt geöffnet.");
        return false;
    }
    if (m_soundState != old)
        emit si_soundStateChanged(m_soundState);
    return true;
}

void SoundManager::stop()
{
    m_soundState = SoundStop;
}
