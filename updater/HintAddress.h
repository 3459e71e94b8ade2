#pragma once

#include <QString>
#include <QUrl>

// The address of the no-update hint text and the rules every address the
// download may reach has to meet: https anywhere, plain http only on the
// loopback address (127.0.0.0/8, ::1). Nothing else (no "file:", no other
// scheme) is ever requested.
class HintAddress
{
public:
    // The server the hints come from when the settings name none.
    static const char* const defaultBase;
    // Below the base: product id and language.
    static const char* const pathTemplate;

    // <base>/updater/<product id>/no_update_hint_<language>.txt; an empty URL
    // when the base is not an allowed address or product id or language are
    // not of [a-z0-9_-]{1,32}.
    static QUrl hintUrl(const QString& base, const QString& productId, const QString& language);
    // A product id or language that may form part of the path.
    static bool isValidPathPart(const QString& part);
    static bool isLoopbackHost(const QString& host);
    // An address the download may request.
    static bool isAllowed(const QUrl& url);
    // A redirect from one address to another may be followed: the target is
    // allowed, and plain http is followed only from a loopback host.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);
};
