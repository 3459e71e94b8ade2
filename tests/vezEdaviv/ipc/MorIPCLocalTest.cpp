// Inter-program messages within one process: the frame coding, the
// registration entries and the client's answers when nobody listens.
#include "MorIPCTestSupport.h"

#include "ipc/MorIPCClient.h"
#include "ipc/MorIPCFrame.h"
#include "ipc/MorIPCServer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>

using namespace VezEdaviv;

// Pins the frame byte for byte, since both ends must agree on it: four bytes of little-endian
// payload length, not counting themselves, then the payload as QDataStream writes it.
TEST(MorIPCFrame, LayoutIsLengthThenQtStreamOfCodeAndList)
{
    const QVariantList values {7, QStringLiteral("ä"), true};
    const QByteArray frame = MorIPCFrame::encode(-3, values);

    // Built without MorIPCFrame, so the check doesn't lean on the code it tests. The stream
    // version is fixed because the coding can differ between versions.
    QByteArray expectedPayload;
    {
        QDataStream stream(&expectedPayload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_6);
        stream << qint32(-3) << values;
    }
    ASSERT_EQ(frame.size(), 4 + expectedPayload.size());
    EXPECT_EQ(qFromLittleEndian<qint32>(frame.constData()), expectedPayload.size());
    EXPECT_EQ(frame.mid(4), expectedPayload);
    // Big-endian stream: the code's sign byte comes first.
    EXPECT_EQ(quint8(frame.at(4)), 0xffu);

    qint32 code = 0;
    QVariantList decoded;
    // decode() takes the payload alone; mid(4) drops the length in front of it.
    EXPECT_EQ(MorIPCFrame::decode(frame.mid(4), code, decoded), MorIPCFrame::Decoded::Ok);
    EXPECT_EQ(code, -3);
    EXPECT_EQ(decoded, values);
}

// Feeds decode() hand-made payloads, good and broken. BadHead is the answer when the code or the
// count is missing, BadValue when a value is missing, cut off or of a type that is not accepted.
TEST(MorIPCFrame, DecodeAcceptsOnlyPlainValues)
{
    // Writes the count apart from the values, so that the two can disagree. With a matching count
    // the bytes are those of streaming the QVariantList itself.
    auto payloadOf = [](quint32 count, const QVariantList& values) {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_6);
        stream << qint32(12) << count;
        for (const QVariant& v : values)
            stream << v;
        return payload;
    };
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);

    struct Case {
        const char* what;
        QByteArray payload;
        MorIPCFrame::Decoded expected;
        int count;
    };
    // In "string list" the 1 in front is fine, yet the expected size is 0: no partial list is
    // handed out. In "string cut short" 20 bytes are kept: code 4, count 4, type 4, null flag 1
    // and string length 4 make 17, which leaves 3 of the 12 bytes of characters.
    const Case cases[] = {
        {"empty list", payloadOf(0, {}), MorIPCFrame::Decoded::Ok, 0},
        {"plain values", payloadOf(4, {1, 2.5f, QChar(0x263a), QByteArray("b")}), MorIPCFrame::Decoded::Ok, 4},
        {"no count", QByteArray("\x00\x00\x00\x0c", 4), MorIPCFrame::Decoded::BadHead, 0},
        {"nothing", QByteArray(), MorIPCFrame::Decoded::BadHead, 0},
        {"string list", payloadOf(2, {1, QStringList {QStringLiteral("x")}}), MorIPCFrame::Decoded::BadValue, 0},
        {"nested list", payloadOf(1, {QVariant(QVariantList {1})}), MorIPCFrame::Decoded::BadValue, 0},
        {"image", payloadOf(1, {image}), MorIPCFrame::Decoded::BadValue, 0},
        {"count beyond the values", payloadOf(2, {1}), MorIPCFrame::Decoded::BadValue, 0},
        {"string cut short", payloadOf(1, {QStringLiteral("abcdef")}).left(20), MorIPCFrame::Decoded::BadValue, 0},
    };
    for (const Case& c : cases) {
        qint32 code = 0;
        // Starts with one entry, so a size of 0 afterwards shows that decode() empties the list,
        // even when it fails at the head.
        QVariantList values {QStringLiteral("alt")};
        EXPECT_EQ(MorIPCFrame::decode(c.payload, code, values), c.expected) << c.what;
        EXPECT_EQ(values.size(), c.count) << c.what;
        // With a bad value the head was still whole, so the code must come out as 12. After
        // BadHead the code is left unchecked.
        if (c.expected != MorIPCFrame::Decoded::BadHead) {
            EXPECT_EQ(code, 12) << c.what;
        }
    }
}

// 16 MiB, or 16777216 bytes, is the last length accepted. A negative one has to be refused as
// well, since the length field is a signed 32-bit number.
TEST(MorIPCFrame, LengthLimits)
{
    EXPECT_TRUE(MorIPCFrame::isValidLength(0));
    EXPECT_TRUE(MorIPCFrame::isValidLength(16 * 1024 * 1024));
    EXPECT_FALSE(MorIPCFrame::isValidLength(16 * 1024 * 1024 + 1));
    EXPECT_FALSE(MorIPCFrame::isValidLength(-1));
}

namespace {

// Adds helpers that fill the settings through which clients find servers. The folder, program name
// and version they work with come from the base fixture.
class MorIPCRegistry : public morIPCTest::RegistryFixture
{
protected:
    // An executable file of the test folder (a copy of the peer program).
    QString makeExecutable(const QString& name)
    {
        // QFile::copy() does not overwrite, so a test can use a name only once. It keeps the
        // permissions, which leaves the copy executable.
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(morIPCTest::peerPath(), path));
        return path;
    }
    // Puts the version list and the current version into the program's store and an ExePath into
    // the store of each version given. Nothing is removed, so an ExePath from an earlier call in
    // the same test stays.
    void writeRegistry(const QString& servers, const QString& current, const QList<QPair<QString, QString>>& exePaths)
    {
        // The caller owns the settings object. Deleting it writes the values out, so that a store
        // opened later reads them.
        QScopedPointer<QSettings> store(MorIPCClient::registrySettings(m_program, QString()));
        store->setValue(QStringLiteral("IPCServers"), servers);
        store->setValue(QStringLiteral("CurrentVersion"), current);
        for (const auto& entry : exePaths) {
            QScopedPointer<QSettings> versionStore(MorIPCClient::registrySettings(m_program, entry.first));
            versionStore->setValue(QStringLiteral("ExePath"), entry.second);
        }
    }
};

} // namespace

TEST_F(MorIPCRegistry, NamesOfServerAndStores)
{
    EXPECT_EQ(MorIPCClient::serverName(QStringLiteral("zovadav"), QStringLiteral("5")),
              QStringLiteral("zovadav-software.zovadav.5"));
    // An empty version selects the store of the program itself, which holds the list and the
    // current version; a version selects the store with its ExePath.
    QScopedPointer<QSettings> program(MorIPCClient::registrySettings(QStringLiteral("zovadav"), QString()));
    QScopedPointer<QSettings> version(MorIPCClient::registrySettings(QStringLiteral("zovadav"), QStringLiteral("5")));
    EXPECT_EQ(program->organizationName(), QStringLiteral("zovadav-software"));
    EXPECT_EQ(program->applicationName(), QStringLiteral("zovadav"));
    EXPECT_EQ(version->applicationName(), QStringLiteral("zovadav\\5"));
    EXPECT_TRUE(program->fileName().startsWith(m_configDir));
    EXPECT_NE(program->fileName(), version->fileName());
}

TEST_F(MorIPCRegistry, ListAndFindSkipEmptyPartsAndMissingFiles)
{
    const QString exe5 = makeExecutable(QStringLiteral("prog5"));
    const QString exe6 = makeExecutable(QStringLiteral("prog6"));
    // Stored with backslashes, as a Windows installation writes them.
    QString exe6Backslashed = exe6;
    exe6Backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    writeRegistry(QStringLiteral(",5,,6"), QStringLiteral("6"), {{QStringLiteral("5"), exe5}, {QStringLiteral("6"), exe6Backslashed}});

    // The empty parts of ",5,,6" vanish, the order stays, and the path of 6 comes back with
    // slashes. Version 6 is both listed and current, yet appears once with either flag.
    const QList<MorIPCClient::ServerEntry> both {{QStringLiteral("5"), exe5}, {QStringLiteral("6"), exe6}};
    EXPECT_EQ(MorIPCClient::listServers(m_program, false), both);
    EXPECT_EQ(MorIPCClient::listServers(m_program, true), both);
    MorIPCClient::ServerEntry found;
    // The current version, 6, wins over the first one listed.
    ASSERT_TRUE(MorIPCClient::findServer(m_program, found, false));
    EXPECT_EQ(found, both.at(1));

    // The current version's executable is gone: the first remaining entry.
    ASSERT_TRUE(QFile::remove(exe6));
    EXPECT_EQ(MorIPCClient::listServers(m_program, false), both.mid(0, 1));
    ASSERT_TRUE(MorIPCClient::findServer(m_program, found, false));
    EXPECT_EQ(found, both.at(0));

    // A current version outside the list counts only with includeCurrent.
    const QString exe7 = makeExecutable(QStringLiteral("prog7"));
    // Only 7 gets a path here; 5 still has the one from the first call and is therefore found.
    writeRegistry(QStringLiteral("5"), QStringLiteral("7"), {{QStringLiteral("7"), exe7}});
    EXPECT_EQ(MorIPCClient::listServers(m_program, false), both.mid(0, 1));
    // The current version comes after the listed ones.
    const QList<MorIPCClient::ServerEntry> withCurrent {both.at(0), {QStringLiteral("7"), exe7}};
    EXPECT_EQ(MorIPCClient::listServers(m_program, true), withCurrent);
    ASSERT_TRUE(MorIPCClient::findServer(m_program, found, true));
    EXPECT_EQ(found, withCurrent.at(1));
    // Without includeCurrent 7 is no candidate, and the search falls back to 5.
    ASSERT_TRUE(MorIPCClient::findServer(m_program, found, false));
    EXPECT_EQ(found, both.at(0));

    // No current version: nothing is found, whatever is listed.
    writeRegistry(QStringLiteral("5"), QString(), {});
    EXPECT_FALSE(MorIPCClient::findServer(m_program, found, true));
    EXPECT_EQ(MorIPCClient::currentVersion(m_program), QString());
}

// Constructing a server is enough to register it; listen() is not called here. The second 5 adds
// nothing to the list, 6 is appended, and CurrentVersion follows the latest construction: 5, 5, 6
// and, after the block, 5 again.
TEST_F(MorIPCRegistry, ServerRegistersWhenConstructed)
{
    {
        MorIPCServer first(m_program, QStringLiteral("5"));
        MorIPCServer again(m_program, QStringLiteral("5"));
        MorIPCServer second(m_program, QStringLiteral("6"));
        EXPECT_FALSE(second.isListening());
    }
    // Made when the other servers are gone. That 6 is still listed below shows that destroying a
    // server does not take its entry out.
    MorIPCServer newest(m_program, QStringLiteral("5"));
    QScopedPointer<QSettings> store(MorIPCClient::registrySettings(m_program, QString()));
    EXPECT_EQ(store->value(QStringLiteral("IPCServers")).toString(), QStringLiteral("5,6"));
    EXPECT_EQ(store->value(QStringLiteral("CurrentVersion")).toString(), QStringLiteral("5"));
    QScopedPointer<QSettings> store6(MorIPCClient::registrySettings(m_program, QStringLiteral("6")));
    EXPECT_EQ(store6->value(QStringLiteral("ExePath")).toString(),
              QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

// Goes through the failures in the order a client can meet them: no connection, no registration, a
// file that can't be started, a program that doesn't listen. The registry entries build up from
// step to step, so the order matters.
TEST_F(MorIPCRegistry, ClientGivesUpWhenNobodyListens)
{
    MorIPCClient client(m_program, m_version);
    const QString who = m_program + QLatin1Char(' ') + m_version;
    EXPECT_FALSE(client.tryConnect());
    // Only the beginning is compared; the text after the colon is left open.
    EXPECT_TRUE(client.lastError().startsWith(QStringLiteral("Fehler beim Verbinden mit IPC-Server '") + who + QStringLiteral("': ")))
        << client.lastError().toStdString();
    EXPECT_FALSE(client.isConnected());

    // sendCommand() does not connect by itself but fails when there is no connection.
    MorIPCCommand cmd;
    cmd.command = 0;
    EXPECT_FALSE(client.sendCommand(cmd));
    EXPECT_EQ(client.lastError(),
              QStringLiteral("Fehler beim Senden eines Kommandos an IPC-Server '") + who + QStringLiteral("': Keine Verbindung."));

    // Not registered: nothing to start.
    QElapsedTimer timer;
    timer.start();
    // Five seconds are allowed, but the client must come back well before that, because waiting
    // can't help here.
    EXPECT_FALSE(client.waitForServer(5));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(client.lastError(),
              QStringLiteral("Fehler beim Starten des IPC-Servers '") + who + QStringLiteral(": Kann exe-Pfad nicht ermitteln."));

    // Registered with a file that is not executable: it is not started.
    const QString plainFile = m_dir.path() + QStringLiteral("/not-a-program");
    {
        // QFile creates the file without execute permission, so the script line alone does not
        // make it startable.
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    writeRegistry(m_version, m_version, {{m_version, plainFile}});
    EXPECT_FALSE(client.waitForServer(5));
    EXPECT_EQ(client.lastError(), QStringLiteral("Fehler beim Starten von '") + who + QStringLiteral("'."));

    // Started, but it never listens: with 0 seconds one try after the start.
    writeRegistry(m_version, m_version, {{m_version, QStringLiteral("/bin/true")}});
    // /bin/true starts and ends at once, so the start itself succeeds and the error is the
    // time-out.
    timer.restart();
    EXPECT_FALSE(client.waitForServer(0));
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_EQ(client.lastError(),
              QStringLiteral("Fehler beim Warten auf IPC-Server '") + who + QStringLiteral("': Time-Out."));
}

// Covers the way to wait without blocking: each timeout calls on_timerTestReady(), si_ready
// carries the result, and the timer is stopped on success and on failure.
TEST_F(MorIPCRegistry, ReadinessTimerReportsTheOutcome)
{
    QTimer timer;
    timer.setInterval(10);
    MorIPCClient client(m_program, m_version);
    QObject::connect(&timer, &QTimer::timeout, &client, &MorIPCClient::on_timerTestReady);
    QSignalSpy ready(&client, &MorIPCClient::si_ready);

    // Without an active timer a tick does nothing.
    client.on_timerTestReady();
    EXPECT_EQ(ready.count(), 0);

    // Hands over the timer and the limit; starting the timer is left to the caller.
    client.setReadinessTimer(&timer, 3);
    timer.start();
    // wait() runs the event loop, without which the timer would not tick. It returns at the
    // signal, so 3000 ms is just the upper limit.
    ASSERT_TRUE(ready.wait(3000));
    EXPECT_FALSE(ready.at(0).at(0).toBool());
    EXPECT_FALSE(timer.isActive());

    // A server in this process accepts the connection.
    MorIPCServer server(m_program, m_version);
    ASSERT_TRUE(server.listen()) << server.lastError().toStdString();
    // Set again for the second round, as the first one used up its limit.
    client.setReadinessTimer(&timer, 3);
    timer.start();
    ASSERT_TRUE(ready.wait(3000));
    // The spy still holds the first signal, so the second result is at index 1.
    EXPECT_TRUE(ready.at(1).at(0).toBool());
    EXPECT_TRUE(client.isConnected());
    EXPECT_FALSE(timer.isActive());
}

// The 300 characters go into the socket name, while a Unix socket address has room for roughly 100
// bytes of path. listen() has to report that through its result and lastError().
TEST_F(MorIPCRegistry, ListenReportsAFailure)
{
    // A name the platform cannot use for a socket (too long for its address).
    MorIPCServer server(m_program, QString(300, QLatin1Char('x')));
    EXPECT_FALSE(server.listen());
    EXPECT_TRUE(server.lastError().startsWith(QStringLiteral("Fehler beim Starten des IPC-Servers von '")))
        << server.lastError().toStdString();
    EXPECT_FALSE(server.isListening());
}
