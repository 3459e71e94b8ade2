// The tests' virtual screen keeps running as it is when its last client
// leaves. An X server by default starts afresh at that moment (it drops what
// its clients left: windows' properties, names of atoms) and refuses or
// breaks a connection that comes in meanwhile. The screen's own start probes
// its socket, and grabs and window searches come and go, so a program started
// just after one of them could find no display and end without a window.
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Runs xprop on the screen's root window; its exit code and output.
int runXprop(const testsupport::VirtualScreen& screen, const QStringList& args, QByteArray* output)
{
    QProcess xprop;
    xprop.setProcessChannelMode(QProcess::MergedChannels);
    xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                QStringList{QStringLiteral("-display"), screen.displayName(), QStringLiteral("-root")} + args);
    if (!xprop.waitForFinished(20000)) {
        testsupport::endProcess(xprop);
        return -1;
    }
    *output = xprop.readAll();
    return xprop.exitStatus() == QProcess::NormalExit ? xprop.exitCode() : -1;
}

} // namespace

TEST(VirtualScreen, KeepsWhatItsLastClientLeftOnIt)
{
    ONDIVO_REQUIRE_TOOLS("Xvfb", "xprop");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(1160, 1179)) << screen.errorText().toStdString();

    // One client marks the root window and leaves; the screen has no other.
    QByteArray output;
    ASSERT_EQ(runXprop(screen, {QStringLiteral("-f"), QStringLiteral("ONDIVO_SCREEN_MARK"), QStringLiteral("8s"),
                                QStringLiteral("-set"), QStringLiteral("ONDIVO_SCREEN_MARK"), QStringLiteral("kept")},
                       &output),
              0)
        << output.toStdString();

    // The next client connects and still finds the mark.
    ASSERT_EQ(runXprop(screen, {QStringLiteral("ONDIVO_SCREEN_MARK")}, &output), 0) << output.toStdString();
    EXPECT_EQ(output.trimmed().toStdString(), "ONDIVO_SCREEN_MARK(STRING) = \"kept\"");
}
