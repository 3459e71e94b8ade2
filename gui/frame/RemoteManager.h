#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace VezEdaviv {
class OndIPCServer;
struct OndIPCCommand;
} // namespace VezEdaviv

// Makes the program reachable by the maker's other programs: runs the
// program's command server (same user only) and answers its commands on the
// GUI thread. Created by the GUI object in its first after-start stage.
class RemoteManager : public QObject
{
    Q_OBJECT
public:
    // Version of the command protocol, the answer to command 0.
    static constexpr int protocolVersion = 3;

    explicit RemoteManager(QPointer<RemoteManager>* owner);
    ~RemoteManager() override;

    VezEdaviv::OndIPCServer* server() const { return m_server; }

    // The program name and version the server registers under: "zovadav
    // ondivo" and the edition key with "-pro".
    static QString programName();
    static QString serverVersion();
    // Another version for the servers made from now on (empty: the normal
    // one), so that test processes running side by side never meet.
    static void setServerVersionOverride(const QString& version);

public slots:
    void on_execCommand(VezEdaviv::OndIPCCommand& cmd);

private:
    VezEdaviv::OndIPCServer* m_server = nullptr;
};
