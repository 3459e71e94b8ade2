/*
 * Builds the address of the hint text and decides which addresses may be requested. hintUrl()
 * tests both path parts first, then the base, and answers an empty URL on failure. A redirect is
 * judged by isAllowedRedirect(), which puts the target through isAllowed() before it compares the
 * two schemes.
 */
#include "HintAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

const char* const HintAddress::defaultBase = "https://ondivo.zovadav-software.example";
const char* const HintAddress::pathTemplate = "/updater/%1/no_update_hint_%2.txt";

bool HintAddress::isValidPathPart(const QString& part)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_-]{1,32}$"));
    return pattern.match(part).hasMatch();
}

bool HintAddress::isLoopbackHost(const QString& host)
{
    // Only literal addresses: a name could be resolved to anything.
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return address.isLoopback();
}

bool HintAddress::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool HintAddress::isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isAllowed(to))
        return false;
    // The target has passed isAllowed(), so plain http here means loopback; coming from https it
    // is still refused.
    if (to.scheme().toLower() == QLatin1String("http"))
        return from.scheme().toLower() == QLatin1String("http") && isLoopbackHost(from.host());
    return true;
}

QUrl HintAddress::hintUrl(const QString& base, const QString& productId, const QString& language)
{
    if (!isValidPathPart(productId) || !isValidPathPart(language))
        return QUrl();
    QUrl url(base, QUrl::StrictMode);
    if (!isAllowed(url) || url.hasQuery() || url.hasFragment())
        return QUrl();
    // The template starts with a slash, so the base's trailing ones go: "/a/" with "p1" and "de"
    // gives "/a/updater/p1/no_update_hint_de.txt".
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QString::fromLatin1(pathTemplate).arg(productId, language));
    return url;
}
