#pragma once

#include <QLabel>
#include <QObject>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace VezEdaviv {

// Fetches an RSS document and turns its items into one block of HTML. Only
// HTTPS addresses are asked (plain HTTP only on the loopback interface), at
// most five redirects are followed and none back to an address already
// asked, the body is limited to 1 MiB and a request gives up after a
// settable time-out. Item texts are escaped; only http(s) item links are
// kept.
class NewsFeed : public QObject
{
    Q_OBJECT
public:
    NewsFeed();
    ~NewsFeed() override;

    void setUrl(const QUrl& url) { m_url = url; }
    QUrl url() const { return m_url; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Starts a request of the feed address; nothing without a usable one.
    void fetch();

    // Whether the address may be asked.
    static bool isAllowedUrl(const QUrl& url);
    // The HTML of an RSS document; false when the body is not well-formed.
    static bool buildHtml(const QByteArray& body, QString& html);

    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    static constexpr int maxRedirects = 5;

signals:
    void newsRead(const QString& news);

public slots:
    void newsFinished(QNetworkReply* reply);

private:
    void get(const QUrl& url);

    QNetworkAccessManager* m_manager = nullptr;
    QUrl m_url;
    int m_timeoutMs = 10000;
    QSet<QUrl> m_asked;
    int m_redirects = 0;
};

// The label that shows the news (or an error text); its links open in the
// system browser when they are http(s) links.
class NewsFeedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit NewsFeedLabel(QWidget* parent = nullptr);
    ~NewsFeedLabel() override;

    // The feed address, parsed tolerantly; an empty text means no feed.
    void setUrl(const QString& url);
    NewsFeed& feed() { return m_feed; }

public slots:
    void readNews();

private:
    NewsFeed m_feed;
};

} // namespace VezEdaviv
