#pragma once

#include <QMetaType>
#include <QString>

class QSettings;

// The document manager's settings record (group "kernel/docManager",
// sub-group "config").
struct DocManagConfig
{
    bool bakFiles = true; // keep the previous version of a project as "*.bak" when saving

    // Reads (write = false) or writes the record in sub-group subGroup of
    // settings, whose component group is already open.
    void serialize(QSettings& settings, const QString& subGroup, bool write);

    bool operator==(const DocManagConfig& other) const { return bakFiles == other.bakFiles; }
    bool operator!=(const DocManagConfig& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(DocManagConfig)
