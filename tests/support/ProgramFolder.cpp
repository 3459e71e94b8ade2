/*
 * Builds a runnable folder out of the build folder ONDIVO_BIN_DIR: first the config folder, then
 * the program itself, then links to its neighbours and to the chosen config files. Failure of
 * either of the first two steps ends the work with a message in error, which must therefore not be
 * null.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace testsupport {

bool makeProgramFolder(const QString& folder, const QString& programName, const QStringList& leftOutConfigFiles,
                       QString* error)
{
    const QDir bin(QStringLiteral(ONDIVO_BIN_DIR));
    if (!QDir().mkpath(folder + QStringLiteral("/config"))) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    const QString program = bin.filePath(programName);
    const QString copy = folder + QLatin1Char('/') + programName;
    // A hard link cannot cross file systems, hence the copy. Neither replaces an existing file, so
    // a folder that already holds the program makes the call fail.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(program, copy)) {
        *error = QStringLiteral("cannot place the program in ") + folder;
        return false;
    }
    for (const QFileInfo& entry : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // config is a real folder here; linking it whole would bring the left-out files back.
        if (entry.fileName() == programName || entry.fileName() == QLatin1String("config"))
            continue;
        QFile::link(entry.absoluteFilePath(), folder + QLatin1Char('/') + entry.fileName());
    }
    const QDir config(bin.filePath(QStringLiteral("config")));
    for (const QFileInfo& entry : config.entryInfoList(QDir::Files)) {
        if (!leftOutConfigFiles.contains(entry.fileName()))
            QFile::link(entry.absoluteFilePath(), folder + QStringLiteral("/config/") + entry.fileName());
    }
    return true;
}

} // namespace testsupport
