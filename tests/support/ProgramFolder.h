#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Makes folder a place from which a built program runs as a program of its
// own: the program under its own name (a hard link, a copy where that
// fails), links to everything else beside the built program (libraries,
// plug-ins, networks) and a config folder linking the built program's config
// files except those named in leftOutConfigFiles. A program that allows one
// first instance per user and program path then never meets the instances
// other tests start side by side from the build folder.
bool makeProgramFolder(const QString& folder, const QString& programName, const QStringList& leftOutConfigFiles,
                       QString* error);

} // namespace testsupport
