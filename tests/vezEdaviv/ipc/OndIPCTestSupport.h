#pragma once

// Shared parts of the inter-program message tests: a private settings store
// per test, unique server names, and the stand-in peer program.

#include "ChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace ondIPCTest {

inline QString peerPath()
{
    return QFileInfo(QStringLiteral(ONDIVO_BIN_DIR "/ipc_peer_helper")).canonicalFilePath();
}

// A private settings store for this process (the registration entries) and a
// program name and version that no other test uses.
class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_configDir = m_dir.path() + QStringLiteral("/config");
        ASSERT_TRUE(QDir().mkpath(m_configDir));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_configDir);
        m_version = uniqueVersion();
    }
    void TearDown() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    static QString uniqueVersion()
    {
        return QStringLiteral("v") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    QTemporaryDir m_dir;
    QString m_configDir;
    const QString m_program = QStringLiteral("ondivo-ipctest");
    QString m_version;
};

// One run of the stand-in peer with the test's settings store; it ends when
// the test closes its standard input.
class PeerProcess : public testsupport::ChildProcess
{
public:
    PeerProcess(const QString& configDir, const QString& program, const QString& version,
                const QStringList& more = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        env.remove(QStringLiteral("ONDIVO_IPC_PEER_ARGS"));
        const QStringList args {QStringLiteral("--program=") + program, QStringLiteral("--version=") + version,
                                QStringLiteral("--quit-on-stdin-close")};
        start(peerPath(), args + more, env, QProcess::ForwardedErrorChannel);
    }

    bool waitListening() { return !waitForLine(QStringLiteral("LISTENING")).isEmpty(); }
};

} // namespace ondIPCTest
