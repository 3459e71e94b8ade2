// The program on a virtual X server with a project in the main program and
// the "&Bearbeiten" menu open: the screen grabbed, the picture not of one
// colour, the program and the server ended by their ids.
#include "../../kernel/document/PipelineTestScene.h"
#include "document/RecogDoc.h"
#include "edit/RecogViewGuiData.h"
#include "views/RecogView.h"
#include "VirtualScreen.h"

#include <QElapsedTimer>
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

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(400, 419)) << qPrintable(screen.errorText());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), screen.displayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(helper, { project });
    ASSERT_TRUE(program.waitForStarted(5000));

    // The menu shows (at most a minute on a busy machine).
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("menu open") && waited.elapsed() < 60000) {
        program.waitForReadyRead(300);
        out += program.readAllStandardOutput();
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(out.contains("menu open")) << program.readAllStandardError().toStdString();

    bool varied = false;
    int width = 0;
    int height = 0;
    QString error;
    waited.restart();
    while (!varied && waited.elapsed() < 30000) {
        ASSERT_TRUE(screen.grab(&varied, &width, &height, &error)) << error.toStdString();
        if (!varied)
            program.waitForFinished(200);
    }
    EXPECT_TRUE(varied) << "the screen stayed of one colour";
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(program.state(), QProcess::Running);
    testsupport::endProcess(program);
}
