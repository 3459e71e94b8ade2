/*
 * Moves the two dock visibility flags between the record and its settings sub-group, and compares
 * records.
 */
#include "settings/GuiState.h"

#include "settings/SettingsValue.h"

#include <QSettings>

void GuiState::serialize(QSettings& settings, const QString& subGroup, bool write)
{
    const GuiState defaults;
    settings.beginGroup(subGroup);
    if (write) {
        settingsWriteValue(settings, QStringLiteral("dockVoicesVis"), dockVoicesVis, defaults.dockVoicesVis);
        settingsWriteValue(settings, QStringLiteral("dockEditVis"), dockEditVis, defaults.dockEditVis);
    } else {
        *this = defaults;
        dockVoicesVis = settingsReadBool(settings, QStringLiteral("dockVoicesVis"), defaults.dockVoicesVis);
        dockEditVis = settingsReadBool(settings, QStringLiteral("dockEditVis"), defaults.dockEditVis);
    }
    settings.endGroup();
}

// The comparison includes dockVoicesExp although it is not stored, so a record with that flag set
// differs from the same record after writing and reading it back.
bool GuiState::operator==(const GuiState& other) const
{
    return dockVoicesVis == other.dockVoicesVis && dockEditVis == other.dockEditVis
        && dockVoicesExp == other.dockVoicesExp;
}
