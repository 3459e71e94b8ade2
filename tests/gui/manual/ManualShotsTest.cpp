// The manual's picture tool (ondivo_manual_shots, beside the program in
// bin/) run on a virtual screen into a folder of the test for a few
// representative pictures: the main window, a dialog, a popup menu and a
// dock. Each picture must exist at the size the tool reports (the main
// window at its fixed size), show a real interface (many colours and dark
// text on a light ground) and be a picture of the widget it names: the tool
// reports the class and object name of what it grabbed. The committed
// pictures are never compared.

#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QString kTool = QStringLiteral(ONDIVO_BIN_DIR "/ondivo_manual_shots");

// Dark and light pixels, each at least a twentieth of a sampled grid: text
// (or lines) on a ground, not one flat colour or a faint gradient.
::testing::AssertionResult looksLikeAnInterface(const QImage& picture)
{
    int dark = 0;
    int light = 0;
    int samples = 0;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            const int grey = qGray(picture.pixel(x, y));
            dark += grey < 90 ? 1 : 0;
            light += grey > 200 ? 1 : 0;
            ++samples;
        }
    }
    const int colours = testsupport::sampledColourCount(picture);
    if (colours < 16)
        return ::testing::AssertionFailure() << "only " << colours << " colours";
    if (dark * 200 < samples || light * 20 < samples)
        return ::testing::AssertionFailure() << "no text-like contrast: " << dark << " dark and " << light
                                             << " light of " << samples << " samples";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ManualShots, RefusesANameThatIsNotListed)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "ondivo_manual_shots is not built";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess tool;
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(kTool, {out.path(), QStringLiteral("--only"), QStringLiteral("main-window"),
                       QStringLiteral("no-such-picture")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("\"no-such-picture\" is not a picture of"));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty()) << "nothing is made for a wrong list";
}

TEST(ManualShots, MakesAWindowADialogAPopupAndADock)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    ASSERT_TRUE(QFile::exists(kTool)) << "ondivo_manual_shots is not built";
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(1100, 1119, QStringLiteral("1600x1000x24"))) << qPrintable(screen.errorText());
    QTemporaryDir home;
    QTemporaryDir out;
    ASSERT_TRUE(home.isValid() && out.isValid());

    // Each picture with the widget it shows, as "class:object name".
    const std::vector<std::pair<QString, QString>> pictures = {
        {QStringLiteral("main-window"), QStringLiteral("MainWindow:MainWindow")},
        {QStringLiteral("settings-save"), QStringLiteral("ConfigDlg:ConfigDlg")},
        {QStringLiteral("zoom-menu"), QStringLiteral("VezEdaviv::QMenuX:/ZoomMenu")},
        {QStringLiteral("voices-dock"), QStringLiteral("DockWidgetVoices:dockWidgeVoices")},
    };
    QStringList names;
    for (const auto& picture : pictures)
        names << picture.first;
    QProcess tool;
    tool.setProcessEnvironment(screen.programEnvironment(home.path()));
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(kTool, QStringList{out.path(), QStringLiteral("--only")} + names);
    ASSERT_TRUE(tool.waitForStarted(30000));
    const bool finished = tool.waitForFinished(240000);
    const QString output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const QByteArray errors = tool.readAllStandardError();
    testsupport::endProcess(tool);
    ASSERT_TRUE(finished) << "the tool did not end; it printed:\n" << output.toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << output.toStdString() << "\nerror output (end):\n"
                                  << errors.right(3000).toStdString();

    const QRegularExpression shot(QStringLiteral("^shot (\\S+) (\\d+)x(\\d+) of (\\S+)$"),
                                  QRegularExpression::MultilineOption);
    for (const auto& expected : pictures) {
        const QString& name = expected.first;
        SCOPED_TRACE(name.toStdString());
        QRegularExpressionMatch m;
        for (auto it = shot.globalMatch(output); it.hasNext();) {
            const QRegularExpressionMatch next = it.next();
            if (next.captured(1) == name)
                m = next;
        }
        ASSERT_TRUE(m.hasMatch()) << "not reported:\n" << output.toStdString();
        EXPECT_EQ(m.captured(4).toStdString(), expected.second.toStdString()) << "the picture shows another widget";
        const QSize reported(m.captured(2).toInt(), m.captured(3).toInt());
        const QImage picture(QDir(out.path()).filePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(picture.isNull()) << "no picture";
        EXPECT_EQ(picture.size(), reported);
        // A palette picture keeps the files small.
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
        if (name == QLatin1String("main-window")) {
            EXPECT_EQ(picture.size(), QSize(1600, 900)) << "the main window's fixed size";
        } else {
            // A part of the screen, not the whole and not a sliver.
            EXPECT_GE(picture.width(), 150);
            EXPECT_GE(picture.height(), 120);
            EXPECT_LE(picture.width(), 1600);
            EXPECT_LE(picture.height(), 1000);
        }
        EXPECT_TRUE(looksLikeAnInterface(picture));
    }
}
