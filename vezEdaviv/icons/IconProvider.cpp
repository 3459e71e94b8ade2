/*
 * Finds icon files by name in a folder tree and builds icons from them. A change of folder or gray
 * setting rescans the tree into m_files; icon then searches that list, not the disk, and keeps
 * each result in m_cache. Files added later are therefore unknown until the next scan.
 */
#include "icons/IconProvider.h"

#include "icons/MyIconEngine.h"

#include <QDebug>
#include <QDir>

namespace VezEdaviv {

IconProvider::IconProvider(QObject* parent)
    : QObject(parent)
{
}

void IconProvider::setDirectory(const QString& dir)
{
    if (dir == m_sDir)
        return;
    m_sDir = dir;
    rescan();
}

void IconProvider::setGray(bool gray)
{
    if (gray == m_bGray)
        return;
    m_bGray = gray;
    rescan();
}

// The cache has to go as well, because its icons hold the former files and gray setting.
void IconProvider::rescan()
{
    m_files.clear();
    m_cache.clear();
    if (m_sDir.isEmpty())
        return;
    scanDir(QString());
}

// subPath is empty or ends in a slash, so "nav/" and "back.svg" join to "nav/back.svg". A folder's
// own files come before those of its sub-folders.
void IconProvider::scanDir(const QString& subPath)
{
    QDir dir(m_sDir);
    if (!subPath.isEmpty() && !dir.cd(subPath))
        return;
    const QStringList files = dir.entryList({ QStringLiteral("*.svg"), QStringLiteral("*.png") }, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        m_files.append(subPath + f);
    const QStringList dirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& d : dirs)
        scanDir(subPath + d + QLatin1Char('/'));
}

QIcon IconProvider::icon(const QString& name)
{
    if (name.isEmpty() || m_files.isEmpty())
        return QIcon();
    const auto cached = m_cache.constFind(name);
    if (cached != m_cache.constEnd())
        return cached.value();

    // For "save" this collects save.svg, then save.png, then variants such as save_16.png; the
    // first two contribute one file each at most.
    QStringList matches;
    const QString svg = name + QLatin1String(".svg");
    const QString png = name + QLatin1String(".png");
    const QString variant = name + QLatin1Char('_');
    for (const QString& f : qAsConst(m_files)) {
        if (f.compare(svg, Qt::CaseInsensitive) == 0) {
            matches.append(f);
            break;
        }
    }
    for (const QString& f : qAsConst(m_files)) {
        if (f.compare(png, Qt::CaseInsensitive) == 0) {
            matches.append(f);
            break;
        }
    }
    for (const QString& f : qAsConst(m_files)) {
        if (f.startsWith(variant, Qt::CaseInsensitive) && f.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            matches.append(f);
    }
    // Misses are not cached, so each request searches the list again.
    if (matches.isEmpty()) {
        qDebug().noquote() << QStringLiteral("IconProvider::icon - Warning: no files found for icon name '%1'").arg(name);
        return QIcon();
    }
    // The icon takes ownership of the engine, whose gray setting is fixed here.
    auto* engine = new MyIconEngine;
    engine->setGray(m_bGray);
    QIcon result(engine);
    for (const QString& f : qAsConst(matches))
        result.addFile(m_sDir + QLatin1Char('/') + f, QSize(), QIcon::Normal, QIcon::Off);
    m_cache.insert(name, result);
    return result;
}

} // namespace VezEdaviv
