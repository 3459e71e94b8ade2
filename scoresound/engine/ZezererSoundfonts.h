#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Where the score-sound library finds soundfonts: Debian's folders and the
// user's own.
namespace ZezererSoundfonts {

// The folders searched, in order; the user's folder for added soundfonts is
// the last one.
QStringList folders();
QString userFolder();
// Device name ("SF2: " + base name) -> file, each real file once (the first
// name found for it, links followed).
QMap<QString, QString> scan();
// The Debian package that brings the default soundfont.
QString defaultPackage();

} // namespace ZezererSoundfonts
