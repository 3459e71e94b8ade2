/*
 * Moves the record between memory and QSettings. Reading first resets all fields to their
 * defaults, so no value from before the call survives.
 */
#include "document/DocManagConfig.h"

#include "settings/SettingsValue.h"

#include <QSettings>

void DocManagConfig::serialize(QSettings& settings, const QString& subGroup, bool write)
{
    const DocManagConfig defaults;
    settings.beginGroup(subGroup);
    if (write) {
        settingsWriteValue(settings, QStringLiteral("bakFiles"), bakFiles, defaults.bakFiles);
    } else {
        *this = defaults;
        bakFiles = settingsReadBool(settings, QStringLiteral("bakFiles"), defaults.bakFiles);
    }
    settings.endGroup();
}
