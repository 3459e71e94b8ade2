#pragma once

#include <QApplication>
#include <QByteArray>

namespace VezEdaviv {

class SingleApplicationPrivate;

// QApplication that knows whether it is the first running instance of the
// program (per user) and lets later instances send byte messages to the first.
// A small shared-memory block records whether a first instance runs; a local
// socket server of the first instance receives the messages.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    enum Option {
        PerUser = 1,           // the user's name enters the key
        NotifyFirst = 4,       // a further instance announces itself at once
        ExcludeVersion = 8,    // the application version does not enter the key
        ExcludeAppPath = 16    // the executable's path does not enter the key
    };

    // How long a later start waits for the first instance to take its
    // connection and its bytes. The waits end as soon as that is done; the
    // bound is for a first instance that does not answer. A busy machine may
    // hold up a running first instance for well over a second, and a later
    // start that gave up early would take its place.
    static constexpr int waitForFirstMs = 5000;

    SingleApplication(int& argc, char** argv, bool initNow);
    ~SingleApplication() override;

    // Decides first or further instance; does nothing when it has run before.
    // A further instance that is not allowed tells the first one and ends the
    // process with exit code 0.
    void init(bool allowFurther, int options, int timeoutMs);

    bool isFurtherInstance() const;
    bool sendToFirstInstance(const QByteArray& message, int timeoutMs);

    // 0 in the first instance; the further-instance count at registration otherwise.
    quint32 instanceNumber() const;
    QString instanceKey() const;

signals:
    void instanceStarted();
    void receivedMessage(quint32 instanceId, QByteArray message);

private:
    friend class SingleApplicationPrivate;
    SingleApplicationPrivate* d = nullptr;
};

} // namespace VezEdaviv
