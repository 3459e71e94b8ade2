/*
 * Moves the hint flag between the record and its settings sub-group; the group is closed on both
 * paths, so the caller's group is current again afterwards.
 */
#include "settings/DisplayManagConfig.h"

#include "settings/SettingsValue.h"

#include <QSettings>

void DisplayManagConfig::serialize(QSettings& settings, const QString& subGroup, bool write)
{
    const DisplayManagConfig defaults;
    settings.beginGroup(subGroup);
    if (write) {
        settingsWriteValue(settings, QStringLiteral("dontShowSF2Hint"), dontShowSF2Hint, defaults.dontShowSF2Hint);
    } else {
        *this = defaults;
        dontShowSF2Hint = settingsReadBool(settings, QStringLiteral("dontShowSF2Hint"), defaults.dontShowSF2Hint);
    }
    settings.endGroup();
}
