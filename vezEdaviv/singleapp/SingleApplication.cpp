#include "singleapp/SingleApplication.h"
#include "singleapp/SingleApplicationPrivate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace VezEdaviv {

namespace {

// Layout of the shared block.
struct SingleAppInstanceBlock
{
    quint8 firstRunning;
    quint8 reserved[3];
    quint32 furtherCount;
};
static_assert(sizeof(SingleAppInstanceBlock) == 8, "the shared block has 8 bytes");

// Time a new connection gets to send its connection message. The wait ends
// as soon as the message is there; the bound only drops a connection that
// never sends one. A later instance on a busy machine may be held up for a
// long while between its connect and its first bytes: a short bound would
// drop it, and with it its announcement or its file.
constexpr int kSingleAppHandshakeTimeoutMs = 5000;
// A start that finds the shared block being made by another start at the
// same moment (its key file there, its block not yet) tries again this often,
// a short pause apart.
constexpr int kSingleAppBlockTries = 200;
constexpr int kSingleAppBlockRetryMs = 5;
// Most bytes delivered as one message, and most bytes one connection may
// deliver in all before it is dropped.
constexpr qint64 kSingleAppMaxMessageChunk = 64 * 1024;
constexpr qint64 kSingleAppMaxBytesPerConnection = 1024 * 1024;
// How long a start waits for the decision lock that another start holds.
// The holder keeps it for one decision (a connection to the first instance
// at most); only a process that is stopped while it holds the lock keeps
// it longer, and a start then decides without it rather than hang.
constexpr int kSingleAppDecisionLockMs = 30000;
constexpr int kSingleAppDecisionLockRetryMs = 2;

SingleAppInstanceBlock* singleAppBlockData(QSharedMemory* block)
{
    return static_cast<SingleAppInstanceBlock*>(block->data());
}

// The name of the account that runs the process, from the account database.
QString singleAppAccountName()
{
    struct passwd pwd;
    struct passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pwd, buffer, sizeof(buffer), &result) == 0 && result && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    return QString();
}

// The file that orders the decisions of the starts of one key: in the
// user's runtime folder (the temporary folder when there is none).
QString singleAppDecisionLockPath(const QString& key)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

} // namespace

// --- SingleApplicationDecisionLock -------------------------------------------

// The shared block's own lock cannot order two starts: making a block that
// exists already fails, but sets the block's lock free on the way, even
// while another process holds it. So every start makes or attaches the
// block, reads its flag and takes its role under an exclusive lock on a
// file; the system releases that lock when its holder ends, a crash too.
SingleApplicationDecisionLock::SingleApplicationDecisionLock(const QString& key)
{
    const QByteArray path = QFile::encodeName(singleAppDecisionLockPath(key));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (timer.elapsed() > kSingleAppDecisionLockMs)
            break;
        QThread::msleep(kSingleAppDecisionLockRetryMs);
    }
}

SingleApplicationDecisionLock::~SingleApplicationDecisionLock()
{
    release();
}

void SingleApplicationDecisionLock::release()
{
    if (m_fd < 0)
        return;
    if (m_locked)
        ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_locked = false;
}

// --- SingleApplicationPrivate ------------------------------------------------

SingleApplicationPrivate::SingleApplicationPrivate(SingleApplication* app)
    : owner(app)
{
}

SingleApplicationPrivate::~SingleApplicationPrivate()
{
    if (client) {
        client->close();
        delete client;
        client = nullptr;
    }
    // The block's lock and its detaching touch the system lock that a
    // deciding start resets: they wait for the decision lock too. A start
    // deciding at this moment sees the first instance's flag before or
    // after it is cleared, never while.
    std::unique_ptr<SingleApplicationDecisionLock> decision;
    if (block && block->isAttached())
        decision = std::make_unique<SingleApplicationDecisionLock>(instanceKey);
    if (block && block->isAttached()) {
        block->lock();
        if (server) {
            server->close();
            delete server;
            server = nullptr;
            singleAppBlockData(block)->firstRunning = 0;
        }
        block->unlock();
    }
    delete server;
    delete block;
}

QString SingleApplicationPrivate::makeInstanceKey(int options)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("SingleApplication", 17);
    hash.addData(QCoreApplication::applicationName().toUtf8());
    hash.addData(QCoreApplication::organizationName().toUtf8());
    hash.addData(QCoreApplication::organizationDomain().toUtf8());
    if (!(options & SingleApplication::ExcludeVersion))
        hash.addData(QCoreApplication::applicationVersion().toUtf8());
    if (!(options & SingleApplication::ExcludeAppPath))
        hash.addData(QCoreApplication::applicationFilePath().toLower().toUtf8());
    if (options & SingleApplication::PerUser) {
        QString user = singleAppAccountName();
        if (user.isEmpty())
            user = QStandardPaths::standardLocations(QStandardPaths::HomeLocation).join(QString());
        hash.addData(user.toUtf8());
    }
    return QString::fromLatin1(hash.result().toBase64()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

QByteArray SingleApplicationPrivate::checksumDigits(quint16 checksum)
{
    // Base-256 digits, most significant first, each written like a digit of
    // a number text: 0..9 as '0'..'9', larger digits from 'a' on (8 bits kept).
    QByteArray digits;
    quint32 value = checksum;
    do {
        const quint32 d = value % 256;
        digits.prepend(char(quint8(d < 10 ? d + 48 : d + 87)));
        value /= 256;
    } while (value > 0);
    return digits;
}

QByteArray SingleApplicationPrivate::connectionMessage(const QString& key, char kind, quint32 number)
{
    QByteArray message = key.toLatin1();
    message.append(kind);
    char le[4];
    qToLittleEndian<quint32>(number, le);
    message.append(le, 4);
    message.append(checksumDigits(qChecksum(message.constData(), uint(message.size()))));
    return message;
}

void SingleApplicationPrivate::becomeFirst(bool resetCount, bool blockLocked)
{
    QLocalServer::removeServer(instanceKey);
    server = new QLocalServer(this);
    // Only processes of the same user may talk to the first instance.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->listen(instanceKey);
    connect(server, &QLocalServer::newConnection, this, &SingleApplicationPrivate::slotConnectionEstablished);

    // The caller may already hold the lock; it then also releases it.
    if (!blockLocked)
        block->lock();
    SingleAppInstanceBlock* data = singleAppBlockData(block);
    if (resetCount)
        data->furtherCount = 0;
    data->firstRunning = 1;
    if (!blockLocked)
        block->unlock();
    instanceNumber = 0;
}

SingleApplicationPrivate::FirstReach SingleApplicationPrivate::connectToFirst(int timeoutMs, char kind)
{
    if (!client)
        client = new QLocalSocket;
    if (client->state() == QLocalSocket::ConnectedState)
        return FirstReach::Connected;
    if (client->state() == QLocalSocket::UnconnectedState || client->state() == QLocalSocket::ClosingState) {
        client->connectToServer(instanceKey, QIODevice::ReadWrite);
    }
    if (client->state() == QLocalSocket::ConnectingState)
        client->waitForConnected(timeoutMs);
    if (client->state() != QLocalSocket::ConnectedState) {
        // Still connecting when the wait ran out: the first instance's socket
        // is there and listens, but the instance has not taken the connection
        // yet (a busy machine, a full queue of connections). Any other end
        // (refused, no socket file) means that nobody listens.
        const bool busy = client->state() == QLocalSocket::ConnectingState
            || client->error() == QLocalSocket::SocketTimeoutError;
        client->abort();
        return busy ? FirstReach::NoAnswer : FirstReach::NoServer;
    }

    client->write(connectionMessage(instanceKey, kind, instanceNumber));
    client->flush();
    client->waitForBytesWritten(timeoutMs);
    return FirstReach::Connected;
}

void SingleApplicationPrivate::slotConnectionEstablished()
{
    QLocalSocket* socket = server->nextPendingConnection();
    if (!socket)
        return;

    // The connection message has a fixed size except for its checksum (one or
    // two digits): wait, within a bounded time, until its fixed part is there.
    const QByteArray keyBytes = instanceKey.toLatin1();
    const qint64 fixedSize = keyBytes.size() + 1 + 4 + 1;
    QElapsedTimer timer;
    timer.start();
    while (socket->bytesAvailable() < fixedSize && timer.elapsed() < kSingleAppHandshakeTimeoutMs) {
        if (!socket->waitForReadyRead(int(kSingleAppHandshakeTimeoutMs - timer.elapsed())))
            break;
    }

    auto reject = [socket] {
        socket->close();
        socket->deleteLater();
    };
    if (socket->bytesAvailable() < fixedSize) {
        reject();
        return;
    }

    QByteArray header = socket->read(keyBytes.size());
    if (header != keyBytes) {
        reject();
        return;
    }
    char kind = 0;
    socket->getChar(&kind);
    if (kind != char(ConnectionKind::NewInstance) && kind != char(ConnectionKind::SecondaryInstance)
        && kind != char(ConnectionKind::Reconnect)) {
        reject();
        return;
    }
    header.append(kind);
    const QByteArray numberBytes = socket->read(4);
    header.append(numberBytes);
    const quint32 instanceId = qFromLittleEndian<quint32>(numberBytes.constData());

    const QByteArray expected = checksumDigits(qChecksum(header.constData(), uint(header.size())));
    while (socket->bytesAvailable() < expected.size() && timer.elapsed() < kSingleAppHandshakeTimeoutMs) {
        if (!socket->waitForReadyRead(int(kSingleAppHandshakeTimeoutMs - timer.elapsed())))
            break;
    }
    if (socket->read(expected.size()) != expected) {
        reject();
        return;
    }

    socket->setParent(this);
    connections.insert(socket, instanceId);
    connect(socket, &QLocalSocket::aboutToClose, this, &SingleApplicationPrivate::slotClientConnectionClosed);
    connect(socket, &QLocalSocket::readyRead, this, &SingleApplicationPrivate::slotDataAvailable);

    if (kind == char(ConnectionKind::NewInstance)
        || (kind == char(ConnectionKind::SecondaryInstance) && (options & SingleApplication::NotifyFirst))) {
        emit owner->instanceStarted();
    }
    if (socket->bytesAvailable() > 0)
        deliverAvailable(socket, instanceId);
}

void SingleApplicationPrivate::deliverAvailable(QLocalSocket* socket, quint32 instanceId)
{
    // A peer that floods the first instance is cut off instead of growing memory.
    qint64 delivered = socket->property("deliveredBytes").toLongLong();
    while (socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kSingleAppMaxMessageChunk);
        delivered += chunk.size();
        if (delivered > kSingleAppMaxBytesPerConnection) {
            socket->abort();
            return;
        }
        socket->setProperty("deliveredBytes", delivered);
        emit owner->receivedMessage(instanceId, chunk);
    }
}

void SingleApplicationPrivate::slotDataAvailable()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket || !connections.contains(socket))
        return;
    deliverAvailable(socket, connections.value(socket));
}

void SingleApplicationPrivate::slotClientConnectionClosed()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        return;
    if (socket->bytesAvailable() > 0 && connections.contains(socket))
        deliverAvailable(socket, connections.value(socket));
    connections.remove(socket);
    socket->deleteLater();
}

// --- SingleApplication -------------------------------------------------------

SingleApplication::SingleApplication(int& argc, char** argv, bool initNow)
    : QApplication(argc, argv)
{
    if (initNow)
        init(false, PerUser, waitForFirstMs);
}

SingleApplication::~SingleApplication()
{
    delete d;
    d = nullptr;
}

void SingleApplication::init(bool allowFurther, int options, int timeoutMs)
{
    if (d)
        return;
    d = new SingleApplicationPrivate(this);
    d->options = options;
    d->instanceKey = SingleApplicationPrivate::makeInstanceKey(options);
    d->block = new QSharedMemory(d->instanceKey);

    // One start at a time makes or attaches the block and takes its role.
    SingleApplicationDecisionLock decision(d->instanceKey);

    // The block is made by the first start and taken by every later one. A
    // start that finds it named but not made (left by a start that ended on
    // the way) tries again.
    bool created = false;
    bool attached = false;
    for (int tries = 0; tries < kSingleAppBlockTries && !attached; ++tries) {
        created = d->block->create(sizeof(SingleAppInstanceBlock), QSharedMemory::ReadWrite);
        attached = created || d->block->attach(QSharedMemory::ReadWrite);
        if (!attached && d->block->error() != QSharedMemory::NotFound)
            break;
        if (!attached)
            QThread::msleep(kSingleAppBlockRetryMs);
    }

    if (attached) {
        // Every decision is taken under the decision lock and the block's
        // lock, the maker's as well (a new block is all zero): of two starts
        // at the same moment exactly one becomes the first instance, and the
        // other one reaches it.
        d->block->lock();
        SingleAppInstanceBlock* data = singleAppBlockData(d->block);
        if (data->firstRunning == 0) {
            d->becomeFirst(created, true);
            d->block->unlock();
            return;
        }
        const quint32 previousCount = data->furtherCount;
        SingleApplicationPrivate::FirstReach reach = SingleApplicationPrivate::FirstReach::Connected;
        if (allowFurther) {
            data->furtherCount += 1;
            d->instanceNumber = data->furtherCount;
            reach = d->connectToFirst(timeoutMs, (options & NotifyFirst) ? char(ConnectionKind::SecondaryInstance)
                                                                         : char(ConnectionKind::Reconnect));
        } else {
            reach = d->connectToFirst(timeoutMs, char(ConnectionKind::NewInstance));
        }
        if (reach == SingleApplicationPrivate::FirstReach::NoServer) {
            // The block was left by a first instance that ended without
            // clearing it (a crash): nobody listens, so take its place.
            data->furtherCount = previousCount;
            delete d->client;
            d->client = nullptr;
            d->becomeFirst(false, true);
            d->block->unlock();
            return;
        }
        // A first instance that is there but did not answer in time keeps
        // its place: a further instance goes on without a connection (a
        // message is tried again when it is sent), a start that is not
        // allowed ends.
        d->block->unlock();
        if (allowFurther)
            return;
    } else {
        d->connectToFirst(timeoutMs, char(ConnectionKind::NewInstance));
    }
    decision.release();
    delete d;
    d = nullptr;
    ::exit(0);
}

bool SingleApplication::isFurtherInstance() const
{
    return d && !d->server;
}

bool SingleApplication::sendToFirstInstance(const QByteArray& message, int timeoutMs)
{
    if (!d || d->server)
        return false;
    if (d->connectToFirst(timeoutMs, char(ConnectionKind::Reconnect)) != SingleApplicationPrivate::FirstReach::Connected)
        return false;
    d->client->write(message);
    const bool flushed = d->client->flush();
    d->client->waitForBytesWritten(timeoutMs);
    return flushed;
}

quint32 SingleApplication::instanceNumber() const
{
    return d ? d->instanceNumber : 0;
}

QString SingleApplication::instanceKey() const
{
    return d ? d->instanceKey : QString();
}

} // namespace VezEdaviv
