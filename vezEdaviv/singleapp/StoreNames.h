#pragma once

#include <QString>
#include <QStringList>

namespace VezEdaviv {

// An application name of the form "program\version" names a settings store
// and a personal data folder. The backslash separates the program's key from
// the version's. On Linux (and the other platforms of the XDG folders) it
// becomes a folder separator: the settings file is
// "<config>/<organization>/<program>/<version>.conf" and the data folder
// "<data>/<organization>/<program>/<version>", so that no file or folder name
// carries a backslash. Elsewhere the name stays as it is.
QString storeApplicationName(const QString& applicationName);

// Where earlier versions kept the settings store and the data folder of an
// application name on this platform: under the name as it is, backslash
// included. Moves them once to the places storeApplicationName gives; what
// exists there already is never replaced (the old file or folder then stays).
// Returns the paths that were moved (old paths); nothing when the store name
// equals the name.
QStringList moveLiteralNamedSettings(const QString& organization, const QString& applicationName);
QStringList moveLiteralNamedDataFolder(const QString& organization, const QString& applicationName);

} // namespace VezEdaviv
