#pragma once

#include <QMetaType>
#include <QString>

class QSettings;

// The application's own settings record (group "app", sub-group "config").
struct AppConfig
{
    bool allowSeveralInstances = false; // a second start opens a second instance
    bool useSystemProxy = false;        // network access uses the system's proxy settings
    bool systemProxyInEffect = false;   // not stored: the proxy choice applied at this start

    // Reads (write = false) or writes the record in sub-group subGroup of
    // settings, whose group is already open. Reading resets to the defaults
    // first; writing stores a key only when it differs from its default or
    // already exists.
    void serialize(QSettings& settings, const QString& subGroup, bool write);

    bool operator==(const AppConfig& other) const;
    bool operator!=(const AppConfig& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AppConfig)
