/*
 * Joins page paths to a configurable base address and lets only links with an accepted scheme
 * reach the desktop's handler; for others openLink returns false without calling it.
 */
#include "assistant/WebLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSettings>

QString webPageUrl(const QString& path)
{
    const QString fallback = QStringLiteral("https://ondivo.") + QCoreApplication::organizationDomain();
    QString base = QSettings().value(QStringLiteral("app/webBaseUrl"), fallback).toString();
    // Paths bring their own leading slash, so a base ending in one or more slashes still yields a
    // single one at the joint.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

bool isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("help"));
}

bool openLink(const QUrl& url)
{
    if (!isOpenableLink(url))
        return false;
    return QDesktopServices::openUrl(url);
}
