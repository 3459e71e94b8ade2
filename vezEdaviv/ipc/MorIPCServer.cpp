/*
 * Answers framed commands from other programs over a local socket and records the running program
 * in the settings store, where clients can look it up. Construction writes the registration;
 * listen() must follow before connections can arrive. Each accepted socket feeds serveSocket,
 * which cuts complete frames from the stream, passes each decoded command to si_execCommand and
 * writes back the result and values it then holds. A timer per socket drops a peer that leaves a
 * frame unfinished.
 */
#include "ipc/MorIPCServer.h"

#include "ipc/MorIPCClient.h"
#include "ipc/MorIPCFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QScopedPointer>
#include <QSettings>
#include <QTimer>
#include <QtDebug>

namespace VezEdaviv {

namespace {

// Links the timer made in on_newConnection to serveSocket, which looks it up by this object name.
const char* const kMorIPCServerFrameTimerName = "MorIPCServerFrameTimer";

} // namespace

MorIPCServer::MorIPCServer(const QString& sProgram, const QString& sVersion, QObject* parent)
    : QObject(parent)
    , m_sProgram(sProgram)
    , m_sVersion(sVersion)
{
    registerServer();
}

MorIPCServer::~MorIPCServer()
{
    delete m_pServer;
}

QString MorIPCServer::serverName() const
{
    return MorIPCClient::serverName(m_sProgram, m_sVersion);
}

void MorIPCServer::registerServer()
{
    {
        // The inner scope destroys the program's settings object, which writes out its changes,
        // before the version's own store is opened. Versions are kept as one comma-separated text:
        // "1.0" plus "1.1" becomes "1.0,1.1", so a version must not contain a comma.
        QScopedPointer<QSettings> settings(MorIPCClient::registrySettings(m_sProgram, QString()));
        const QString sServersKey = QString::fromLatin1(MorIPCClient::serversKey);
        QStringList versions = settings->value(sServersKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!versions.contains(m_sVersion)) {
            versions.append(m_sVersion);
            settings->setValue(sServersKey, versions.join(QLatin1Char(',')));
        }
        settings->setValue(QString::fromLatin1(MorIPCClient::currentVersionKey), m_sVersion);
    }
    QScopedPointer<QSettings> settings(MorIPCClient::registrySettings(m_sProgram, m_sVersion));
    settings->setValue(QString::fromLatin1(MorIPCClient::exePathKey), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

bool MorIPCServer::listen()
{
    if (m_pServer)
        return true;
    const QString sName = serverName();
    // On Unix a crashed process leaves its socket file behind, and listen() would then fail on the
    // occupied name.
    QLocalServer::removeServer(sName);
    m_pServer = new QLocalServer;
    // Only processes of the same user may send commands.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &MorIPCServer::on_newConnection);
    if (m_pServer->listen(sName))
        return true;
    // Copy the text before the delete; the null pointer afterwards lets a later listen() try
    // again.
    const QString sError = m_pServer->errorString();
    delete m_pServer;
    m_pServer = nullptr;
    m_sLastError = tr("Fehler beim Starten des IPC-Servers von '%1 %2': %3").arg(m_sProgram, m_sVersion, sError);
    return false;
}

void MorIPCServer::on_newConnection()
{
    if (!m_pServer)
        return;
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        qDebug() << "MorIPCServer::on_newConnection";
        // Owned by the server object (not by the QLocalServer), so that the
        // connections end with it.
        socket->setParent(this);
        auto* frameTimer = new QTimer(socket);
        frameTimer->setObjectName(QString::fromLatin1(kMorIPCServerFrameTimerName));
        frameTimer->setSingleShot(true);
        connect(frameTimer, &QTimer::timeout, socket, [this, socket] { dropSocket(socket); });
        connect(socket, &QLocalSocket::readyRead, this, &MorIPCServer::on_handleIncomingData);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // served at once.
        if (socket->bytesAvailable() > 0)
            serveSocket(socket);
    }
}

void MorIPCServer::on_handleIncomingData()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        return;
    serveSocket(socket);
}

void MorIPCServer::serveSocket(QLocalSocket* socket)
{
    // A handler may run an event loop in which readyRead fires again for this socket. The nested
    // call leaves, and the outer loop picks up the new bytes, so replies keep the order of the
    // requests.
    if (m_busySockets.contains(socket))
        return;
    m_busySockets.insert(socket);
    QPointer<QLocalSocket> guard(socket);
    QPointer<MorIPCServer> self(this);
    auto* frameTimer = socket->findChild<QTimer*>(QString::fromLatin1(kMorIPCServerFrameTimerName),
                                                  Qt::FindDirectChildrenOnly);

    while (guard && socket->state() == QLocalSocket::ConnectedState) {
        qint32 length = -1;
        if (!MorIPCFrame::peekLength(socket, length))
            break;
        if (!MorIPCFrame::isValidLength(length)) {
            dropSocket(socket);
            break;
        }
        // Nothing is consumed until the whole frame has arrived, so the next readyRead starts
        // again at the length field.
        if (socket->bytesAvailable() < MorIPCFrame::headerSize + qint64(length))
            break;
        socket->skip(MorIPCFrame::headerSize);
        const QByteArray payload = socket->read(length);

        MorIPCCommand cmd;
        qint32 command = 0;
        if (MorIPCFrame::decode(payload, command, cmd.args) != MorIPCFrame::Decoded::Ok) {
            dropSocket(socket);
            break;
        }
        cmd.command = command;
        cmd.result = 0;
        emit si_execCommand(cmd);
        // Tested before anything else, because m_busySockets is a member and is gone with the
        // object.
        if (!self)
            return; // a handler deleted the server, and the connections with it
        if (!guard || socket->state() != QLocalSocket::ConnectedState)
            break;
        socket->write(MorIPCFrame::encode(qint32(cmd.result), cmd.values));
        socket->flush();
    }

    // Only the pointer's value is used here: the socket may be gone.
    m_busySockets.remove(socket);
    if (!guard)
        return;
    // A frame begun but not finished must be completed within the time-out.
    if (frameTimer && socket->state() == QLocalSocket::ConnectedState) {
        if (socket->bytesAvailable() > 0) {
            // A running timer is not restarted, so bytes trickling in do not extend the deadline.
            if (!frameTimer->isActive())
                frameTimer->start(m_nPartialFrameTimeoutMs);
        } else {
            frameTimer->stop();
        }
    }
}

void MorIPCServer::dropSocket(QLocalSocket* socket)
{
    qDebug() << "MorIPCServer - closing a connection that sent an invalid or unfinished frame";
    m_busySockets.remove(socket);
    socket->abort();
    // Deferred, since serveSocket or the timer that is the socket's child may still be on the call
    // stack.
    socket->deleteLater();
}

} // namespace VezEdaviv
