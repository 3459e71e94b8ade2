// The score tool's window ("ondivo_score open FILE") on a virtual screen: it
// opens, stays open and shows a page of the score with its music on it.
#include "../../support/VirtualScreen.h"
#include "RequiredTools.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scoretoolwindowtest {

struct InkCount
{
    QRect page;    // the bounding box of the white pixels: the page in sight
    int ink = 0;   // dark pixels on it: staff lines, notes, clefs, text
};

// Looks below the window's tool bar (the upper 60 pixels of the window are left out).
InkCount countInk(const QImage& image, const QRect& window)
{
    InkCount count;
    const QRect area = window.adjusted(0, 60, 0, 0).intersected(image.rect());
    const auto gray = [&image](int x, int y) { return qGray(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]); };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (gray(x, y) >= 245)
                count.page |= QRect(x, y, 1, 1);
        }
    }
    for (int y = count.page.top(); y <= count.page.bottom(); ++y) {
        for (int x = count.page.left(); x <= count.page.right(); ++x)
            count.ink += gray(x, y) < 100 ? 1 : 0;
    }
    return count;
}

// Runs xdotool on the screen; its standard output.
QByteArray runXdotool(const QString& xdotool, const QString& display, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(xdotool, args);
    if (!process.waitForFinished(10000))
        testsupport::endProcess(process);
    return process.readAllStandardOutput();
}

// The window's place on the screen from xdotool's shell form ("X=..", "Y=..", "WIDTH=..", "HEIGHT=..").
QRect windowGeometry(const QByteArray& shellForm)
{
    int values[4] = {0, 0, 0, 0};
    const char* names[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QByteArray& line : shellForm.split('\n')) {
        for (int i = 0; i < 4; ++i) {
            if (line.startsWith(names[i]))
                values[i] = line.mid(int(qstrlen(names[i]))).toInt();
        }
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

} // namespace scoretoolwindowtest

TEST(ScoreToolWindow, OpenShowsTheScoreInAWindow)
{
    ONDIVO_REQUIRE_TOOLS("Xvfb", "xwd", "xdotool");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(520, 539, QStringLiteral("1280x1024x24"))) << screen.errorText().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    const QString score = QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/piano.musicxml");
    ASSERT_TRUE(QFileInfo::exists(score));
    QProcess tool;
    // As started from a desktop's shell: a display, no platform chosen.
    QProcessEnvironment environment = screen.programEnvironment(home.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(ONDIVO_BIN_DIR "/ondivo_score"), {QStringLiteral("open"), score});
    ASSERT_TRUE(tool.waitForStarted(30000));

    // The window carries the file's name.
    QElapsedTimer waited;
    waited.start();
    QByteArray window;
    while (window.isEmpty() && tool.state() == QProcess::Running && waited.elapsed() < 30000) {
        window = scoretoolwindowtest::runXdotool(xdotool, screen.displayName(),
                                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^piano\\.musicxml$")})
                     .trimmed()
                     .split('\n')
                     .value(0);
        if (window.isEmpty())
            tool.waitForFinished(200);
    }
    ASSERT_FALSE(window.isEmpty()) << "no window named after the file";
    const QRect geometry = scoretoolwindowtest::windowGeometry(scoretoolwindowtest::runXdotool(
        xdotool, screen.displayName(), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)}));
    ASSERT_GT(geometry.width(), 200);
    ASSERT_GT(geometry.height(), 200);

    // The page, once drawn, shows paper with music on it: a large white area with
    // the dark strokes of staff lines, clefs and notes (an empty page has none).
    scoretoolwindowtest::InkCount count;
    QString error;
    waited.restart();
    do {
        QImage image;
        ASSERT_TRUE(screen.grabImage(&image, &error)) << error.toStdString();
        ASSERT_GT(testsupport::sampledColourCount(image), 1);
        count = scoretoolwindowtest::countInk(image, geometry);
        if (count.ink > 800)
            break;
        tool.waitForFinished(300);
    } while (tool.state() == QProcess::Running && waited.elapsed() < 30000);
    EXPECT_GT(count.page.width(), 300) << "no page in sight";
    EXPECT_GT(count.page.height(), 300) << "no page in sight";
    // The piano score's two staves with clefs, keys and notes give well above this at zoom 1;
    // a single stave of rests stays below it.
    EXPECT_GT(count.ink, 800) << "the page shows no music";
    // The window stays open until it is closed.
    EXPECT_EQ(tool.state(), QProcess::Running);
    testsupport::endProcess(tool);
}
