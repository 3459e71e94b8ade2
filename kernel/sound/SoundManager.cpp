#include "sound/SoundManager.h"

#include "app/App.h"

#include <QSettings>

const char* const SoundManager::settingsGroup = "kernel/soundManager";

SoundManager::SoundManager(QPointer<SoundManager>* owner)
    : QObject(nullptr)
{
    if (owner)
        *owner = this;
    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &SoundManager::writeSettings);
}

SoundManager::~SoundManager() = default;

void SoundManager::setConfig(const SoundManagConfig& config)
{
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
