/*
 * Decides from the file system's metadata whether a path may be run as the installer. isTrusted()
 * works from the outside in: the folder holding the given name, the resolved file's folder if the
 * paths differ, then the file itself. A failed test leaves through refuse(), so the first failure
 * supplies the reason.
 */
#include "InstallerTrust.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownedByRootOrUser(const struct stat& st)
{
    return st.st_uid == 0 || st.st_uid == geteuid();
}

// Returns false in every case, so that a caller can note the reason and refuse in one statement;
// reason may be null.
bool refuse(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool InstallerTrust::folderTrusted(const QString& folder, QString* reason)
{
    // stat() follows links, so a linked folder is judged by the one it leads to.
    struct stat st {};
    if (stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse(reason, QStringLiteral("folder '%1' missing").arg(folder));
    if (!ownedByRootOrUser(st))
        return refuse(reason, QStringLiteral("folder '%1' belongs to another user").arg(folder));
    if (st.st_mode & S_IWOTH)
        return refuse(reason, QStringLiteral("folder '%1' writable by others").arg(folder));
    return true;
}

bool InstallerTrust::isTrusted(const QString& path, QString* reason)
{
    if (reason)
        reason->clear();
    const QFileInfo link(path);
    if (!link.exists())
        return refuse(reason, QStringLiteral("'%1' missing").arg(path));
    if (!folderTrusted(link.absolutePath(), reason))
        return false;

    // The file itself: a link is followed to the file it leads to, whose
    // folder has to be as safe as the link's.
    const QString target = link.canonicalFilePath();
    if (target.isEmpty())
        return refuse(reason, QStringLiteral("'%1' cannot be resolved").arg(path));
    // The paths also differ when a parent folder is a link or the path contains "..", not just
    // when the file itself is a link.
    if (target != link.absoluteFilePath() && !folderTrusted(QFileInfo(target).absolutePath(), reason))
        return false;

    struct stat st {};
    const QByteArray encoded = QFile::encodeName(target);
    if (stat(encoded.constData(), &st) != 0)
        return refuse(reason, QStringLiteral("'%1' cannot be read").arg(target));
    if (!S_ISREG(st.st_mode))
        return refuse(reason, QStringLiteral("'%1' is not a regular file").arg(target));
    if (!ownedByRootOrUser(st))
        return refuse(reason, QStringLiteral("'%1' belongs to another user").arg(target));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(reason, QStringLiteral("'%1' writable by group or others").arg(target));
    if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) || access(encoded.constData(), X_OK) != 0)
        return refuse(reason, QStringLiteral("'%1' not executable").arg(target));
    return true;
}
