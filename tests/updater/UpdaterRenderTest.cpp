// The settings dialog and the update question drawn on a virtual X server
// (Xvfb) by a helper program that loads the built plug-in: each picture is
// not of one colour. The helper and the server are ended by their ids.
#include "UpdaterTestKit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

namespace {

int renderTestFreeDisplay()
{
    for (int n = 141; n < 200; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return n;
    }
    return -1;
}

void renderTestEnd(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

TEST(UpdaterRender, SettingsDialogAndUpdateQuestionDrawOnAVirtualScreen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb missing (scripts/install-deps.sh installs it)";
    const QString helper = QStringLiteral(ONDIVO_BIN_DIR "/updater_render_helper");
    ASSERT_TRUE(QFile::exists(helper));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString program = tmp.path() + QStringLiteral("/program");
    const QString pictures = tmp.path() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(pictures));
    {
        QFile installer(program + QStringLiteral("/setup"));
        ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
        installer.write("#!/bin/sh\nexit 0\n");
        installer.close();
        ASSERT_TRUE(installer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    const int display = renderTestFreeDisplay();
    ASSERT_GE(display, 0);
    const QString displayName = QStringLiteral(":%1").arg(display);
    QProcess server;
    server.start(xvfb, {displayName, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(5000));
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(socket));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), tmp.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.path() + QStringLiteral("/config"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(helper, {updatertest::pluginFile(), program, pictures});
    ASSERT_TRUE(run.waitForStarted(5000));
    const bool finished = run.waitForFinished(30000);
    const QByteArray output = run.readAll();
    renderTestEnd(run);
    renderTestEnd(server);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();

    const QImage dialog(pictures + QStringLiteral("/configDlg.png"));
    const QImage question(pictures + QStringLiteral("/question.png"));
    ASSERT_FALSE(dialog.isNull());
    ASSERT_FALSE(question.isNull());
    EXPECT_GE(dialog.width(), 200);
    EXPECT_GE(dialog.height(), 100);
    EXPECT_GT(colourCount(dialog), 10);
    EXPECT_GT(colourCount(question), 10);
}
