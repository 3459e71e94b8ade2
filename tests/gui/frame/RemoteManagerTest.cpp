/*
 * Runs the program's IPC server and a client against each other in one process and checks the
 * answers, the registered version and a start that fails. The fixture sets a random server version
 * before a test makes its RemoteManager, so both ends meet under a name of that test's own. A
 * helper thread plays the other program, while the test thread must keep its event loop turning
 * for the server to answer.
 */
#include "frame/RemoteManager.h"

#include "MenusTestKit.h"
#include "ipc/OndIPCClient.h"
#include "ipc/OndIPCServer.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QSettings>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace remotemanagertest {

// The commands go out from a thread of their own, as from another program:
// the server answers on this thread's event loop meanwhile.
QList<VezEdaviv::OndIPCCommand> sendFromClient(const QString& version, const QList<int>& commands, bool* connected)
{
    QList<VezEdaviv::OndIPCCommand> answers;
    std::atomic<bool> done{false};
    bool ok = false;
    // The thread writes answers and ok by reference without a lock; this holds because the test
    // thread reads them only after join().
    std::thread client([&]() {
        VezEdaviv::OndIPCClient c(RemoteManager::programName(), version);
        ok = c.tryConnect();
        for (int command : commands) {
            VezEdaviv::OndIPCCommand cmd;
            cmd.command = command;
            // A preset that differs from the 0 and 1 the tests expect, so a result the server
            // never filled in shows up.
            cmd.result = -7;
            // A failed send adds nothing, which would shift the later answers; callers check the
            // size before they use an index.
            if (ok && c.sendCommand(cmd))
                answers.append(cmd);
        }
        done = true;
    });
    // Joining at once would block the event loop the server needs. If the 10 seconds run out,
    // join() still waits for the thread to end.
    QTest::qWaitFor([&]() { return done.load(); }, 10000);
    client.join();
    *connected = ok;
    return answers;
}

class RemoteManagerTest : public menustest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Id128 gives 32 hex digits without braces or dashes; "t" plus the first 12 makes a
        // 13-character version.
        m_version = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        RemoteManager::setServerVersionOverride(m_version);
    }
    void TearDown() override
    {
        // The override is static and would outlast the test; an empty string brings back the
        // normal identity.
        RemoteManager::setServerVersionOverride(QString());
        SettingsFixture::TearDown();
    }
    QString m_version;
};

TEST_F(RemoteManagerTest, AnswersVersionWindowHandleAndRefusesOtherCommands)
{
    Gui gui;
    ASSERT_EQ(gui.remoteManager(), nullptr);
    gui.on_afterInit1();
    RemoteManager* remote = gui.remoteManager();
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(remote->server()->isListening());

    bool connected = false;
    // Answers keep the order sent: index 0 is command 0, index 1 is command 2, and indexes 2 and 3
    // are the refused commands 1 and 14.
    const QList<VezEdaviv::OndIPCCommand> answers = sendFromClient(m_version, {0, 2, 1, 14}, &connected);
    ASSERT_TRUE(connected);
    ASSERT_EQ(answers.size(), 4);

    EXPECT_EQ(answers.at(0).result, 0);
    ASSERT_EQ(answers.at(0).values.size(), 1);
    // The type is checked apart from the value, since toInt() would also convert other types.
    EXPECT_EQ(answers.at(0).values.first().userType(), int(QMetaType::Int));
    EXPECT_EQ(answers.at(0).values.first().toInt(), 3);

    EXPECT_EQ(answers.at(1).result, 0);
    ASSERT_EQ(answers.at(1).values.size(), 1);
    EXPECT_EQ(answers.at(1).values.first().userType(), int(QMetaType::ULongLong));
    EXPECT_EQ(answers.at(1).values.first().toULongLong(), quint64(gui.mainWindow()->effectiveWinId()));
    EXPECT_NE(answers.at(1).values.first().toULongLong(), 0u);

    for (int i : {2, 3}) {
        EXPECT_EQ(answers.at(i).result, 1) << i;
        EXPECT_TRUE(answers.at(i).values.isEmpty()) << i;
    }
}

TEST_F(RemoteManagerTest, RegistersTheProgramUnderItsVersion)
{
    QPointer<RemoteManager> owner;
    {
        RemoteManager remote(&owner);
        EXPECT_EQ(owner.data(), &remote);
        EXPECT_EQ(VezEdaviv::OndIPCClient::currentVersion(RemoteManager::programName()), m_version);
    }
    EXPECT_TRUE(owner.isNull());
    // The normal identity: the product folder name and the edition with "-pro".
    RemoteManager::setServerVersionOverride(QString());
    EXPECT_EQ(RemoteManager::programName(), QStringLiteral("zovadav ondivo"));
    EXPECT_EQ(RemoteManager::serverVersion(), QStringLiteral("studio-pro"));
}

TEST_F(RemoteManagerTest, AServerThatCannotListenIsReportedOnceAndTheProgramGoesOn)
{
    // A name far beyond what a local socket address can hold.
    RemoteManager::setServerVersionOverride(QString(300, QLatin1Char('x')));
    // Must exist before the manager: the box opens inside the constructor and is answered by this
    // object's timer.
    menustest::ModalAnswerer boxes;
    QPointer<RemoteManager> owner;
    auto remote = std::make_unique<RemoteManager>(&owner);
    EXPECT_FALSE(remote->server()->isListening());
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Warning);
    // The product title as the window title, the server's error as the message.
    EXPECT_EQ(boxes.seen.first().title, QCoreApplication::applicationName());
    EXPECT_FALSE(remote->server()->lastError().isEmpty());
    EXPECT_EQ(boxes.seen.first().text, remote->server()->lastError());

    // Commands still get their answers when handed in directly.
    VezEdaviv::OndIPCCommand cmd;
    cmd.command = 0;
    remote->on_execCommand(cmd);
    EXPECT_EQ(cmd.result, 0);
    // Gives the 10 ms poll several turns, so a second box would be seen.
    QTest::qWait(50);
    EXPECT_EQ(boxes.seen.size(), 1);
}

} // namespace remotemanagertest
