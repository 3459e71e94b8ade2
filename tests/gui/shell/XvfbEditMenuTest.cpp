// The program on a virtual X server with a project in the main program and
// the "&Bearbeiten" menu open: the screen grabbed, the picture not of one
// colour, the program and the server ended by their ids.
#include "PipelineProject.h"
#include "VirtualScreen.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(EditMenuOnScreen, ProgramShowsTheEditMenu)
{
    const QString xvfb = testsupport::VirtualScreen::serverProgram();
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    const QString helper = QStringLiteral(ONDIVO_BIN_DIR "/edit_menu_show_helper");
    if (xvfb.isEmpty() || xwd.isEmpty())
        GTEST_SKIP() << "Xvfb or xwd missing (scripts/install-deps.sh installs them)";
    ASSERT_TRUE(QFile::exists(helper));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString error;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &error)) << qPrintable(error);

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(400, 419)) << qPrintable(screen.errorText());
    QProcess program;
    program.setProcessEnvironment(screen.programEnvironment(dir.path()));
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(helper, { project });
    ASSERT_TRUE(program.waitForStarted(5000));

    // The menu shows (at most a minute on a busy machine).
    QByteArray out;
    ASSERT_TRUE(testsupport::waitForOutput(program, "menu open", &out))
        << out.toStdString() << program.readAllStandardError().toStdString();

    bool varied = false;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(screen.grabUntilVaried(&program, &varied, &width, &height, &error))
        << error.toStdString() << program.readAllStandardError().toStdString();
    EXPECT_TRUE(varied) << "the screen stayed of one colour";
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(program.state(), QProcess::Running);
    testsupport::endProcess(program);
}
