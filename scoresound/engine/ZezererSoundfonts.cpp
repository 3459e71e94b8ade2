/*
 * Finds the soundfont files in the system's folders and the user's own and gives each a device
 * name. Earlier folders win when two files would get the same name.
 */
#include "ZezererSoundfonts.h"

#include "records/ScoreSoundRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace ZezererSoundfonts {

QString userFolder()
{
    // ONDIVO_SOUNDFONT_DIR replaces the user's folder (tests).
    const QByteArray env = qgetenv("ONDIVO_SOUNDFONT_DIR");
    // A variable that is set but empty counts as not set.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("soundfonts"));
}

QStringList folders()
{
    return { QStringLiteral("/usr/share/sounds/sf2"), QStringLiteral("/usr/share/soundfonts"), userFolder() };
}

QMap<QString, QString> scan()
{
    QMap<QString, QString> result;
    QSet<QString> seen;
    for (const QString& folder : folders()) {
        QDir dir(folder);
        const QFileInfoList files =
            dir.entryInfoList({ QStringLiteral("*.sf2"), QStringLiteral("*.SF2"), QStringLiteral("*.sf3") },
                              QDir::Files | QDir::Readable, QDir::Name);
        // Real files first, so that a link does not hide the file's own name.
        QFileInfoList ordered;
        for (const QFileInfo& f : files)
            if (!f.isSymLink())
                ordered.append(f);
        for (const QFileInfo& f : files)
            if (f.isSymLink())
                ordered.append(f);
        for (const QFileInfo& f : ordered) {
            // The canonical path is empty for a broken link and the same for links to one file, so
            // both are skipped.
            const QString real = f.canonicalFilePath();
            if (real.isEmpty() || seen.contains(real))
                continue;
            // Only the last suffix goes: "a.b.sf2" becomes "a.b".
            const QString device = ScoreSoundAbi::soundfontPrefix() + f.completeBaseName();
            // A file whose name is taken is not marked as seen, so a link with another name can
            // still list it.
            if (result.contains(device))
                continue;
            seen.insert(real);
            result.insert(device, real);
        }
    }
    return result;
}

QString defaultPackage()
{
    return QStringLiteral("fluid-soundfont-gm");
}

} // namespace ZezererSoundfonts
