#pragma once

#include <QHash>
#include <QObject>
#include <QSharedMemory>

class QLocalServer;
class QLocalSocket;

namespace VezEdaviv {

class SingleApplication;

// Kinds of connection that a later instance announces in its first bytes.
enum class ConnectionKind : char {
    NewInstance = 'N',     // a new instance that is about to end
    SecondaryInstance = 'S', // a further instance announcing itself
    Reconnect = 'R'        // a connection made to deliver a message
};

// An exclusive lock on a file beside the instance key, held from
// construction to destruction (see SingleApplication.cpp).
class SingleApplicationDecisionLock
{
public:
    explicit SingleApplicationDecisionLock(const QString& key);
    ~SingleApplicationDecisionLock();
    SingleApplicationDecisionLock(const SingleApplicationDecisionLock&) = delete;
    SingleApplicationDecisionLock& operator=(const SingleApplicationDecisionLock&) = delete;
    bool isLocked() const { return m_locked; }
    // Gives the lock up before the end of the holder's scope.
    void release();

private:
    int m_fd = -1;
    bool m_locked = false;
};

class SingleApplicationPrivate : public QObject
{
    Q_OBJECT
public:
    explicit SingleApplicationPrivate(SingleApplication* owner);
    ~SingleApplicationPrivate() override;

    static QString makeInstanceKey(int options);
    static QByteArray checksumDigits(quint16 checksum);
    static QByteArray connectionMessage(const QString& key, char kind, quint32 instanceNumber);

    // How a connection to the first instance ended.
    enum class FirstReach {
        Connected, // connected, the connection message sent
        NoServer,  // refused or no socket: no first instance listens
        NoAnswer   // the first instance listens but took no connection within the wait
    };

    void becomeFirst(bool resetCount, bool blockLocked = false);
    FirstReach connectToFirst(int timeoutMs, char kind);

    QSharedMemory* block = nullptr;
    SingleApplication* owner = nullptr;
    QLocalSocket* client = nullptr;
    QLocalServer* server = nullptr;
    quint32 instanceNumber = 0;
    QString instanceKey;
    int options = 0;
    QHash<QLocalSocket*, quint32> connections;

public slots:
    void slotConnectionEstablished();
    void slotDataAvailable();
    void slotClientConnectionClosed();

private:
    void deliverAvailable(QLocalSocket* socket, quint32 instanceId);
};

} // namespace VezEdaviv
