// The built program in research mode on a virtual X server: a program
// folder of its own whose config/forschung.ini turns research mode on with a
// root the research-root writers make; the start argument "-forschungsDok="
// opens an item through "Forschungs-Dok öffnen...", whose name dialog is
// answered with the name. The program reports the outcome on its standard
// output; its screen is grabbed and must not be of one colour. The program
// and the server are ended by their ids.
#include "ProgramFolder.h"
#include "ResearchRootWriter.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace researchprogramstarttest {

// A program folder below dir (the built program with its neighbours) whose
// config/forschung.ini turns research mode on with the given root.
bool makeResearchProgramFolder(const QString& folder, const QString& root, QString* error)
{
    if (!testsupport::makeProgramFolder(folder, QStringLiteral("ondivopro"), {QStringLiteral("forschung.ini")}, error))
        return false;
    QSettings ini(folder + QStringLiteral("/config/forschung.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("forschung"), true);
    ini.setValue(QStringLiteral("datasetRoot"), root);
    ini.setValue(QStringLiteral("synthSet"), QStringLiteral("Set1"));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// Starts the program of a research-mode folder with the item name on a
// virtual screen and waits for its line about the item; returns that line
// (empty when none came). *varied tells whether the screen then showed more
// than one colour; *running whether the program still ran.
void startWithResearchItem(const QString& name, QString* line, bool* varied, bool* running)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
    ASSERT_TRUE(QFile::exists(QStringLiteral(ONDIVO_BIN_DIR "/ondivopro")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    QString error;
    ASSERT_TRUE(ResearchRoot::makeRoot(root, ResearchRoot::RootLayout(), &error)) << error.toStdString();
    const QString folder = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(makeResearchProgramFolder(folder, root, &error)) << error.toStdString();

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(330, 370)) << qPrintable(screen.errorText());
    const QString displayName = screen.displayName();

    // The program's settings go to a folder of the test.
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    QProcess ondivo;
    ondivo.setProcessEnvironment(env);
    ondivo.setProcessChannelMode(QProcess::SeparateChannels);
    ondivo.start(folder + QStringLiteral("/ondivopro"), {QStringLiteral("-forschungsDok=") + name});
    if (!ondivo.waitForStarted(30000))
        FAIL() << "the program did not start";

    // The line about the item. The open runs the onset networks, which on a
    // machine busy with other tests takes a good deal longer than alone.
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120000 && ondivo.state() == QProcess::Running) {
        ondivo.waitForReadyRead(100);
        out += ondivo.readAllStandardOutput();
        const int at = out.indexOf("Forschungs-Dok ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            *line = QString::fromLocal8Bit(out.mid(at, out.indexOf('\n', at) - at));
            break;
        }
    }
    const qint64 lineWaitMs = waited.elapsed();
    *varied = false;
    waited.restart();
    while (!*varied && waited.elapsed() < 30000 && ondivo.state() == QProcess::Running) {
        ondivo.waitForFinished(200);
        int width = 0;
        int height = 0;
        QString error;
        if (!screen.grab(varied, &width, &height, &error))
            ADD_FAILURE() << error.toStdString();
    }
    *running = ondivo.state() == QProcess::Running;
    if (line->isEmpty())
        ADD_FAILURE() << "no line about the item after " << lineWaitMs << " ms; standard output:\n"
                      << out.toStdString() << "\nerror output:\n" << ondivo.readAllStandardError().toStdString();
    testsupport::endProcess(ondivo);
}

TEST(ResearchProgramStart, OpensASynthItemByNameAndShowsIt)
{
    QString line;
    bool varied = false;
    bool running = false;
    startWithResearchItem(QStringLiteral("Synth_Set1_001"), &line, &varied, &running);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(line, QStringLiteral("Forschungs-Dok geöffnet: Synth_Set1_001"));
    EXPECT_TRUE(running);
    EXPECT_TRUE(varied) << "the screen stayed of one colour";
}

// A name leading out of the root is refused with its message; the program
// keeps running and shows the message.
TEST(ResearchProgramStart, RefusesANameLeadingOutOfTheRoot)
{
    QString line;
    bool varied = false;
    bool running = false;
    startWithResearchItem(QStringLiteral("Div_../../x"), &line, &varied, &running);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure())
        return;
    EXPECT_TRUE(line.startsWith(QStringLiteral("Forschungs-Dok nicht geöffnet: "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("ungültig"))) << line.toStdString();
    EXPECT_TRUE(running);
    EXPECT_TRUE(varied);
}

} // namespace researchprogramstarttest
