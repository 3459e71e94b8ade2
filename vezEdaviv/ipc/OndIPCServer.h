#pragma once

#include "ipc/OndIPCCommand.h"

#include <QObject>
#include <QSet>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace VezEdaviv {

// The command server of a running program. Constructing it registers the
// program in the settings store (OndIPCClient::registrySettings):
//   store of the program:      "IPCServers" (registered versions, comma-separated),
//                              "CurrentVersion" (the version registered last);
//   store of program\version:  "ExePath" (this executable, native separators).
// After listen() it accepts connections of the same user under
// OndIPCClient::serverName and answers every request frame through
// si_execCommand, on the thread of its event loop. Frames are gathered
// without blocking; a connection that sends an invalid frame, or leaves a
// frame unfinished for partialFrameTimeoutMs, is closed.
class OndIPCServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultPartialFrameTimeoutMs = 30000;

    OndIPCServer(const QString& sProgram, const QString& sVersion, QObject* parent = nullptr);
    ~OndIPCServer() override;

    bool listen();
    bool isListening() const { return m_pServer != nullptr; }
    QString lastError() const { return m_sLastError; }
    QString serverName() const;

    void setPartialFrameTimeoutMs(int ms) { m_nPartialFrameTimeoutMs = ms; }
    int partialFrameTimeoutMs() const { return m_nPartialFrameTimeoutMs; }

    void registerServer();

signals:
    // Emitted directly: the handlers fill result and values before it returns.
    void si_execCommand(VezEdaviv::OndIPCCommand& cmd);

public slots:
    void on_newConnection();
    void on_handleIncomingData();

private:
    void serveSocket(QLocalSocket* socket);
    void dropSocket(QLocalSocket* socket);

    QString m_sProgram;
    QString m_sVersion;
    QLocalServer* m_pServer = nullptr;
    QString m_sLastError;
    int m_nPartialFrameTimeoutMs = defaultPartialFrameTimeoutMs;
    // Connections whose request is being answered (a handler may run a nested
    // event loop; the outer call answers what arrives meanwhile, in order).
    QSet<QLocalSocket*> m_busySockets;
};

} // namespace VezEdaviv
