#pragma once

// What the update plug-in's tests share: the built plug-in loaded from the
// program's plug-ins folder, settings in a folder of the test, a fake
// installer written by the test, a recorder that answers modal boxes, and a
// small HTTP server on the loopback address.
#include "ondUpdaterInterface.h"
#include "QtPrinters.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPluginLoader>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>


namespace updatertest {

QString pluginFile();

// A modal box as the user saw it.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
};

// Answers every modal message box by a timer and records it; other modal
// dialogs go to a handler (default: closed with reject()).
class ModalRecorder : public QObject
{
public:
    ModalRecorder();
    ~ModalRecorder() override;

    QList<SeenBox> boxes;
    // Button pressed in a box that offers it (else the box's escape button).
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::function<void(QDialog*)> dialogHandler;
    int dialogsSeen = 0;

    QStringList titles() const;

private:
    void poll();
    QTimer m_timer;
    QPointer<QWidget> m_handled;
};

// One answer of the test server, chosen by the request's path.
struct Answer
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool withLength = true;
    bool stall = false; // read the request, never answer
};

// An HTTP server on 127.0.0.1 for a bounded number of connections. It also
// takes requests in proxy form ("GET http://host/path"), so that when it is
// the application's proxy every request that would leave the machine lands
// here instead and is recorded.
class LocalHttpServer : public QObject
{
public:
    explicit LocalHttpServer(int maxConnections = 32);
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const;

    QHash<QString, Answer> answers; // by path
    // Request targets as received (path, absolute URL or "CONNECT host:port").
    QStringList targets;
    // The path of each request this server answered (or stalled).
    QStringList paths;
    QStringList userAgents;
    // Targets that named a host other than this server.
    QStringList outside;

private:
    void onConnection();
    void onData(class QTcpSocket* socket);
    QTcpServer m_server;
    int m_maxConnections;
    int m_connections = 0;
};

// The plug-in loaded and reset for each test.
class UpdaterFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes <dir>/setup printing its arguments into <dir>/args.log and
    // ending with the given shell line (e.g. "exit 5").
    static void writeInstaller(const QString& dir, const QString& ending, int mode = 0755);
    static QStringList loggedArguments(const QString& dir);

    void setToday(const QDate& day);
    void setInstallerDir(const QString& dir);
    void setTransferTimeout(int ms);
    // Waits until no installer run and no download of the plug-in is pending.
    bool waitIdle(int timeoutMs = 20000);
    // Opens the settings dialog and presses "Jetzt &suchen" (a check with
    // feedback); returns when everything it started has ended.
    void searchNow(ModalRecorder& recorder);

    QTemporaryDir m_tmp;
    QString m_programDir; // the installer's folder: <tmp>/program
    QPluginLoader m_loader;
    QPointer<QObject> m_plugin;
    ondUpdaterInterface* m_updater = nullptr;
};

} // namespace updatertest

namespace updatertest {

// The host's side of the quit question: answers it and counts the asks.
class QuitAnswerer : public QObject
{
    Q_OBJECT
public:
    bool allowQuit = true;
    int asked = 0;

public slots:
    void on_requestQuit(bool& bQuitOk)
    {
        ++asked;
        bQuitOk = allowQuit;
    }
};

} // namespace updatertest
