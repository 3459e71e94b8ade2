/*
 * Moves the settings record between memory and a sub-group of the open settings group, using one
 * method for both directions so that the keys match.
 */
#include "app/AppConfig.h"

#include "settings/SettingsValue.h"

#include <QSettings>

namespace {

void appConfigWriteBool(QSettings& settings, const QString& key, bool value, bool defaultValue)
{
    // The contains() test lets a value return to its default: with true stored and false now both
    // value and default, skipping the write would leave the old true to be read next time.
    if (value != defaultValue || settings.contains(key))
        settings.setValue(key, value);
}

} // namespace

void AppConfig::serialize(QSettings& settings, const QString& subGroup, bool write)
{
    const AppConfig defaults;
    settings.beginGroup(subGroup);
    if (write) {
        appConfigWriteBool(settings, QStringLiteral("allowSeveralInstances"), allowSeveralInstances,
                  defaults.allowSeveralInstances);
        appConfigWriteBool(settings, QStringLiteral("useSystemProxy"), useSystemProxy, defaults.useSystemProxy);
    } else {
        *this = defaults;
        allowSeveralInstances = settingsReadBool(settings, QStringLiteral("allowSeveralInstances"),
                                                 defaults.allowSeveralInstances);
        useSystemProxy = settingsReadBool(settings, QStringLiteral("useSystemProxy"), defaults.useSystemProxy);
        // Set only when reading, so a later change of useSystemProxy does not alter what counts as
        // applied at this start.
        systemProxyInEffect = useSystemProxy;
    }
    settings.endGroup();
}

bool AppConfig::operator==(const AppConfig& other) const
{
    return allowSeveralInstances == other.allowSeveralInstances && useSystemProxy == other.useSystemProxy
        && systemProxyInEffect == other.systemProxyInEffect;
}
