// The built program on a virtual X server: started, its screen grabbed, the
// picture not of one colour; the program and the server ended by their ids.
#include "PipelineProject.h"
#include "settings/RecogViewGuiData.h"
#include "ProgramFolder.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {
// Starts the program with the arguments on a virtual screen (a display of
// the range), grabs the screen until it is not of one colour (the window
// shows) and ends both by their ids.
void startTestShowOnXvfb(const QStringList& arguments, int settleMs, int firstDisplay = 97, int lastDisplay = 139)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    ASSERT_TRUE(QFile::exists(QStringLiteral(ONDIVO_BIN_DIR "/ondivopro")));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(firstDisplay, lastDisplay)) << qPrintable(screen.errorText());

    // The program's settings go to a folder of the test. The program runs
    // from a folder of the test too: one first instance is allowed per user
    // and program path, and the other program-start test may run meanwhile.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("program"));
    QString error;
    ASSERT_TRUE(testsupport::makeProgramFolder(folder, QStringLiteral("ondivopro"), {}, &error))
        << error.toStdString();
    const QString program = folder + QStringLiteral("/ondivopro");
    QProcess ondivo;
    ondivo.setProcessEnvironment(screen.programEnvironment(home.path()));
    ondivo.setProcessChannelMode(QProcess::MergedChannels);
    ondivo.start(program, arguments);
    ASSERT_TRUE(ondivo.waitForStarted(30000));
    if (settleMs > 0)
        ondivo.waitForFinished(settleMs);

    // Grab the screen until the window shows (at most half a minute on a
    // busy machine).
    EXPECT_TRUE(screen.showsProgram(ondivo)) << ondivo.readAll().toStdString();

    testsupport::endProcess(ondivo);
}
} // namespace

TEST(ProgramStart, ShowsTheMainWindowOnAVirtualScreen)
{
    startTestShowOnXvfb(QStringList(), 0);
}

// A project made by the pipeline from a synthesised two-voice recording,
// saved with the view state of the main program: the program opens it in
// the main program with the transcription view.
TEST(ProgramStart, ShowsAProjectInTheMainProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError)) << qPrintable(projectError);
    startTestShowOnXvfb({ project }, 1500);
}

// The same project saved from the assistant: the program opens it on the
// assistant page, the preview beside the work pages.
TEST(ProgramStart, ShowsARecognisedProjectOnTheAssistantPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError,
                                              [](RecogViewGuiData& state) { state.wizardMode = true; }))
        << qPrintable(projectError);
    startTestShowOnXvfb({ project }, 1500, 775, 789);
}
