#pragma once

#include <QMetaType>
#include <QString>

class QSettings;

// The display manager's settings record (group "gui/displayManager",
// sub-group "config"): which hint dialogs the user has hidden.
struct DisplayManagConfig
{
    bool dontShowSF2Hint = false; // the soundfont hint dialog is hidden

    // True when any hint dialog is hidden.
    bool anyHintHidden() const { return dontShowSF2Hint; }
    // Shows every hint dialog again.
    void showAllHints() { dontShowSF2Hint = false; }

    // Reads (write = false) or writes the record in sub-group subGroup of
    // settings, whose component group is already open.
    void serialize(QSettings& settings, const QString& subGroup, bool write);

    bool operator==(const DisplayManagConfig& other) const { return dontShowSF2Hint == other.dontShowSF2Hint; }
    bool operator!=(const DisplayManagConfig& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(DisplayManagConfig)
