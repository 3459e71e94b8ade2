#pragma once

#include <QMetaType>
#include <QString>

class QSettings;

// The GUI object's dock flags (group "gui", sub-group "guiState").
struct GuiState
{
    bool dockVoicesVis = true; // the voices dock window is shown
    bool dockEditVis = true;   // the edit dock window is shown
    bool dockVoicesExp = false; // not stored: the voices editor is expanded

    // Reads (write = false) or writes the record in sub-group subGroup of
    // settings, whose component group is already open. Reading resets to the
    // defaults first (dockVoicesExp included); writing stores a key only when
    // it differs from its default or already exists.
    void serialize(QSettings& settings, const QString& subGroup, bool write);

    bool operator==(const GuiState& other) const;
    bool operator!=(const GuiState& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(GuiState)
