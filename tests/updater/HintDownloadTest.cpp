// The hint text after a check without update, fetched from a server of the
// test on 127.0.0.1. The same server is the application's proxy for the
// test, so that any request for another host lands there, is recorded and
// never leaves the machine.
#include "UpdaterTestKit.h"

#include "TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>

using namespace updatertest;

namespace {

const QString kNoUpdateTitle = QStringLiteral("Keine Online-Aktualisierung");
const QString kNoUpdateText = QStringLiteral("Für Ondivo Test ist zur Zeit keine Online-Aktualisierung verfügbar.");
const QString kHintPath = QStringLiteral("/updater/ond-pro_5/no_update_hint_de.txt");

Answer hintText(const QByteArray& body)
{
    Answer answer;
    answer.body = body;
    return answer;
}

Answer hintStatus(int code)
{
    Answer answer;
    answer.status = code;
    answer.body = "<html>Fehler</html>";
    return answer;
}

Answer hintRedirect(const QByteArray& location, int code = 302)
{
    Answer answer;
    answer.status = code;
    answer.headers << qMakePair(QByteArray("Location"), location);
    answer.body = "<html>Umgezogen</html>";
    return answer;
}

} // namespace

class HintDownload : public UpdaterFixture
{
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        ASSERT_TRUE(m_server.listen());
        m_oldProxy = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.port()));
        QSettings().setValue(QStringLiteral("ondUpdater/hintBaseUrl"), m_server.base());
        m_updater->setProductId(QStringLiteral("Ond-PRO_5"));
        m_updater->setLanguage(QStringLiteral("DE"));
        m_updater->setAppName(QStringLiteral("Ondivo Test"));
        // The local server answers at once, but a busy machine may stall the
        // test for longer than a short timeout: only the stalled answers
        // below use one.
        setTransferTimeout(20000);
        writeInstaller(m_programDir, QStringLiteral("exit 5"));
    }
    void TearDown() override
    {
        UpdaterFixture::TearDown();
        QNetworkProxy::setApplicationProxy(m_oldProxy);
    }

    LocalHttpServer m_server;
    QNetworkProxy m_oldProxy;
};

TEST_F(HintDownload, AnswersOfTheServerInACheckWithFeedback)
{
    const QByteArray html = "<b>Keine Neuigkeiten</b>\n<a href=\"file:///etc\">hier</a> & mehr";
    const QByteArray utf8 = "Grüße – alles aktuell ✓";
    const QByteArray largest(64 * 1024, 'a');
    const QByteArray tooLarge(64 * 1024 + 1, 'a');
    struct Row
    {
        const char* name;
        QHash<QString, Answer> answers;
        QStringList paths;     // requested, in order
        QString shown;         // the box's text (the hint or the no-update text)
    };
    const QByteArray self = kHintPath.toLatin1();
    const QList<Row> rows = {
        {"200 with text holding markup", {{kHintPath, hintText(html)}}, {kHintPath}, QString::fromUtf8(html)},
        {"200 in UTF-8", {{kHintPath, hintText(utf8)}}, {kHintPath}, QString::fromUtf8(utf8)},
        {"200 empty", {{kHintPath, hintText("")}}, {kHintPath}, kNoUpdateText},
        {"200 only blanks", {{kHintPath, hintText(" \n\t ")}}, {kHintPath}, kNoUpdateText},
        {"404", {}, {kHintPath}, kNoUpdateText},
        {"500", {{kHintPath, hintStatus(500)}}, {kHintPath}, kNoUpdateText},
        {"redirect to a new path",
         {{kHintPath, hintRedirect("/moved/hint.txt")}, {QStringLiteral("/moved/hint.txt"), hintText("Umgezogen")}},
         {kHintPath, QStringLiteral("/moved/hint.txt")},
         QStringLiteral("Umgezogen")},
        {"redirect to a full loopback address",
         {{kHintPath, hintRedirect(m_server.base().toLatin1() + "/full", 301)}, {QStringLiteral("/full"), hintText("Voll")}},
         {kHintPath, QStringLiteral("/full")},
         QStringLiteral("Voll")},
        {"loop A -> B -> A ends after five redirects",
         {{kHintPath, hintRedirect("/b")}, {QStringLiteral("/b"), hintRedirect(self)}},
         {kHintPath, QStringLiteral("/b"), kHintPath, QStringLiteral("/b"), kHintPath, QStringLiteral("/b")},
         kNoUpdateText},
        {"redirect to itself", {{kHintPath, hintRedirect(self)}}, {kHintPath}, kNoUpdateText},
        {"redirect to a non-loopback http address",
         {{kHintPath, hintRedirect("http://192.0.2.7:" + QByteArray::number(m_server.port()) + "/x")}},
         {kHintPath},
         kNoUpdateText},
        {"redirect to a file address", {{kHintPath, hintRedirect("file:///etc/hostname")}}, {kHintPath}, kNoUpdateText},
        {"body of exactly 64 KiB", {{kHintPath, hintText(largest)}}, {kHintPath}, QString::fromLatin1(largest)},
        {"body over 64 KiB", {{kHintPath, hintText(tooLarge)}}, {kHintPath}, kNoUpdateText},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_server.answers = row.answers;
        m_server.targets.clear();
        m_server.paths.clear();
        m_server.outside.clear();
        ModalRecorder recorder;
        searchNow(recorder);
        EXPECT_EQ(m_server.paths, row.paths);
        ASSERT_EQ(recorder.boxes.size(), 1);
        EXPECT_EQ(recorder.boxes[0].title, kNoUpdateTitle);
        EXPECT_EQ(recorder.boxes[0].text, row.shown);
        EXPECT_EQ(recorder.boxes[0].format, Qt::PlainText);
        EXPECT_EQ(recorder.boxes[0].icon, QMessageBox::Information);
        EXPECT_TRUE(m_server.outside.isEmpty()) << m_server.outside.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(m_updater->updateState(), 0);
    }
    // Every request named the plug-in.
    EXPECT_FALSE(m_server.userAgents.isEmpty());
    for (const QString& agent : m_server.userAgents)
        EXPECT_EQ(agent, QStringLiteral("ondUpdater"));
}

TEST_F(HintDownload, BodyOverTheLimitWithoutLengthIsRefusedToo)
{
    Answer answer = hintText(QByteArray(200 * 1024, 'x'));
    answer.withLength = false;
    m_server.answers = {{kHintPath, answer}};
    ModalRecorder recorder;
    searchNow(recorder);
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_EQ(recorder.boxes[0].text, kNoUpdateText);
}

TEST_F(HintDownload, StalledAnswerEndsAfterTheTransferTimeout)
{
    Answer stalled;
    stalled.stall = true;
    m_server.answers = {{kHintPath, stalled}};
    setTransferTimeout(400);
    // How the request ended, seen by the plug-in's own network access: the
    // request carried the short timeout (0.4 s, not the default 10 s) and
    // was cut by it, as the server never answered.
    auto* network = m_plugin->findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(network);
    QList<int> timeouts;
    QList<QNetworkReply::NetworkError> errors;
    QObject seen; // ends the connection with this test
    QObject::connect(network, &QNetworkAccessManager::finished, &seen, [&](QNetworkReply* reply) {
        timeouts << reply->request().transferTimeout();
        errors << reply->error();
    });
    ModalRecorder recorder;
    searchNow(recorder);
    EXPECT_EQ(m_server.paths, QStringList{kHintPath});
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_EQ(recorder.boxes[0].text, kNoUpdateText);
    EXPECT_EQ(timeouts, QList<int>{400});
    EXPECT_EQ(errors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
}

TEST_F(HintDownload, AutomaticCheckShowsOnlyAHintText)
{
    struct Row
    {
        const char* name;
        Answer answer;
        bool stalled;
        QStringList titles;
    };
    Answer stalled;
    stalled.stall = true;
    const QList<Row> rows = {
        {"text", hintText("Schauen Sie bald wieder vorbei."), false, {kNoUpdateTitle}},
        {"empty", hintText(""), false, {}},
        {"404", hintStatus(404), false, {}},
        {"stalled", stalled, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QSettings().remove(QStringLiteral("ondUpdater/lastCheck"));
        m_server.answers = {{kHintPath, row.answer}};
        m_server.paths.clear();
        setTransferTimeout(row.stalled ? 400 : 20000);
        ModalRecorder recorder;
        m_updater->check();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(m_server.paths, QStringList{kHintPath});
        EXPECT_EQ(recorder.titles(), row.titles);
        if (!row.titles.isEmpty()) {
            EXPECT_EQ(recorder.boxes[0].text, QStringLiteral("Schauen Sie bald wieder vorbei."));
        }
    }
}

TEST_F(HintDownload, NoRequestWithoutAProductOrWithUnsafeParts)
{
    struct Row
    {
        const char* product;
        const char* language;
        const char* title; // German, or English for a language without translation
    };
    const Row rows[] = {{"", "de", "Keine Online-Aktualisierung"},
                        {"ond pro", "de", "Keine Online-Aktualisierung"},
                        {"../etc", "de", "Keine Online-Aktualisierung"},
                        {"ond%2fpro", "de", "Keine Online-Aktualisierung"},
                        {"ondpro", "d/e", "No online update"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.product) + " / " + row.language);
        m_updater->setProductId(QString::fromUtf8(row.product));
        m_updater->setLanguage(QString::fromUtf8(row.language));
        m_server.targets.clear();
        ModalRecorder recorder;
        searchNow(recorder);
        EXPECT_TRUE(m_server.targets.isEmpty());
        // The ordinary message follows at once.
        EXPECT_EQ(recorder.titles(), QStringList{QString::fromUtf8(row.title)});
    }
}

TEST_F(HintDownload, WithoutAConfiguredServerTheProductsHttpsAddressIsAsked)
{
    // The proxy of the test catches the tunnel request: the host is the
    // product's server, and the test never leaves the machine.
    QSettings().remove(QStringLiteral("ondUpdater/hintBaseUrl"));
    // The tunnel is never opened: the request ends by the short timeout.
    setTransferTimeout(400);
    ModalRecorder recorder;
    searchNow(recorder);
    ASSERT_EQ(m_server.targets.size(), 1);
    EXPECT_EQ(m_server.targets[0], QStringLiteral("CONNECT ondivo.zovadav-software.example:443"));
    EXPECT_EQ(recorder.titles(), QStringList{kNoUpdateTitle});
    EXPECT_EQ(recorder.boxes.value(0).text, kNoUpdateText);
}

TEST_F(HintDownload, ANonLoopbackHttpBaseIsNeverRequested)
{
    QSettings().setValue(QStringLiteral("ondUpdater/hintBaseUrl"), QStringLiteral("http://192.0.2.7"));
    ModalRecorder recorder;
    searchNow(recorder);
    EXPECT_TRUE(m_server.targets.isEmpty());
    EXPECT_EQ(recorder.titles(), QStringList{kNoUpdateTitle});
}
