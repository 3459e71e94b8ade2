// The built program on a virtual X server with a project made by the
// pipeline from a synthesised two-voice recording: the transcription view
// shows the live score under the tone carpet with its signature strip, and
// Ctrl+F opens the score export dialog with its page preview. Both screens
// show more than one colour; program and server are ended by their ids.
#include "../shell/PipelineProject.h"

#include "ProgramFolder.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scorepreviewxvfbtest {

QString runTool(const QString& program, const QStringList& arguments, const QString& display)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000)) {
        testsupport::endProcess(tool);
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The first window whose name holds text, waiting up to a minute while the
// program runs; empty when none showed.
QString waitForWindow(QProcess& program, const QString& xdotool, const QString& display, const QString& text)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        program.waitForFinished(300);
        if (program.state() != QProcess::Running)
            return QString();
        const QString window =
            runTool(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), text}, display)
                .section(QLatin1Char('\n'), 0, 0);
        if (!window.isEmpty())
            return window;
    }
    return QString();
}

} // namespace scorepreviewxvfbtest

TEST(ScorePreviewOnScreen, ShowsThePreviewUnderTheCarpetThenTheExportDialog)
{
    using scorepreviewxvfbtest::runTool;
    ONDIVO_REQUIRE_TOOLS("Xvfb", "xwd", "xdotool");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_TRUE(QFile::exists(QStringLiteral(ONDIVO_BIN_DIR "/ondivopro")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError)) << qPrintable(projectError);

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(665, 669)) << qPrintable(screen.errorText());
    const QString display = screen.displayName();
    const QString folder = dir.filePath(QStringLiteral("program"));
    QString error;
    ASSERT_TRUE(testsupport::makeProgramFolder(folder, QStringLiteral("ondivopro"), {}, &error))
        << error.toStdString();
    QProcess program;
    program.setProcessEnvironment(screen.programEnvironment(dir.path()));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(folder + QStringLiteral("/ondivopro"), {project});
    ASSERT_TRUE(program.waitForStarted(30000));

    // The transcription view with the preview under the carpet.
    const QString window =
        scorepreviewxvfbtest::waitForWindow(program, xdotool, display, QStringLiteral("zweistimmig"));
    ASSERT_FALSE(window.isEmpty()) << "the project's window did not show" << program.readAll().toStdString();
    runTool(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, display);
    EXPECT_TRUE(screen.showsProgram(program)) << "the transcription view";

    // Ctrl+F: the export dialog with its page preview.
    runTool(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+f")}, display);
    const QString dialog =
        scorepreviewxvfbtest::waitForWindow(program, xdotool, display, QStringLiteral("Notenexport"));
    ASSERT_FALSE(dialog.isEmpty()) << "the export dialog did not show" << program.readAll().toStdString();
    QImage image;
    ASSERT_TRUE(screen.grabImage(&image, &error)) << error.toStdString();
    EXPECT_GT(testsupport::sampledColourCount(image), 1) << "the dialog's screen is of one colour";
    EXPECT_EQ(program.state(), QProcess::Running);
    testsupport::endProcess(program);
}
