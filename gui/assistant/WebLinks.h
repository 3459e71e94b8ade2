#pragma once

#include <QString>
#include <QUrl>

// Addresses of the maker's web pages: the base from the setting
// "app/webBaseUrl" (default: the product's HTTPS address under the
// organisation's domain) followed by the path.
QString webPageUrl(const QString& path);
// Whether a link may be opened: only http(s) and the help links.
bool isOpenableLink(const QUrl& url);
// Opens a link with the system's handler when it may be opened.
bool openLink(const QUrl& url);
