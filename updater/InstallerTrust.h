#pragma once

#include <QString>

// Whether the installer file may be run: a regular executable file owned by
// root or by this user, writable by neither group nor others, in a folder
// that belongs to root or this user and that others cannot write to. A
// symbolic link is judged by its own folder and by the file it leads to.
class InstallerTrust
{
public:
    // reason (optional) says why the file is refused; empty when trusted.
    static bool isTrusted(const QString& path, QString* reason = nullptr);

private:
    static bool folderTrusted(const QString& folder, QString* reason);
};
