/*
 * Drives the built plug-in without a user and without outside servers. The fixture loads it with
 * settings and a program folder in a temporary directory, and shell scripts stand in for the
 * installer and log their calls. A timer-driven recorder notes and answers modal windows while the
 * code that opened them is still blocked. A small HTTP server on the loopback address serves
 * prepared answers and records what was asked of it. Tests set up scripts, answers and handlers
 * first, then trigger the plug-in, wait until it is idle, and compare the records.
 */
#include "UpdaterTestKit.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace updatertest {

QString pluginFile()
{
    return QStringLiteral(ONDIVO_BIN_DIR "/plugins/ondUpdater.so");
}

// ---------------------------------------------------------------- recorder

ModalRecorder::ModalRecorder()
{
    // The timer also fires in the nested event loop of a modal window, which is how a window gets
    // answered while the test waits for it to close.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalRecorder::poll);
    m_timer.start();
}

ModalRecorder::~ModalRecorder() = default;

QStringList ModalRecorder::titles() const
{
    QStringList list;
    for (const SeenBox& box : boxes)
        list << box.title;
    return list;
}

// Handles one modal window per tick: message boxes are recorded and clicked, other dialogs go to
// the handler.
void ModalRecorder::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A window can stay active over several ticks, and m_handled keeps it from being answered
    // twice. One that is not yet visible is left for a later tick.
    if (!modal || modal == m_handled || !modal->isVisible())
        return;
    // Set before answering, because a click or a handler may run events and so enter poll() again.
    m_handled = modal;
    // Tested before QDialog, since a QMessageBox is a QDialog too and would otherwise go to the
    // handler unrecorded.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        SeenBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        seen.parent = box->parentWidget();
        boxes << seen;
        // button() gives null if the box lacks the wanted answer. Then the escape button is used,
        // next the default button, and last done(0), so that the box does not block the test.
        QAbstractButton* button = box->button(answer);
        if (!button)
            button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->done(0);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        ++dialogsSeen;
        if (dialogHandler)
            dialogHandler(dialog);
        else
            dialog->reject();
    }
}

// ------------------------------------------------------------------ server

LocalHttpServer::LocalHttpServer(int maxConnections)
    : m_maxConnections(maxConnections)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

bool LocalHttpServer::listen()
{
    // Port 0 lets the system choose a free port, so base() is of use only after this call.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString LocalHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LocalHttpServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // With a limit of 2 the third connection is dropped and the server stops listening; those
        // still queued are dropped in the same loop.
        if (++m_connections > m_maxConnections) {
            socket->abort();
            m_server.close();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
    }
}

void LocalHttpServer::onData(QTcpSocket* socket)
{
    // A request may arrive in pieces, so what has come so far is kept on the socket and joined
    // with the new bytes.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > 16 * 1024) {
        socket->abort();
        return;
    }
    socket->setProperty("request", request);
    // The answer waits for the blank line that ends the headers. The mark keeps later bytes, such
    // as a body, from causing a second answer.
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    // "GET /a HTTP/1.1" yields the method GET and the target /a. value() gives empty parts for a
    // malformed line instead of reading past the end.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QByteArray method = first.value(0);
    const QString target = QString::fromLatin1(first.value(1));
    for (const QByteArray& line : lines) {
        // The 11 below is the length of "user-agent:"; the name is compared in lower case because
        // header names ignore case.
        if (line.toLower().startsWith("user-agent:"))
            userAgents << QString::fromLatin1(line.mid(11).trimmed());
    }
    // A client sends CONNECT to a proxy to get a tunnel. It is recorded as a request to the
    // outside and refused.
    if (method == "CONNECT") {
        targets << QStringLiteral("CONNECT ") + target;
        outside << target;
        socket->abort();
        return;
    }
    targets << target;
    QString path = target;
    // A full address as target means that the client uses this server as a proxy. Its own address
    // is reduced to the path and served; another host or port is recorded in outside and gets a
    // 502.
    if (!target.startsWith(QLatin1Char('/'))) {
        const QUrl url(target);
        if (url.host() != QLatin1String("127.0.0.1") || url.port() != port()) {
            outside << target;
            socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        path = url.path();
    }

    paths << path;
    const auto it = answers.constFind(path);
    Answer answer;
    if (it == answers.constEnd())
        answer.status = 404;
    else
        answer = it.value();
    // The connection stays open without a reply, so the client has to run into its own timeout.
    // The path has already been recorded.
    if (answer.stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nConnection: close\r\n";
    // Without the length only the closing of the connection marks the end of the body.
    if (answer.withLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& header : answer.headers)
        head += header.first + ": " + header.second + "\r\n";
    socket->write(head + "\r\n" + answer.body);
    // Closes after the buffered answer has been written; abort() would discard it.
    socket->disconnectFromHost();
}

// ----------------------------------------------------------------- fixture

void UpdaterFixture::SetUp()
{
    ASSERT_TRUE(m_tmp.isValid());
    // Settings of this test only, never the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_tmp.path() + QStringLiteral("/settings"));
    QSettings().clear();
    m_programDir = m_tmp.path() + QStringLiteral("/program");
    ASSERT_TRUE(QDir().mkpath(m_programDir));

    m_loader.setFileName(pluginFile());
    m_plugin = m_loader.instance();
    ASSERT_TRUE(m_plugin) << m_loader.errorString().toStdString();
    m_updater = qobject_cast<ondUpdaterInterface*>(m_plugin.data());
    ASSERT_TRUE(m_updater);
    // Replaces the default, the folder of the running program. No installer lies here until a test
    // calls writeInstaller().
    setInstallerDir(m_programDir);
}

void UpdaterFixture::TearDown()
{
    // Gives running work two seconds to end. The result is not looked at, as the object is deleted
    // either way.
    waitIdle(2000);
    // The next test gets a fresh plug-in object.
    delete m_plugin.data();
    QSettings().clear();
}

void UpdaterFixture::writeInstaller(const QString& dir, const QString& ending, int mode)
{
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/setup");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each run adds one line of arguments, a bar and the working folder: "a b" started in /x gives
    // "a b|/x". The log lies beside the script, wherever it is started from.
    file.write("#!/bin/sh\n"
               "echo \"$*|$(pwd)\" >> \"$(dirname \"$0\")/args.log\"\n");
    file.write(ending.toUtf8() + "\n");
    file.close();
    // Set explicitly, because a newly created file is not executable; the mode also lets a test
    // write one that cannot be run.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

QStringList UpdaterFixture::loggedArguments(const QString& dir)
{
    QFile file(dir + QStringLiteral("/args.log"));
    // No log means that the installer has not run, so the count is zero and not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void UpdaterFixture::setToday(const QDate& day)
{
    // Called by name through the meta-object; a missing method or a different argument type makes
    // invokeMethod() return false and fails the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_plugin, "setToday", Q_ARG(QDate, day)));
}

void UpdaterFixture::setInstallerDir(const QString& dir)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(m_plugin, "setInstallerDir", Q_ARG(QString, dir)));
}

void UpdaterFixture::setTransferTimeout(int ms)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(m_plugin, "setTransferTimeout", Q_ARG(int, ms)));
}

// Idle means that the plug-in has no process or network reply among its children, so one that has
// finished still counts until it is deleted. A plug-in that is gone counts as idle.
bool UpdaterFixture::waitIdle(int timeoutMs)
{
    return testsupport::waitUntil(
        [this] {
            return !m_plugin
                || (m_plugin->findChildren<QProcess*>().isEmpty()
                    && m_plugin->findChildren<QNetworkReply*>().isEmpty());
        },
        timeoutMs);
}

void UpdaterFixture::searchNow(ModalRecorder& recorder)
{
    recorder.dialogHandler = [](QDialog* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("btSearchNow"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    m_updater->showConfigDialog();
    // Cleared so that a later dialog seen by the same recorder is rejected instead of starting
    // another search.
    recorder.dialogHandler = nullptr;
    EXPECT_TRUE(waitIdle());
}

} // namespace updatertest
