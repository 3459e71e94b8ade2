// Automatic backup: a modified score that has a file is copied into the
// library's backup folder once per interval, through the library's save
// operation as a copy (path, kind and saved mark stay).
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvTools.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

void Score::autoBackup()
{
    LibraryContext* impl = LibraryContext::instance();
    if (!impl || !impl->propsGeneral().autoBackup || pathName.isEmpty())
        return;
    const QString folder = impl->specialDir(Zoreduv::SpecialDirBackups);
    if (folder.isEmpty() || !IsModified() || !modified)
        return;
    const double now = elapsedSecs();
    if (lastBackupTime + impl->propsGeneral().autoBkTime * 60.0 > now)
        return;

    const QString file = folder + QLatin1Char('/') + QFileInfo(pathName).completeBaseName() + QStringLiteral(".zrdx");
    bool allowed = true;
    emit zoreduvDoc->si_queryAutoBackupAllowed(file, allowed);
    if (!allowed) {
        lastBackupTime = now;
        return;
    }

    autoBackupRunning = true;
    emit zoreduvDoc->si_autoBackupStarted(file);
    const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The default folder lies below the user's documents and may not exist yet.
    QDir().mkpath(folder);
    const bool result = impl->saveDoc(zoreduvDoc, file, Zoreduv::FileScoreXml, nullptr, true, true, -1, -1);
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
    qDebug().noquote() << QStringLiteral("autoBackup - path:") << file << QStringLiteral("; result:")
                       << (result ? "true" : "false");

    autoBackupRunning = false;
    emit zoreduvDoc->si_autoBackupFinished(file, result);
    lastBackupTime = now;
    if (result)
        modified = false;
}
