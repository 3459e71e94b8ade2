// The built program on a virtual X server: started, its screen grabbed, the
// picture not of one colour; the program and the server ended by their ids.
#include "../../kernel/document/PipelineTestScene.h"
#include "document/RecogDoc.h"
#include "edit/RecogViewGuiData.h"
#include "views/RecogView.h"
#include "ProgramFolder.h"
#include "VirtualScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {
// Starts the program with the arguments on a virtual screen, grabs the
// screen until it is not of one colour (the window shows) and ends both by
// their ids.
void startTestShowOnXvfb(const QStringList& arguments, int settleMs)
{
    const QString xvfb = testsupport::VirtualScreen::serverProgram();
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xvfb.isEmpty() || xwd.isEmpty())
        GTEST_SKIP() << "Xvfb or xwd missing (scripts/install-deps.sh installs them)";
    ASSERT_TRUE(QFile::exists(QStringLiteral(ONDIVO_BIN_DIR "/ondivopro")));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(97, 139)) << qPrintable(screen.errorText());
    const QString displayName = screen.displayName();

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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    QProcess ondivo;
    ondivo.setProcessEnvironment(env);
    ondivo.setProcessChannelMode(QProcess::MergedChannels);
    ondivo.start(program, arguments);
    ASSERT_TRUE(ondivo.waitForStarted(30000));
    if (settleMs > 0)
        ondivo.waitForFinished(settleMs);

    // Grab the screen until the window shows (at most half a minute on a
    // busy machine).
    bool varied = false;
    QElapsedTimer waited;
    waited.start();
    while (!varied && waited.elapsed() < 30000) {
        ondivo.waitForFinished(300);
        ASSERT_EQ(ondivo.state(), QProcess::Running) << ondivo.readAll().toStdString();
        int width = 0;
        int height = 0;
        QString error;
        ASSERT_TRUE(screen.grab(&varied, &width, &height, &error)) << error.toStdString();
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
    }
    EXPECT_TRUE(varied) << "the screen stayed of one colour";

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
    const QString wav = dir.filePath(QStringLiteral("zweistimmig.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, pipetest::melodyOverBass(), 13.0, 22050));
    const QString project = dir.filePath(QStringLiteral("zweistimmig.ondprj"));
    {
        pipetest::Scene scene;
        QString error;
        std::unique_ptr<RecogDoc> doc = pipetest::createDoc(wav, error);
        ASSERT_TRUE(doc) << qPrintable(error);
        RecogViewGuiData state;
        state.valid = true;
        state.wizardKnown = true;
        state.wizardMode = false;
        state.displayMode = RecogView::DisplayRecog;
        state.introPlayed = true;
        RecogViewGuiData::registerMetaType();
        doc->setGuiData(QVariant::fromValue(state));
        ASSERT_TRUE(doc->writeProject(project, error)) << qPrintable(error);
    }
    startTestShowOnXvfb({ project }, 1500);
}
