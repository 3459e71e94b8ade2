// The settings dialog and the MIDI export dialog on a virtual X server: this
// test program's render tests run again in a child process on the xcb
// platform; the server and the child are ended by their ids.
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace xvfbmenusrendertest {

TEST(XvfbMenusRender, SettingsAndMidiDialogsRenderOnX11)
{
    ONDIVO_REQUIRE_TOOLS("Xvfb");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(280, 320)) << qPrintable(screen.errorText());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), screen.displayName());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ConfigDlgTest.RendersSomethingVisible:"
                                "MidiExportDlgTest.RendersSomethingVisible")});
    ASSERT_TRUE(child.waitForStarted(30000));
    const bool finished = child.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    testsupport::endProcess(child);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests."))) << output.toStdString();
}

} // namespace xvfbmenusrendertest
