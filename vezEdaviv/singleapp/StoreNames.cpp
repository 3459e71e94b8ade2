#include "singleapp/StoreNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace VezEdaviv {

QString storeApplicationName(const QString& applicationName)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    QString name = applicationName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
#else
    return applicationName;
#endif
}

namespace {

// Renames from to to when from exists and to does not; the folder of to is
// made first. A file that cannot be renamed (another file system) is copied
// and the old one removed once the copy is complete.
bool moveOnce(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.exists() || QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    if (QDir().rename(from, to))
        return true;
    if (!source.isFile())
        return false;
    const QString part = to + QStringLiteral(".moving");
    QFile::remove(part);
    if (!QFile::copy(from, part) || !QFile::rename(part, to)) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(from);
    return true;
}

} // namespace

QStringList moveLiteralNamedSettings(const QString& organization, const QString& applicationName)
{
    const QString store = storeApplicationName(applicationName);
    if (store == applicationName)
        return {};
    // The settings object names the file without reading anything that is
    // not there; the new file lies in the same organisation folder.
    const QString from =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, applicationName).fileName();
    const QString folder = QFileInfo(from).absolutePath();
    const QString to = folder + QLatin1Char('/') + store + QStringLiteral(".conf");
    if (!moveOnce(from, to))
        return {};
    return {from};
}

QStringList moveLiteralNamedDataFolder(const QString& organization, const QString& applicationName)
{
    const QString store = storeApplicationName(applicationName);
    if (store == applicationName)
        return {};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    const QString base = data + QLatin1Char('/') + organization + QLatin1Char('/');
    const QString from = base + applicationName;
    if (!QFileInfo(from).isDir() || QFileInfo(from).isSymLink())
        return {};
    if (!moveOnce(from, base + store))
        return {};
    return {from};
}

} // namespace VezEdaviv
