/*
 * Serves the commands that OndIPCClient sends and keeps the registration through which that client
 * finds and starts this program. The constructor registers, listen() opens the socket, and from
 * then on the event loop drives everything: new connections are adopted, and arriving data goes to
 * serveSocket. That loop emits si_execCommand for each complete frame and sends the reply before
 * it looks at the next one. m_busySockets, the guarded pointers and the frame timer cover handlers
 * that re-enter or delete objects and peers that stall.
 */
#include "ipc/OndIPCServer.h"

#include "ipc/OndIPCClient.h"
#include "ipc/OndIPCFrame.h"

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

const char* const kOndIPCServerFrameTimerName = "OndIPCServerFrameTimer";

} // namespace

OndIPCServer::OndIPCServer(const QString& sProgram, const QString& sVersion, QObject* parent)
    : QObject(parent)
    , m_sProgram(sProgram)
    , m_sVersion(sVersion)
{
    // Registered even if listen() is never called, so a client can find the executable and start
    // it later.
    registerServer();
}

OndIPCServer::~OndIPCServer()
{
    // Created without a parent, hence deleted here. The sockets are children of this object and go
    // after it, in the QObject destructor.
    delete m_pServer;
}

QString OndIPCServer::serverName() const
{
    return OndIPCClient::serverName(m_sProgram, m_sVersion);
}

void OndIPCServer::registerServer()
{
    {
        QScopedPointer<QSettings> settings(OndIPCClient::registrySettings(m_sProgram, QString()));
        const QString sServersKey = QString::fromLatin1(OndIPCClient::serversKey);
        QStringList versions = settings->value(sServersKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        // A version is listed once, at the place of its first registration, while the current
        // version below is overwritten by each start.
        if (!versions.contains(m_sVersion)) {
            versions.append(m_sVersion);
            settings->setValue(sServersKey, versions.join(QLatin1Char(',')));
        }
        settings->setValue(QString::fromLatin1(OndIPCClient::currentVersionKey), m_sVersion);
    }
    QScopedPointer<QSettings> settings(OndIPCClient::registrySettings(m_sProgram, m_sVersion));
    settings->setValue(QString::fromLatin1(OndIPCClient::exePathKey), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

bool OndIPCServer::listen()
{
    if (m_pServer)
        return true;
    const QString sName = serverName();
    QLocalServer::removeServer(sName);
    m_pServer = new QLocalServer;
    // Only processes of the same user may send commands.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &OndIPCServer::on_newConnection);
    if (m_pServer->listen(sName))
        return true;
    const QString sError = m_pServer->errorString();
    delete m_pServer;
    // Null again, because listen() takes a set pointer to mean that the server is already
    // listening.
    m_pServer = nullptr;
    m_sLastError = tr("Fehler beim Starten des IPC-Servers von '%1 %2': %3").arg(m_sProgram, m_sVersion, sError);
    return false;
}

void OndIPCServer::on_newConnection()
{
    if (!m_pServer)
        return;
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        qDebug() << "OndIPCServer::on_newConnection";
        // Owned by the server object (not by the QLocalServer), so that the
        // connections end with it.
        socket->setParent(this);
        auto* frameTimer = new QTimer(socket);
        frameTimer->setObjectName(QString::fromLatin1(kOndIPCServerFrameTimerName));
        frameTimer->setSingleShot(true);
        // With the socket as context object the lambda is disconnected when the socket dies, so
        // the captured pointer cannot dangle.
        connect(frameTimer, &QTimer::timeout, socket, [this, socket] { dropSocket(socket); });
        connect(socket, &QLocalSocket::readyRead, this, &OndIPCServer::on_handleIncomingData);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            serveSocket(socket);
    }
}

void OndIPCServer::on_handleIncomingData()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        return;
    serveSocket(socket);
}

void OndIPCServer::serveSocket(QLocalSocket* socket)
{
    // Set while a handler runs: a nested event loop may deliver readyRead for the same socket, and
    // a second loop here would answer a later request first.
    if (m_busySockets.contains(socket))
        return;
    m_busySockets.insert(socket);
    QPointer<QLocalSocket> guard(socket);
    QPointer<OndIPCServer> self(this);
    auto* frameTimer = socket->findChild<QTimer*>(QString::fromLatin1(kOndIPCServerFrameTimerName),
                                                  Qt::FindDirectChildrenOnly);

    while (guard && socket->state() == QLocalSocket::ConnectedState) {
        qint32 length = -1;
        if (!OndIPCFrame::peekLength(socket, length))
            break;
        if (!OndIPCFrame::isValidLength(length)) {
            dropSocket(socket);
            break;
        }
        // For a payload of 10 bytes 14 must be there; with 9 the loop ends, consumes nothing and
        // leaves the rest to the next readyRead.
        if (socket->bytesAvailable() < OndIPCFrame::headerSize + qint64(length))
            break;
        socket->skip(OndIPCFrame::headerSize);
        const QByteArray payload = socket->read(length);

        OndIPCCommand cmd;
        qint32 command = 0;
        // Stricter than the client, which accepts an answer with a damaged value: here a bad value
        // also ends the connection.
        if (OndIPCFrame::decode(payload, command, cmd.args) != OndIPCFrame::Decoded::Ok) {
            dropSocket(socket);
            break;
        }
        cmd.command = command;
        cmd.result = 0;
        // The reply is built as soon as the emit returns, so handlers must have filled cmd by
        // then; a queued one would be too late. With no handler the result stays 0, which means
        // success.
        emit si_execCommand(cmd);
        if (!self)
            return; // a handler deleted the server, and the connections with it
        // A handler's event loop may have seen the peer disconnect, or the socket deleted.
        if (!guard || socket->state() != QLocalSocket::ConnectedState)
            break;
        socket->write(OndIPCFrame::encode(qint32(cmd.result), cmd.values));
        socket->flush();
    }

    // Only the pointer's value is used here: the socket may be gone.
    m_busySockets.remove(socket);
    if (!guard)
        return;
    // A frame begun but not finished must be completed within the time-out.
    if (frameTimer && socket->state() == QLocalSocket::ConnectedState) {
        // Leftover bytes are the start of a frame. The timer runs on from its first start, however
        // many bytes trickle in, and stops once the buffer is empty.
        if (socket->bytesAvailable() > 0) {
            if (!frameTimer->isActive())
                frameTimer->start(m_nPartialFrameTimeoutMs);
        } else {
            frameTimer->stop();
        }
    }
}

void OndIPCServer::dropSocket(QLocalSocket* socket)
{
    qDebug() << "OndIPCServer - closing a connection that sent an invalid or unfinished frame";
    m_busySockets.remove(socket);
    // Closes at once without waiting for unsent data. The socket's deletion is deferred because
    // the callers still use it: serveSocket reads its state afterwards, and the timer is its
    // child.
    socket->abort();
    socket->deleteLater();
}

} // namespace VezEdaviv
