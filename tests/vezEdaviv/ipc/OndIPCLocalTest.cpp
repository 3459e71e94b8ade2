// Inter-program messages within one process: the frame coding, the
// registration entries and the client's answers when nobody listens.
#include "OndIPCTestSupport.h"

#include "ipc/OndIPCClient.h"
#include "ipc/OndIPCFrame.h"
#include "ipc/OndIPCServer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>

using namespace VezEdaviv;

// Fixes the layout on the wire: a 32-bit little-endian length that counts the payload but not
// itself, then the payload. The two parts differ in byte order, so neither can be read with the
// other's rules.
TEST(OndIPCFrame, LayoutIsLengthThenQtStreamOfCodeAndList)
{
    const QVariantList values {7, QStringLiteral("ä"), true};
    const QByteArray frame = OndIPCFrame::encode(-3, values);

    // A separate stream builds the expected bytes, with the version set explicitly because the
    // default follows the Qt in use.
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
    // The length is cut off first, since decode() expects the payload to begin with the code.
    EXPECT_EQ(OndIPCFrame::decode(frame.mid(4), code, decoded), OndIPCFrame::Decoded::Ok);
    EXPECT_EQ(code, -3);
    EXPECT_EQ(decoded, values);
}

// Runs decode() over a table of payloads and checks the result, the list and the code. Plain
// values such as numbers, characters and byte arrays pass; lists, string lists and images are
// refused although QVariant can stream them.
TEST(OndIPCFrame, DecodeAcceptsOnlyPlainValues)
{
    // Takes the count as an argument of its own, so a case can announce more values than it
    // writes, such as 2 with a single value following.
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
        OndIPCFrame::Decoded expected;
        int count;
    };
    // "no count" holds just the four bytes of code 12, so the head is incomplete. In "string cut
    // short" the string's own data begin after 17 bytes (code 4, count 4, type 4, null flag 1,
    // length 4); keeping 20 leaves 3 of the 12 bytes that six UTF-16 characters take.
    const Case cases[] = {
        {"empty list", payloadOf(0, {}), OndIPCFrame::Decoded::Ok, 0},
        {"plain values", payloadOf(4, {1, 2.5f, QChar(0x263a), QByteArray("b")}), OndIPCFrame::Decoded::Ok, 4},
        {"no count", QByteArray("\x00\x00\x00\x0c", 4), OndIPCFrame::Decoded::BadHead, 0},
        {"nothing", QByteArray(), OndIPCFrame::Decoded::BadHead, 0},
        {"string list", payloadOf(2, {1, QStringList {QStringLiteral("x")}}), OndIPCFrame::Decoded::BadValue, 0},
        {"nested list", payloadOf(1, {QVariant(QVariantList {1})}), OndIPCFrame::Decoded::BadValue, 0},
        {"image", payloadOf(1, {image}), OndIPCFrame::Decoded::BadValue, 0},
        {"count beyond the values", payloadOf(2, {1}), OndIPCFrame::Decoded::BadValue, 0},
        {"string cut short", payloadOf(1, {QStringLiteral("abcdef")}).left(20), OndIPCFrame::Decoded::BadValue, 0},
    };
    for (const Case& c : cases) {
        qint32 code = 0;
        // The old entry must be gone after decode() whatever the result: on success the list is
        // replaced, on failure it is left empty.
        QVariantList values {QStringLiteral("alt")};
        EXPECT_EQ(OndIPCFrame::decode(c.payload, code, values), c.expected) << c.what;
        EXPECT_EQ(values.size(), c.count) << c.what;
        // The code is read before the values, so a BadValue result still has to deliver 12; for
        // BadHead nothing is asked of it.
        if (c.expected != OndIPCFrame::Decoded::BadHead) {
            EXPECT_EQ(code, 12) << c.what;
        }
    }
}

// Tests both sides of the upper limit: 16777216 bytes pass, 16777217 do not. Zero counts as a
// valid length, although decode() answers an empty payload with BadHead.
TEST(OndIPCFrame, LengthLimits)
{
    EXPECT_TRUE(OndIPCFrame::isValidLength(0));
    EXPECT_TRUE(OndIPCFrame::isValidLength(16 * 1024 * 1024));
    EXPECT_FALSE(OndIPCFrame::isValidLength(16 * 1024 * 1024 + 1));
    EXPECT_FALSE(OndIPCFrame::isValidLength(-1));
}

namespace {

// Lets a test set up registrations by hand, without constructing a server, and so also ones that
// point to a missing or unusable file.
class OndIPCRegistry : public ondIPCTest::RegistryFixture
{
protected:
    // An executable file of the test folder (a copy of the peer program).
    QString makeExecutable(const QString& name)
    {
        // The copy keeps the permissions of the original and fails if the target exists, so each
        // name must be new within a test. EXPECT is used because ASSERT can't stand in a function
        // that returns a value.
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(ondIPCTest::peerPath(), path));
        return path;
    }
    // Overwrites the list and the current version but leaves the stores of versions not named in
    // exePaths alone. A test can thus change the list and rely on paths it wrote before.
    void writeRegistry(const QString& servers, const QString& current, const QList<QPair<QString, QString>>& exePaths)
    {
        // registrySettings() returns an object the caller must delete; its destruction also saves
        // the values for the next reader.
        QScopedPointer<QSettings> store(OndIPCClient::registrySettings(m_program, QString()));
        store->setValue(QStringLiteral("IPCServers"), servers);
        store->setValue(QStringLiteral("CurrentVersion"), current);
        for (const auto& entry : exePaths) {
            QScopedPointer<QSettings> versionStore(OndIPCClient::registrySettings(m_program, entry.first));
            versionStore->setValue(QStringLiteral("ExePath"), entry.second);
        }
    }
};

} // namespace

TEST_F(OndIPCRegistry, NamesOfServerAndStores)
{
    EXPECT_EQ(OndIPCClient::serverName(QStringLiteral("zovadav"), QStringLiteral("5")),
              QStringLiteral("zovadav-software.zovadav.5"));
    // With an empty version the store is the program's own, otherwise that of the one version;
    // they must not share a file.
    QScopedPointer<QSettings> program(OndIPCClient::registrySettings(QStringLiteral("zovadav"), QString()));
    QScopedPointer<QSettings> version(OndIPCClient::registrySettings(QStringLiteral("zovadav"), QStringLiteral("5")));
    EXPECT_EQ(program->organizationName(), QStringLiteral("zovadav-software"));
    EXPECT_EQ(program->applicationName(), QStringLiteral("zovadav"));
    // The backslash between program and version separates folders here: no
    // file name holds it.
    EXPECT_EQ(version->applicationName(), QStringLiteral("zovadav/5"));
    EXPECT_TRUE(version->fileName().endsWith(QStringLiteral("/zovadav-software/zovadav/5.conf")))
        << version->fileName().toStdString();
    // Keeps the tests inside their own folder, away from the settings of the user running them.
    EXPECT_TRUE(program->fileName().startsWith(m_configDir));
    EXPECT_NE(program->fileName(), version->fileName());
}

TEST_F(OndIPCRegistry, ListAndFindSkipEmptyPartsAndMissingFiles)
{
    const QString exe5 = makeExecutable(QStringLiteral("prog5"));
    const QString exe6 = makeExecutable(QStringLiteral("prog6"));
    // Stored with backslashes, as a Windows installation writes them.
    QString exe6Backslashed = exe6;
    exe6Backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    writeRegistry(QStringLiteral(",5,,6"), QStringLiteral("6"), {{QStringLiteral("5"), exe5}, {QStringLiteral("6"), exe6Backslashed}});

    // Expected with forward slashes for both: the backslashes stored for 6 have to be turned back
    // before the file can be found. Being listed and current does not make 6 appear twice.
    const QList<OndIPCClient::ServerEntry> both {{QStringLiteral("5"), exe5}, {QStringLiteral("6"), exe6}};
    EXPECT_EQ(OndIPCClient::listServers(m_program, false), both);
    EXPECT_EQ(OndIPCClient::listServers(m_program, true), both);
    OndIPCClient::ServerEntry found;
    // 6 is chosen for being current, though 5 comes first in the list.
    ASSERT_TRUE(OndIPCClient::findServer(m_program, found, false));
    EXPECT_EQ(found, both.at(1));

    // The current version's executable is gone: the first remaining entry.
    ASSERT_TRUE(QFile::remove(exe6));
    EXPECT_EQ(OndIPCClient::listServers(m_program, false), both.mid(0, 1));
    ASSERT_TRUE(OndIPCClient::findServer(m_program, found, false));
    EXPECT_EQ(found, both.at(0));

    // A current version outside the list counts only with includeCurrent.
    const QString exe7 = makeExecutable(QStringLiteral("prog7"));
    // Version 5 needs no path here, since its store still holds the one written above.
    writeRegistry(QStringLiteral("5"), QStringLiteral("7"), {{QStringLiteral("7"), exe7}});
    EXPECT_EQ(OndIPCClient::listServers(m_program, false), both.mid(0, 1));
    // A current version missing from the list is appended at its end.
    const QList<OndIPCClient::ServerEntry> withCurrent {both.at(0), {QStringLiteral("7"), exe7}};
    EXPECT_EQ(OndIPCClient::listServers(m_program, true), withCurrent);
    // The flag decides which version wins: with it the current 7, without it 5, the first one
    // listed.
    ASSERT_TRUE(OndIPCClient::findServer(m_program, found, true));
    EXPECT_EQ(found, withCurrent.at(1));
    ASSERT_TRUE(OndIPCClient::findServer(m_program, found, false));
    EXPECT_EQ(found, both.at(0));

    // No current version: nothing is found, whatever is listed.
    writeRegistry(QStringLiteral("5"), QString(), {});
    EXPECT_FALSE(OndIPCClient::findServer(m_program, found, true));
    EXPECT_EQ(OndIPCClient::currentVersion(m_program), QString());
}

// Registration happens in the constructor, before and without listen(). The steps give the list
// "5", "5", "5,6" and again "5,6", while the current version goes 5, 5, 6, 5.
TEST_F(OndIPCRegistry, ServerRegistersWhenConstructed)
{
    {
        OndIPCServer first(m_program, QStringLiteral("5"));
        OndIPCServer again(m_program, QStringLiteral("5"));
        OndIPCServer second(m_program, QStringLiteral("6"));
        EXPECT_FALSE(second.isListening());
    }
    // Brings 5 back as the current version without moving it in the list. The entry of 6 has
    // outlived its server.
    OndIPCServer newest(m_program, QStringLiteral("5"));
    QScopedPointer<QSettings> store(OndIPCClient::registrySettings(m_program, QString()));
    EXPECT_EQ(store->value(QStringLiteral("IPCServers")).toString(), QStringLiteral("5,6"));
    EXPECT_EQ(store->value(QStringLiteral("CurrentVersion")).toString(), QStringLiteral("5"));
    QScopedPointer<QSettings> store6(OndIPCClient::registrySettings(m_program, QStringLiteral("6")));
    EXPECT_EQ(store6->value(QStringLiteral("ExePath")).toString(),
              QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

// Takes the client through its failures, with an error text for each. Instead of measuring time it
// counts connection attempts, so a slow machine can't make the test fail.
TEST_F(OndIPCRegistry, ClientGivesUpWhenNobodyListens)
{
    OndIPCClient client(m_program, m_version);
    const QString who = m_program + QLatin1Char(' ') + m_version;
    EXPECT_FALSE(client.tryConnect());
    // The part after the colon is left open, so only the beginning is compared.
    EXPECT_TRUE(client.lastError().startsWith(QStringLiteral("Fehler beim Verbinden mit IPC-Server '") + who + QStringLiteral("': ")))
        << client.lastError().toStdString();
    EXPECT_FALSE(client.isConnected());

    // Without a connection sendCommand() has to fail and say so; it makes no attempt to connect.
    OndIPCCommand cmd;
    cmd.command = 0;
    EXPECT_FALSE(client.sendCommand(cmd));
    EXPECT_EQ(client.lastError(),
              QStringLiteral("Fehler beim Senden eines Kommandos an IPC-Server '") + who + QStringLiteral("': Keine Verbindung."));

    // Not registered: nothing to start, so nothing is waited for: the one try
    // that found nobody listening, none after it (not the 5 s of tries).
    int tries = client.connectTries();
    EXPECT_FALSE(client.waitForServer(5));
    EXPECT_EQ(client.connectTries(), tries + 1);
    EXPECT_EQ(client.lastError(),
              QStringLiteral("Fehler beim Starten des IPC-Servers '") + who + QStringLiteral(": Kann exe-Pfad nicht ermitteln."));

    // Registered with a file that is not executable: it is not started.
    const QString plainFile = m_dir.path() + QStringLiteral("/not-a-program");
    {
        // A new file gets no execute permission from QFile, so starting it fails in spite of its
        // first line.
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    writeRegistry(m_version, m_version, {{m_version, plainFile}});
    // The count runs on over the whole life of the client, so it is read afresh before each step
    // and the difference is compared.
    tries = client.connectTries();
    EXPECT_FALSE(client.waitForServer(5));
    // One attempt before the failed start and none after it: the five seconds of waiting are
    // skipped.
    EXPECT_EQ(client.connectTries(), tries + 1);
    EXPECT_EQ(client.lastError(), QStringLiteral("Fehler beim Starten von '") + who + QStringLiteral("'."));

    // Started, but it never listens: with 0 seconds one try after the start.
    writeRegistry(m_version, m_version, {{m_version, QStringLiteral("/bin/true")}});
    // /bin/true can be started but exits at once, so the client gets past the start and fails by
    // time-out.
    tries = client.connectTries();
    EXPECT_FALSE(client.waitForServer(0));
    EXPECT_EQ(client.connectTries(), tries + 2); // the one before the start and the one after it
    EXPECT_EQ(client.lastError(),
              QStringLiteral("Fehler beim Warten auf IPC-Server '") + who + QStringLiteral("': Time-Out."));
}

// Follows the wait that leaves the event loop running: the timer drives on_timerTestReady(), and
// si_ready brings false when the attempts are used up or true once connected. In both cases the
// timer must be stopped.
TEST_F(OndIPCRegistry, ReadinessTimerReportsTheOutcome)
{
    QTimer timer;
    timer.setInterval(10);
    OndIPCClient client(m_program, m_version);
    QObject::connect(&timer, &QTimer::timeout, &client, &OndIPCClient::on_timerTestReady);
    QSignalSpy ready(&client, &OndIPCClient::si_ready);

    // Without an active timer a tick does nothing.
    client.on_timerTestReady();
    EXPECT_EQ(ready.count(), 0);

    // Allows three attempts. The client does not start the timer itself.
    client.setReadinessTimer(&timer, 3);
    timer.start();
    // Runs the event loop until the signal comes; the 20 s are a ceiling for slow machines, while
    // three ticks of 10 ms need far less.
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_FALSE(ready.at(0).at(0).toBool());
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(client.connectTries(), 3); // one per tick

    // A server in this process accepts the connection.
    OndIPCServer server(m_program, m_version);
    ASSERT_TRUE(server.listen()) << server.lastError().toStdString();
    // The three attempts are used up, so the limit has to be set again before the timer restarts.
    client.setReadinessTimer(&timer, 3);
    timer.start();
    ASSERT_TRUE(ready.wait(20000));
    // Index 1, because the spy also keeps the failure of the first round.
    EXPECT_TRUE(ready.at(1).at(0).toBool());
    EXPECT_TRUE(client.isConnected());
    EXPECT_FALSE(timer.isActive());
}

// The version becomes part of the socket name, and 300 characters exceed the roughly 100 bytes a
// Unix socket address has for its path. The failure must show in the result, in lastError() and in
// isListening().
TEST_F(OndIPCRegistry, ListenReportsAFailure)
{
    // A name the platform cannot use for a socket (too long for its address).
    OndIPCServer server(m_program, QString(300, QLatin1Char('x')));
    EXPECT_FALSE(server.listen());
    EXPECT_TRUE(server.lastError().startsWith(QStringLiteral("Fehler beim Starten des IPC-Servers von '")))
        << server.lastError().toStdString();
    EXPECT_FALSE(server.isListening());
}
