/*
 * Reads and writes the edit settings through short-lived QSettings objects; the flag of serialize
 * selects the direction.
 */
#include "frame/PendingEditConfig.h"

#include <QSettings>

EditManagConfig pendingEditConfig()
{
    EditManagConfig config;
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui/editManager"));
    config.serialize(settings, QStringLiteral("config"), false);
    settings.endGroup();
    return config;
}

void setPendingEditConfig(const EditManagConfig& config)
{
    // serialize also fills the record when reading, so it needs one it may modify.
    EditManagConfig copy = config;
    QSettings settings;
    settings.beginGroup(QStringLiteral("gui/editManager"));
    copy.serialize(settings, QStringLiteral("config"), true);
    settings.endGroup();
}
