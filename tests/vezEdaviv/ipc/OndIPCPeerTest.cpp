// Inter-program messages between two processes: this test program as the
// client and the stand-in peer program (our own server) as the other side.
#include "OndIPCTestSupport.h"

#include "HandClock.h"

#include "ipc/OndIPCClient.h"
#include "ipc/OndIPCFrame.h"
#include "ipc/OndIPCServer.h"
#include "ipc/OndIPCZovadavClient.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QScopedPointer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <thread>

using namespace VezEdaviv;
using ondIPCTest::PeerProcess;

namespace {

// m_version is part of the server name, so it decides which peer a client reaches. Tests that
// start one peer after another assign a fresh value before each start, and the name used in
// TearDown is then the one of the last peer.
class OndIPCPeer : public ondIPCTest::RegistryFixture
{
protected:
    void TearDown() override
    {
        // Peers that end abruptly leave their socket file behind.
        QLocalServer::removeServer(OndIPCClient::serverName(m_program, m_version));
        RegistryFixture::TearDown();
    }

    // Sends one command and hands back the whole record, with the answer that sendCommand wrote
    // into it. A failed send is a non-fatal failure and the record is still returned, so callers
    // compare result and values as well.
    OndIPCCommand send(OndIPCClient& client, int command, const QVariantList& args = {})
    {
        OndIPCCommand cmd;
        cmd.command = command;
        cmd.args = args;
        EXPECT_TRUE(client.sendCommand(cmd)) << client.lastError().toStdString();
        return cmd;
    }

    // Reads one whole frame from a raw socket, blocking (the peer is another process).
    static bool readFrame(QLocalSocket& socket, qint32& code, QVariantList& values)
    {
        // The frame is taken from the socket only once header and payload have both arrived, so a
        // false return from the wait loop consumes nothing.
        QElapsedTimer timer;
        timer.start();
        qint32 length = -1;
        // The order matters: length is used only after peekLength has succeeded. Since the buffer
        // is tested before the connection state, a complete frame that arrived just before the
        // peer closed is still read.
        while (!OndIPCFrame::peekLength(&socket, length)
               || socket.bytesAvailable() < OndIPCFrame::headerSize + qint64(length)) {
            if (timer.elapsed() > 10000 || socket.state() != QLocalSocket::ConnectedState)
                return false;
            // The return value is not needed, as the loop condition looks at the buffer again. The
            // short slices let the 10 second limit and a lost connection be noticed.
            socket.waitForReadyRead(100);
        }
        // Peeking left the header in the buffer, and decode takes the payload alone. Reading
        // exactly length bytes leaves a following frame untouched for the next call.
        socket.skip(OndIPCFrame::headerSize);
        return OndIPCFrame::decode(socket.read(length), code, values) == OndIPCFrame::Decoded::Ok;
    }
};

} // namespace

TEST_F(OndIPCPeer, CommandAndAnswerRoundTrip)
{
    PeerProcess peer(m_configDir, m_program, m_version, {QStringLiteral("--protocol=18")});
    ASSERT_TRUE(peer.waitListening());

    OndIPCClient client(m_program, m_version);
    QSignalSpy connectedSpy(&client, &OndIPCClient::si_connectedChanged);
    ASSERT_TRUE(client.tryConnect()) << client.lastError().toStdString();
    EXPECT_TRUE(client.isConnected());
    // This has to be fatal, because the next line reads the first recorded signal.
    ASSERT_EQ(connectedSpy.count(), 1);
    EXPECT_TRUE(connectedSpy.at(0).at(0).toBool());
    EXPECT_TRUE(client.tryConnect()); // already connected: no new connection
    EXPECT_EQ(connectedSpy.count(), 1);

    // Command 0 asks for the protocol version, so the answer is the 18 given on the peer's command
    // line.
    const OndIPCCommand version = send(client, 0);
    EXPECT_EQ(version.result, 0);
    EXPECT_EQ(version.values, QVariantList {18});

    // Each value strains the encoding differently: text beyond ASCII, bytes with an embedded zero
    // (hence the explicit size 3), a quint64 above the signed 64-bit range, and an invalid
    // QVariant that must keep its place in the list.
    const QVariantList args {42, QStringLiteral("Grüße & <Partitur> \"x\""), true, 2.5,
                             QByteArray("\x00\x01\xff", 3), quint64(0xfedcba9876543210ULL), QVariant()};
    // Command 50 returns its arguments as values. The arguments in the record must also survive
    // the call, which the last comparison checks.
    const OndIPCCommand echo = send(client, 50, args);
    EXPECT_EQ(echo.result, 0);
    EXPECT_EQ(echo.values, args);
    EXPECT_EQ(echo.args, args);

    // A stale answer of the record is replaced, not added to.
    OndIPCCommand reused;
    reused.command = 50;
    reused.args = {QStringLiteral("neu")};
    // The old result and the three old values differ from the expected answer in number and
    // content, so neither leftovers nor appended values could pass.
    reused.result = 7;
    reused.values = {1, 2, 3};
    ASSERT_TRUE(client.sendCommand(reused));
    EXPECT_EQ(reused.result, 0);
    EXPECT_EQ(reused.values, QVariantList {QStringLiteral("neu")});
}

TEST_F(OndIPCPeer, UnknownCommandGetsResultOne)
{
    PeerProcess peer(m_configDir, m_program, m_version);
    ASSERT_TRUE(peer.waitListening());
    OndIPCClient client(m_program, m_version);
    ASSERT_TRUE(client.tryConnect()) << client.lastError().toStdString();
    for (int command : {1, 3, 1234, -5}) {
        // An unknown command is still a successful exchange: sendCommand returns true, which send
        // expects, and the refusal shows only in result 1 with no values.
        const OndIPCCommand cmd = send(client, command, {QStringLiteral("egal")});
        EXPECT_EQ(cmd.result, 1) << command;
        EXPECT_TRUE(cmd.values.isEmpty()) << command;
    }
}

TEST_F(OndIPCPeer, BackToBackRequestsAreAnsweredInOrder)
{
    PeerProcess peer(m_configDir, m_program, m_version);
    ASSERT_TRUE(peer.waitListening());

    // A raw socket is used because sendCommand waits for its answer, so a client could not have
    // three requests under way.
    QLocalSocket socket;
    socket.connectToServer(OndIPCClient::serverName(m_program, m_version));
    ASSERT_TRUE(socket.waitForConnected(20000));
    // Three requests in one write: the server sees them all at once.
    socket.write(OndIPCFrame::encode(50, {QStringLiteral("erste")}) + OndIPCFrame::encode(1234, {})
                 + OndIPCFrame::encode(50, {QStringLiteral("zweite"), 2}));
    ASSERT_TRUE(socket.waitForBytesWritten(20000));

    qint32 code = -1;
    QVariantList values;
    ASSERT_TRUE(readFrame(socket, code, values));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(values, QVariantList {QStringLiteral("erste")});
    ASSERT_TRUE(readFrame(socket, code, values));
    // The unknown command in the middle gets a frame of its own. Were it skipped, the second read
    // would return the echo of the third request.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(values.isEmpty());
    ASSERT_TRUE(readFrame(socket, code, values));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(values, (QVariantList {QStringLiteral("zweite"), 2}));
}

TEST_F(OndIPCPeer, NotationProgramGetsTheCommandOfItsProtocol)
{
    // expectedRecord is the peer's account of an open command: the command number, then each
    // argument as type:value, separated by bars.
    struct Case {
        int protocol;
        QString expectedOutText;
        QString expectedRecord;
    };
    const QString path = QStringLiteral("/tmp/Partitur 1.ozd");
    // The border lies between 17 and 18. Up to 17 the client sends command 16 with path and title;
    // from 18 on it sends command 17, which adds the two flags, here true and false. Protocol 0
    // still counts as usable and takes the older form.
    const Case cases[] = {
        {17, QStringLiteral("Mein Titel"), QStringLiteral("16|QString:/tmp/Partitur 1.ozd|QString:Mein Titel")},
        {0, QStringLiteral("Mein Titel"), QStringLiteral("16|QString:/tmp/Partitur 1.ozd|QString:Mein Titel")},
        {18, QStringLiteral("Partitur: Mein Titel"),
         QStringLiteral("17|QString:/tmp/Partitur 1.ozd|QString:Mein Titel|bool:true|bool:false")},
        {25, QStringLiteral("Partitur: Mein Titel"),
         QStringLiteral("17|QString:/tmp/Partitur 1.ozd|QString:Mein Titel|bool:true|bool:false")},
    };
    for (const Case& c : cases) {
        // A new version gives a new server name, so no case can reach the peer of the case before.
        m_version = uniqueVersion();
        PeerProcess peer(m_configDir, m_program, m_version, {QStringLiteral("--protocol=%1").arg(c.protocol)});
        ASSERT_TRUE(peer.waitListening());
        OndIPCZovadavClient client(m_program, m_version);
        ASSERT_TRUE(client.tryConnect()) << client.lastError().toStdString();

        // The preset text makes sure that openScore really writes the out text.
        QString outText = QStringLiteral("vorher");
        EXPECT_EQ(client.openScore(path, true, false, QStringLiteral("Mein Titel"), &outText), 0) << c.protocol;
        EXPECT_EQ(outText, c.expectedOutText) << c.protocol;
        // Without an out text the call works the same.
        EXPECT_EQ(client.openScore(path, true, false, QStringLiteral("Mein Titel"), nullptr), 0) << c.protocol;

        // Command 90 lists the open commands received so far. openScore ran twice with the same
        // arguments, with and without an out text, so the same record is expected twice.
        const OndIPCCommand report = send(client, 90);
        EXPECT_EQ(report.values, (QVariantList {c.expectedRecord, c.expectedRecord})) << c.protocol;
        // Command 99 is answered before the peer ends, since send expects success; the exit code
        // is checked afterwards.
        send(client, 99);
        EXPECT_EQ(peer.finish(), 0);
    }
}

TEST_F(OndIPCPeer, NotationProgramWithoutUsableProtocolVersion)
{
    // Connecting works with protocol -1 as well; it is openScore that gives up. Together with the
    // 0 case of the previous test this fixes the lower limit of usable versions.
    PeerProcess peer(m_configDir, m_program, m_version, {QStringLiteral("--protocol=-1")});
    ASSERT_TRUE(peer.waitListening());
    OndIPCZovadavClient client(m_program, m_version);
    ASSERT_TRUE(client.tryConnect());
    QString outText = QStringLiteral("unberührt");
    EXPECT_EQ(client.openScore(QStringLiteral("/tmp/a.ozd"), true, true, QStringLiteral("T"), &outText), -1);
    EXPECT_EQ(outText, QStringLiteral("unberührt"));
    EXPECT_TRUE(send(client, 90).values.isEmpty()); // no open command was sent

    // Not connected: -1 from both calls, with the connection text.
    OndIPCZovadavClient offline(m_program, uniqueVersion());
    EXPECT_EQ(offline.openScore(QStringLiteral("/tmp/a.ozd"), true, true, QStringLiteral("T"), &outText), -1);
    EXPECT_EQ(offline.raiseWindow(), -1);
    // Only the end of the text is compared, so words placed before it do not matter.
    EXPECT_TRUE(offline.lastError().endsWith(QStringLiteral("Keine Verbindung."))) << offline.lastError().toStdString();
}

TEST_F(OndIPCPeer, RaiseWindowFollowsTheAnswer)
{
    struct Case {
        QString answer;
        int expected;
    };
    // A window answer gives 0, a result other than 0 is passed through (3 stays 3), and an answer
    // without the expected content becomes -1 with an error text.
    const Case cases[] = {{QStringLiteral("handle"), 0}, {QStringLiteral("3"), 3}, {QStringLiteral("empty"), -1}};
    for (const Case& c : cases) {
        m_version = uniqueVersion();
        PeerProcess peer(m_configDir, m_program, m_version, {QStringLiteral("--window-answer=") + c.answer});
        ASSERT_TRUE(peer.waitListening());
        OndIPCZovadavClient client(m_program, m_version);
        ASSERT_TRUE(client.tryConnect());
        EXPECT_EQ(client.raiseWindow(), c.expected) << c.answer.toStdString();
        if (c.expected == -1) {
            EXPECT_TRUE(client.lastError().endsWith(QStringLiteral("Ungültige Antwort.")));
        }
    }
}

TEST_F(OndIPCPeer, RegistrationLetsAClientFindAndStartTheServer)
{
    const QString versionA = uniqueVersion();
    const QString versionB = uniqueVersion();
    for (const QString& v : {versionA, versionB}) {
        // Each peer registers and exits before the next one starts. This fixes the order that the
        // checks below rely on: A before B in the list, and B as the current version because it
        // came last.
        PeerProcess reg(m_configDir, m_program, v, {QStringLiteral("--register-only")});
        ASSERT_EQ(reg.finish(), 0);
    }
    {
        // registrySettings hands over a new object that the caller must delete.
        QScopedPointer<QSettings> store(OndIPCClient::registrySettings(m_program, QString()));
        EXPECT_EQ(store->value(QStringLiteral("IPCServers")).toString(), versionA + QLatin1Char(',') + versionB);
        EXPECT_EQ(store->value(QStringLiteral("CurrentVersion")).toString(), versionB);
        QScopedPointer<QSettings> storeA(OndIPCClient::registrySettings(m_program, versionA));
        EXPECT_EQ(storeA->value(QStringLiteral("ExePath")).toString(), QDir::toNativeSeparators(ondIPCTest::peerPath()));
    }
    const QList<OndIPCClient::ServerEntry> expected {{versionA, ondIPCTest::peerPath()},
                                                    {versionB, ondIPCTest::peerPath()}};
    EXPECT_EQ(OndIPCClient::listServers(m_program, false), expected);
    OndIPCClient::ServerEntry found;
    ASSERT_TRUE(OndIPCClient::findServer(m_program, found, false));
    // Of the two entries findServer picks the current version, B, and not the first in the list.
    EXPECT_EQ(found, expected.at(1));

    // Version A does not run: the client starts its registered executable,
    // detached and without arguments (the peer then reads its options from
    // the environment it inherits).
    m_version = versionA;
    const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // An unset variable and an empty one both read as an empty array, so this flag decides between
    // restoring and unsetting.
    const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // The settings path set in SetUp applies to this process alone. The started program learns of
    // the private store only through its environment.
    qputenv("XDG_CONFIG_HOME", m_configDir.toLocal8Bit());
    // No PeerProcess watches over the detached program, so the time limit ends it even if the test
    // stops before command 99.
    qputenv("ONDIVO_IPC_PEER_ARGS",
            QStringLiteral("--program=%1;--version=%2;--quit-after-ms=30000").arg(m_program, versionA).toLocal8Bit());

    OndIPCClient client(m_program, versionA);
    EXPECT_FALSE(client.tryConnect());
    const bool started = client.waitForServer(20);

    // The environment is put back before the fatal check below, so a failed start cannot leave it
    // changed for later tests.
    qunsetenv("ONDIVO_IPC_PEER_ARGS");
    if (hadConfigHome)
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");

    ASSERT_TRUE(started) << client.lastError().toStdString();
    // Command 51 returns the process id of the server. It must differ from our own, which shows
    // that another process answered; a missing value would read as 0 and fail the first check.
    const OndIPCCommand pid = send(client, 51);
    EXPECT_GT(pid.values.value(0).toLongLong(), 0);
    EXPECT_NE(pid.values.value(0).toLongLong(), qint64(QCoreApplication::applicationPid()));
    // The started program registered again: it is now the current version.
    EXPECT_EQ(OndIPCClient::currentVersion(m_program), versionA);
    send(client, 99);
}

TEST_F(OndIPCPeer, BadFramesCloseOnlyTheirConnection)
{
    // The case with half a frame depends on this limit: its bytes are not wrong, only incomplete,
    // so the server closes that connection when the time is up.
    PeerProcess peer(m_configDir, m_program, m_version, {QStringLiteral("--frame-timeout-ms=400")});
    ASSERT_TRUE(peer.waitListening());
    OndIPCClient client(m_program, m_version);
    ASSERT_TRUE(client.tryConnect());
    // Uses the one client connected before all the bad ones. Its connection has to last through
    // every case, as nothing here reconnects.
    auto serverStillAnswers = [&](const QString& text) {
        OndIPCCommand cmd;
        cmd.command = 50;
        cmd.args = {text};
        return client.sendCommand(cmd) && cmd.result == 0 && cmd.values == cmd.args;
    };

    auto header = [](qint32 length) {
        QByteArray bytes(OndIPCFrame::headerSize, Qt::Uninitialized);
        qToLittleEndian<qint32>(length, bytes.data());
        return bytes;
    };
    auto frameOf = [&](const QByteArray& payload) { return header(qint32(payload.size())) + payload; };
    // The count is passed separately from the values so that the two can contradict each other.
    // Code and count are written big-endian, the QDataStream default, while the length in the
    // header is little-endian.
    auto payloadOf = [](qint32 code, quint32 count, const QVariantList& values) {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_6);
        stream << code << count;
        for (const QVariant& v : values)
            stream << v;
        return payload;
    };
    QVariantMap map;
    map.insert(QStringLiteral("k"), 1);
    const QByteArray valid = OndIPCFrame::encode(50, {QStringLiteral("ganz")});

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first two cases must fail on the length alone; the second sends no payload at all. The
    // next five have a correct length but a payload that cannot be decoded. The last two start out
    // valid, so the fault shows only after a good frame or through missing bytes.
    const Case cases[] = {
        {"negative length", header(-1) + QByteArray(16, 'x')},
        {"length over 16 MiB", header(OndIPCFrame::maxPayloadSize + 1)},
        {"payload without a count", frameOf(QByteArray("\x00\x00", 2))},
        {"a string list value", frameOf(payloadOf(50, 1, {QStringList {QStringLiteral("a")}}))},
        {"a map value", frameOf(payloadOf(50, 1, {map}))},
        {"more values counted than sent", frameOf(payloadOf(50, 3, {1}))},
        {"a huge count", frameOf(payloadOf(50, 0xffffffffu, {1}))},
        {"valid frame then garbage", valid + header(8) + QByteArray(8, '\xff')},
        {"half a frame", valid.left(valid.size() / 2)},
    };
    for (const Case& c : cases) {
        QLocalSocket bad;
        bad.connectToServer(OndIPCClient::serverName(m_program, m_version));
        ASSERT_TRUE(bad.waitForConnected(20000)) << c.what;
        bad.write(c.bytes);
        ASSERT_TRUE(bad.waitForBytesWritten(20000)) << c.what;
        // Served while the bad connection is still open or half read.
        EXPECT_TRUE(serverStillAnswers(QString::fromLatin1(c.what))) << c.what;
        QElapsedTimer timer;
        timer.start();
        // Data may arrive first, such as the answer to the valid frame in front of the garbage, so
        // the loop goes on until the connection is closed or 20 seconds are over.
        while (bad.state() == QLocalSocket::ConnectedState && timer.elapsed() < 20000)
            bad.waitForReadyRead(100);
        EXPECT_EQ(bad.state(), QLocalSocket::UnconnectedState) << c.what;
        EXPECT_TRUE(serverStillAnswers(QString::fromLatin1(c.what))) << c.what;
    }

    // A peer that leaves after half a frame: nothing happens to the others.
    {
        QLocalSocket gone;
        gone.connectToServer(OndIPCClient::serverName(m_program, m_version));
        ASSERT_TRUE(gone.waitForConnected(20000));
        gone.write(valid.left(valid.size() - 1));
        // abort discards unsent bytes, so without this wait the server might never see the partial
        // frame.
        gone.waitForBytesWritten(20000);
        gone.abort();
    }
    EXPECT_TRUE(serverStillAnswers(QStringLiteral("danach")));
}

TEST_F(OndIPCPeer, ClientGivesUpWhenThePeerLeavesMidAnswer)
{
    // 98: the peer ends without an answer; 97: it ends after half an answer.
    for (int command : {98, 97}) {
        m_version = uniqueVersion();
        PeerProcess peer(m_configDir, m_program, m_version);
        ASSERT_TRUE(peer.waitListening());
        OndIPCClient client(m_program, m_version);
        ASSERT_TRUE(client.tryConnect());
        OndIPCCommand cmd;
        cmd.command = command;
        // A marker value: a failed sendCommand must leave the result as it was.
        cmd.result = 5;
        {
            // The reply timeout runs on the program's clock, which stands
            // still here: the wait can only end because the peer left. Should
            // the client wait on regardless, the clock is moved past the
            // timeout after a while, so that the test fails instead of hanging.
            testsupport::HandClock clock;
            // Both flags are shared between the guard thread and the test thread, hence atomic.
            std::atomic<bool> returned{false};
            std::atomic<bool> movedPastTimeout{false};
            std::thread guard([&] {
                // 2000 steps of 10 ms give about 20 seconds of real time. The short steps let the
                // guard end soon after sendCommand returns.
                for (int i = 0; i < 2000 && !returned; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!returned) {
                    movedPastTimeout = true;
                    clock.advanceMs(OndIPCClient::replyTimeoutMs + 1000);
                }
            });
            // This must not be a fatal check: leaving the block before join would destroy a
            // running std::thread and terminate the program. The join also keeps clock alive for
            // as long as the guard may use it.
            EXPECT_FALSE(client.sendCommand(cmd)) << command;
            returned = true;
            guard.join();
            EXPECT_FALSE(movedPastTimeout) << command << ": the client waited for the reply timeout";
        }
        EXPECT_EQ(cmd.result, 5) << command;
        EXPECT_FALSE(client.isConnected()) << command;
        EXPECT_TRUE(client.lastError().endsWith(QStringLiteral("Verbindung getrennt."))) << client.lastError().toStdString();
        // The next command fails at once: there is no connection any more.
        EXPECT_FALSE(client.sendCommand(cmd));
        EXPECT_TRUE(client.lastError().endsWith(QStringLiteral("Keine Verbindung.")));
        // Done in the loop because the next round replaces m_version, and TearDown knows only the
        // last name.
        QLocalServer::removeServer(OndIPCClient::serverName(m_program, m_version));
    }
}
