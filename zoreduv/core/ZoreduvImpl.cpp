/*
 * Holds the library's settings and computes the default special folders once, when the object is
 * created. The constructor registers the object for instance(), then fills the folder list, which
 * specialDir() and setSpecialDir() index with the Zoreduv enum values. The paths are only put
 * together as text; no folder is created here.
 */
#include "core/ZoreduvImpl.h"

#include "core/Zoreduv.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

ZoreduvImpl* ZoreduvImpl::s_instance = nullptr;

ZoreduvImpl::ZoreduvImpl(const QString& language, const QString& pluginsDir)
{
    s_instance = this;
    m_language = language;
    m_pluginsDir = pluginsDir;
    m_encodingSoftware = QStringLiteral("Zoreduv ") + Zoreduv::version();
    initSpecialDirs();
}

ZoreduvImpl::~ZoreduvImpl()
{
    s_instance = nullptr;
}

void ZoreduvImpl::initSpecialDirs()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/zovadav");
    m_specialDirs = QStringList();
    // Empty entries come first so that the assignments below can index the list in any order.
    for (int i = 0; i < specialDirCount; ++i)
        m_specialDirs.append(QString());
    m_specialDirs[Zoreduv::SpecialDirUser] = userDir;
    m_specialDirs[Zoreduv::SpecialDirAppData] =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    m_specialDirs[Zoreduv::SpecialDirScriptExtRoot] = appDir;
    m_specialDirs[Zoreduv::SpecialDirPythonHome] = appDir + QStringLiteral("/Python27");
    m_specialDirs[Zoreduv::SpecialDirBackups] = userDir + QLatin1Char('/')
        + QCoreApplication::translate("ZoreduvImpl", "Sicherungskopien", "Dateisystempfad");
    m_specialDirs[Zoreduv::SpecialDirConfigData] = userDir + QStringLiteral("/config/data");
}

QString ZoreduvImpl::specialDir(int dir) const
{
    if (dir < 0 || dir >= specialDirCount)
        return QString();
    return m_specialDirs.at(dir);
}

// Only this one entry changes: a new user folder does not move the backup and configuration paths
// derived from the old one.
void ZoreduvImpl::setSpecialDir(int dir, const QString& path)
{
    if (dir < 0 || dir >= specialDirCount)
        return;
    m_specialDirs[dir] = path;
}
