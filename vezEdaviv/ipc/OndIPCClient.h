#pragma once

#include "ipc/OndIPCCommand.h"

#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPair>
#include <QString>

class QSettings;
class QTimer;

namespace VezEdaviv {

// Client of another program's command server. The programs of the family
// register their servers in the settings store (see OndIPCServer); a client
// finds a program there, starts it when it does not run, connects to its
// server and sends commands, each answered before the next is sent.
//
// All waits block the calling thread, each for a bounded time: a connection
// try up to 200 ms, waitForServer up to the given seconds, a reply up to
// replyTimeoutMs on the program's clock (elapsedSecs; it ends early when the
// server closes the connection).
class OndIPCClient : public QObject
{
    Q_OBJECT
public:
    // A registered server: (version, executable path).
    using ServerEntry = QPair<QString, QString>;

    static constexpr int connectTimeoutMs = 200;
    static constexpr int replyTimeoutMs = 30000;

    OndIPCClient(const QString& sProgram, const QString& sVersion, QObject* parent = nullptr);
    ~OndIPCClient() override;

    QString program() const { return m_sProgram; }
    QString version() const { return m_sVersion; }
    bool isConnected() const { return m_bConnected; }

    bool tryConnect();
    // The connection tries made so far (by tryConnect, waitForServer and the
    // readiness timer; none while connected).
    int connectTries() const { return m_nConnectTries; }
    // Connects, starting the registered executable of this version first when
    // nobody listens, and keeps trying for max(seconds, 0) seconds after the
    // start (at least one try).
    bool waitForServer(double seconds);
    // Starts the registered executable of this version, detached and without
    // arguments. Only an absolute path to an existing executable file is run.
    bool startServer();
    // Sends the command and its arguments and reads the answer into result
    // and values; true when an answer was read.
    bool sendCommand(OndIPCCommand& cmd);
    QString lastError() const { return m_sLastError; }

    // Readiness polling with a repeating timer (not owned): every tick tries
    // to connect, up to nTryLimit ticks, then emits si_ready.
    void setReadinessTimer(QTimer* timer, int nTryLimit);

    // "zovadav-software." + program + "." + version.
    static QString serverName(const QString& sProgram, const QString& sVersion);
    // The settings store of the program (version empty) or of one of its
    // versions (program + "\" + version); the caller deletes it.
    static QSettings* registrySettings(const QString& sProgram, const QString& sVersion);
    static QString currentVersion(const QString& sProgram);
    // The registered versions whose executable exists, in registration order;
    // with includeCurrent also the current version when it is not listed.
    static QList<ServerEntry> listServers(const QString& sProgram, bool bIncludeCurrent);
    // The current version's entry, else the first registered one.
    static bool findServer(const QString& sProgram, ServerEntry& out, bool bIncludeCurrent);

    static const char* const organizationName;
    // Keys of the registration entries (see OndIPCServer).
    static const char* const serversKey;
    static const char* const currentVersionKey;
    static const char* const exePathKey;

signals:
    void si_connectedChanged(bool bConnected);
    void si_ready(bool bReady);

public slots:
    void on_socketStateChanged(QLocalSocket::LocalSocketState newState);
    void on_timerTestReady();
    QString readCurrentVersion(const QString& sServerPrg);

protected:
    // Sets the last error to the text of an answer that is not understood.
    void setInvalidAnswerError();

private:
    bool readReply(QByteArray& payload);

    QString m_sProgram;
    QString m_sVersion;
    QLocalSocket* m_pSocket = nullptr;
    bool m_bConnected = false;
    QTimer* m_pReadyTimer = nullptr;
    int m_nReadyTryLimit = 0;
    int m_nReadyTryCount = 0;
    int m_nConnectTries = 0;
    QString m_sLastError;
};

} // namespace VezEdaviv
