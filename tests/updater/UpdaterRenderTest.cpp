// The settings dialog and the update question drawn on a virtual X server
// (Xvfb) by a helper program that loads the built plug-in: each picture is
// not of one colour. The helper and the server are ended by their ids.
#include "UpdaterTestKit.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

// Drawing needs a process of its own, because Qt chooses its platform plug-in when the application
// object is created. The helper gets the plug-in, the program folder and the picture folder as
// arguments and leaves its result as PNG files.
TEST(UpdaterRender, SettingsDialogAndUpdateQuestionDrawOnAVirtualScreen)
{
    ONDIVO_REQUIRE_TOOLS("Xvfb");
    const QString helper = QStringLiteral(ONDIVO_BIN_DIR "/updater_render_helper");
    ASSERT_TRUE(QFile::exists(helper));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString program = tmp.path() + QStringLiteral("/program");
    const QString pictures = tmp.path() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(pictures));
    {
        // Closed before the helper starts, since Linux refuses to execute a file that is still
        // open for writing.
        QFile installer(program + QStringLiteral("/setup"));
        ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
        installer.write("#!/bin/sh\nexit 0\n");
        installer.close();
        ASSERT_TRUE(installer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(141, 199, QStringLiteral("800x600x24"))) << qPrintable(screen.errorText());
    const QString displayName = screen.displayName();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // QSettings::setPath() would not reach another process. These two variables keep the helper's
    // settings inside the temporary folder.
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path() + QStringLiteral("/config"));
    QProcess run;
    run.setProcessEnvironment(env);
    // Puts error output into the same text, so that the failure messages below show it.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(helper, {updatertest::pluginFile(), program, pictures});
    ASSERT_TRUE(run.waitForStarted(30000));
    // The result is only kept here. The output is read and the helper ended first, because a
    // failing assertion leaves the test at once and would skip both.
    const bool finished = run.waitForFinished(30000);
    const QByteArray output = run.readAll();
    testsupport::endProcess(run);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();

    // The image is null if the helper wrote no readable file.
    const QImage dialog(pictures + QStringLiteral("/configDlg.png"));
    const QImage question(pictures + QStringLiteral("/question.png"));
    ASSERT_FALSE(dialog.isNull());
    ASSERT_FALSE(question.isNull());
    EXPECT_GE(dialog.width(), 200);
    EXPECT_GE(dialog.height(), 100);
    // An empty window would give a single colour; more than ten means that text and controls were
    // drawn.
    EXPECT_GT(testsupport::sampledColourCount(dialog), 10);
    EXPECT_GT(testsupport::sampledColourCount(question), 10);
}
