/*
 * Lets a NewsFeedLabel read feeds from a loopback server and checks the text it shows in the end.
 * The server gets its prepared answers first, then newsTestFetched() starts a fresh label, waits
 * for the expected number of replies and returns the text. Where the path matters, the server's
 * log of asked paths shows which requests were really made. Three outcomes without news must be
 * told apart: the unchanged text "Neuigkeiten", an empty text and the error text.
 */
#include "news/NewsFeed.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using newstest::LoopbackHttpServer;

namespace {
// The arguments go into the XML unescaped, so a test can pass markup, entities or CDATA, but must
// itself keep the document well-formed.
QByteArray newsTestRss(const QByteArray& language, const QByteArray& items)
{
    return "<?xml version='1.0'?><rss version='2.0'><channel><title>Neues</title><language>" + language +
           "</language>" + items + "</channel></rss>";
}

QByteArray newsTestItem(const QByteArray& title, const QByteArray& link, const QByteArray& date,
                const QByteArray& description)
{
    return "<item><title>" + title + "</title><link>" + link + "</link><pubDate>" + date +
           "</pubDate><description>" + description + "</description></item>";
}

// Fetches url into a new label and waits until count requests have been
// answered and the events settled.
QString newsTestFetched(LoopbackHttpServer& server, const QString& path, int count = 1)
{
    // A new label for each fetch, so that no text of an earlier answer can be mistaken for the
    // result.
    VezEdaviv::NewsFeedLabel label;
    label.setUrl(server.url(path));
    // The loopback server answers every request, but a busy machine may be
    // slow to: the time-out must not turn a late answer into an error.
    label.feed().setTimeoutMs(20000);
    // An answer that shows nothing leaves no signal of the feed to wait for;
    // every request ends in a finished reply, handled by the feed first.
    auto* manager = label.feed().findChild<QNetworkAccessManager*>();
    if (!manager)
        return QStringLiteral("the feed has no network access");
    // The spy must exist before readNews(), or a quick reply could be missed.
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    label.readNews();
    if (!testsupport::waitUntil([&]() { return finished.count() >= count; }, 30000))
        return QStringLiteral("only %1 of %2 requests were answered").arg(finished.count()).arg(count);
    // Gives events still queued after the last reply, such as a change of the text, time to be
    // handled.
    QTest::qWait(50);
    return label.text();
}
} // namespace

TEST(NewsFeed, TwoItemsInOrderWithTheirDates)
{
    LoopbackHttpServer server;
    server.set(QStringLiteral("/feed"),
               {200,
                newsTestRss("de-de", newsTestItem("Erste Nachricht", "https://example.org/1", "Tue, 03 Jan 2023 10:00:00 GMT", "Eins") +
                                 newsTestItem("Zweite Nachricht", "https://example.org/2", "Wed, 04 Jan 2023 10:00:00 GMT",
                                      "Zwei")),
                {}});
    const QString html = newsTestFetched(server, QStringLiteral("/feed"));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<table cellpadding='0' cellspacing='0'>")));
    // Each item makes one table row.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 2);
    const int first = html.indexOf(QStringLiteral("Erste Nachricht"));
    const int second = html.indexOf(QStringLiteral("Zweite Nachricht"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_TRUE(html.contains(QStringLiteral("<p>03.01.2023</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("href='https://example.org/1'")));
}

TEST(NewsFeed, RedirectsAreFollowedOnceAndNeverInACircle)
{
    LoopbackHttpServer server;
    const QByteArray news = newsTestRss("de", newsTestItem("Umgeleitet", "https://example.org/u", "", ""));
    server.set(QStringLiteral("/alt"), {302, "", server.url(QStringLiteral("/neu")).toLatin1()});
    server.set(QStringLiteral("/neu"), {200, news, {}});
    // Two replies are awaited, since the redirection itself is a finished reply before the one
    // with the news.
    EXPECT_TRUE(newsTestFetched(server, QStringLiteral("/alt"), 2).contains(QStringLiteral("Umgeleitet")));
    EXPECT_EQ(server.asked, QStringList({QStringLiteral("/alt"), QStringLiteral("/neu")}));

    server.asked.clear();
    server.set(QStringLiteral("/selbst"), {302, "", server.url(QStringLiteral("/selbst")).toLatin1()});
    // The address points to itself, so the single reply is the redirection; no second request
    // follows and the text stays as it was.
    EXPECT_EQ(newsTestFetched(server, QStringLiteral("/selbst")), QStringLiteral("Neuigkeiten"));
    EXPECT_EQ(server.asked, QStringList({QStringLiteral("/selbst")}));

    server.asked.clear();
    server.set(QStringLiteral("/a"), {302, "", server.url(QStringLiteral("/b")).toLatin1()});
    server.set(QStringLiteral("/b"), {302, "", server.url(QStringLiteral("/a")).toLatin1()});
    // /a leads to /b and /b back to /a. Both are asked once, and the way back to /a is not taken.
    EXPECT_EQ(newsTestFetched(server, QStringLiteral("/a"), 2), QStringLiteral("Neuigkeiten"));
    // A third request would come only after the two awaited replies; the pause gives it time to
    // show up in the log.
    QTest::qWait(200);
    EXPECT_EQ(server.asked, QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
}

TEST(NewsFeed, TextsAreEscapedAndOnlyWebLinksKept)
{
    LoopbackHttpServer server;
    // The XML reader turns the entities of the title back into a real <script>, and CDATA delivers
    // its tags as they are. The label therefore has to escape both texts again before it uses them
    // as HTML.
    server.set(QStringLiteral("/feed"),
               {200, newsTestRss("de", newsTestItem("&lt;script&gt;alert(1)&lt;/script&gt;", "javascript:alert(2)", "", "<![CDATA[<b>fett</b>]]>")),
                {}});
    const QString html = newsTestFetched(server, QStringLiteral("/feed"));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("javascript")));
    // The item is still shown, but with no link at all instead of an empty one.
    EXPECT_FALSE(html.contains(QStringLiteral("<a ")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;fett")));
}

TEST(NewsFeed, BadAnswersAndMissingAddresses)
{
    LoopbackHttpServer server;
    server.set(QStringLiteral("/kaputt"), {200, "kein XML <<<", {}});
    // A body that is not XML leaves the text alone, a feed without items empties it, and the
    // unknown path, answered with 404, gives the error text.
    EXPECT_EQ(newsTestFetched(server, QStringLiteral("/kaputt")), QStringLiteral("Neuigkeiten"));
    server.set(QStringLiteral("/leer"), {200, "<rss/>", {}});
    EXPECT_EQ(newsTestFetched(server, QStringLiteral("/leer")), QString());
    EXPECT_EQ(newsTestFetched(server, QStringLiteral("/fehlt")), QStringLiteral("Fehler beim Lesen der Neuigkeiten"));

    // No address, or one that may not be asked: no connection at all.
    const int before = server.connections;
    VezEdaviv::NewsFeedLabel label;
    label.setUrl(QString());
    label.readNews();
    label.setUrl(QStringLiteral("ftp://127.0.0.1/feed"));
    // The second call is refused for its scheme: ftp is not asked even on the local host.
    label.readNews();
    QTest::qWait(100);
    EXPECT_EQ(server.connections, before);
    EXPECT_EQ(label.text(), QStringLiteral("Neuigkeiten"));
    // Plain http is accepted from the loopback server used above, but not from another host, which
    // needs https.
    EXPECT_FALSE(VezEdaviv::NewsFeed::isAllowedUrl(QUrl(QStringLiteral("http://example.org/feed"))));
    EXPECT_TRUE(VezEdaviv::NewsFeed::isAllowedUrl(QUrl(QStringLiteral("https://example.org/feed"))));
}

TEST(NewsFeed, OversizedBodyIsNotRead)
{
    LoopbackHttpServer server;
    // The title alone exceeds the limit by 10 bytes, so the answer is too long whatever the
    // surrounding markup adds. It counts as a failed read, not as an empty feed.
    QByteArray huge = newsTestRss("de", newsTestItem(QByteArray(VezEdaviv::NewsFeed::maxBodyBytes + 10, 'x'), "", "", ""));
    server.set(QStringLiteral("/gross"), {200, huge, {}});
    EXPECT_EQ(newsTestFetched(server, QStringLiteral("/gross")), QStringLiteral("Fehler beim Lesen der Neuigkeiten"));
}
