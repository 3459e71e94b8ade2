/*
 * Loads a news document over the network and turns its items into an HTML table shown by a label.
 * fetch() starts a request, newsFinished() either follows a redirection with another get() or
 * passes the body to buildHtml(), and newsRead carries the result to the label. Addresses are
 * checked before each request, redirections included, and links are checked both when the HTML is
 * built and when one is clicked. The set of requested addresses and the redirection count belong
 * to one fetch and start afresh with the next.
 */
#include "news/NewsFeed.h"

#include <QDesktopServices>
#include <QDomDocument>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace VezEdaviv {

NewsFeed::NewsFeed()
    : m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &NewsFeed::newsFinished);
}

NewsFeed::~NewsFeed() = default;

// Accepts https for any host, but plain http only for this computer.
bool NewsFeed::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

void NewsFeed::fetch()
{
    m_asked.clear();
    m_redirects = 0;
    if (!isAllowedUrl(m_url))
        return;
    get(m_url);
}

void NewsFeed::get(const QUrl& url)
{
    m_asked.insert(url);
    QNetworkRequest request(url);
    // Redirections are left to newsFinished(), so that each target passes isAllowedUrl() before it
    // is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    // A body beyond the limit is not read.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the size is unknown, so the bytes received must be tested as well.
        if (received > maxBodyBytes || total > maxBodyBytes) {
            // Set before abort(), which emits finished() itself, so that newsFinished() already
            // finds the mark.
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
}

void NewsFeed::newsFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isEmpty()) {
        // The target may be relative, so it is resolved against the address that redirected.
        const QUrl next = reply->url().resolved(target);
        if (m_redirects < maxRedirects && !m_asked.contains(next) && next != m_url && isAllowedUrl(next)) {
            ++m_redirects;
            get(next);
        }
        // The body of a redirection is never news.
        return;
    }
    if (reply->error() != QNetworkReply::NoError || reply->property("tooLarge").toBool()) {
        emit newsRead(tr("Fehler beim Lesen der Neuigkeiten"));
        return;
    }
    QString html;
    // One byte more than the limit is enough for buildHtml() to recognise an oversized body. A
    // body it rejects emits nothing, so the label keeps its text.
    if (!buildHtml(reply->read(maxBodyBytes + 1), html))
        return;
    emit newsRead(html);
}

namespace {
QString childText(const QDomElement& parent, const char* name)
{
    return parent.firstChildElement(QLatin1String(name)).text();
}

bool isWebLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

bool NewsFeed::buildHtml(const QByteArray& body, QString& html)
{
    QDomDocument doc;
    if (body.size() > maxBodyBytes || !doc.setContent(body))
        return false;
    html.clear();
    // The first child node of the root is taken as the channel, whatever its name.
    const QDomNode channelNode = doc.documentElement().firstChild();
    if (channelNode.isNull())
        return true;
    const QDomElement channel = channelNode.toElement();
    // Two letters select the language: "de-DE" becomes "de".
    const QLocale locale(childText(channel, "language").left(2));
    const QLocale english(QLocale::English);
    html += QStringLiteral("<table cellpadding='0' cellspacing='0'>");
    for (QDomElement item = channel.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        const QString link = childText(item, "link").trimmed();
        // Day and month names in the feed are English whatever its language, so parsing uses the
        // English locale and only the output uses the feed's. A date in another form is left
        // blank.
        const QDateTime date =
            english.toDateTime(childText(item, "pubDate"), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        const QString dateText = date.isValid() ? locale.toString(date, tr("dd.MM.yyyy")) : QString();
        html += QStringLiteral("<tr><td width='100%' style='padding-bottom: 35px;'>");
        // An item whose link is not http or https still appears, just without an anchor.
        const bool linked = isWebLink(link);
        if (linked)
            html += QStringLiteral("<a href='") + link.toHtmlEscaped()
                + QStringLiteral("' style='text-decoration: none; color: white;'>");
        html += QStringLiteral("<p style='margin-top: 0;'><b>") + childText(item, "title").toHtmlEscaped()
            + QStringLiteral("</b></p><p>") + dateText.toHtmlEscaped() + QStringLiteral("</p><div><p>")
            + childText(item, "description").toHtmlEscaped() + QStringLiteral("</p></div>");
        if (linked)
            html += QStringLiteral("</a>");
        html += QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table>");
    return true;
}

NewsFeedLabel::NewsFeedLabel(QWidget* parent)
    : QLabel(nullptr)
{
    Q_UNUSED(parent)
    setText(tr("Neuigkeiten"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    // With external links off, QLabel emits linkActivated instead of opening the link itself,
    // which lets the handler below check the scheme first.
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [](const QString& link) {
        if (isWebLink(link))
            QDesktopServices::openUrl(QUrl(link));
    });
    connect(&m_feed, &NewsFeed::newsRead, this, &QLabel::setText);
}

NewsFeedLabel::~NewsFeedLabel() = default;

void NewsFeedLabel::setUrl(const QString& url)
{
    // Blank input gives an empty URL, which fetch() refuses, so no request is sent.
    m_feed.setUrl(url.trimmed().isEmpty() ? QUrl() : QUrl(url, QUrl::TolerantMode));
}

void NewsFeedLabel::readNews()
{
    m_feed.fetch();
}

} // namespace VezEdaviv
