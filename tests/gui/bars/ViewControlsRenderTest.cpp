// The main program with a transcription view and the zoom menu open draws
// something: checked offscreen, and again in a child process of this test
// program on a virtual X server (where the whole screen is grabbed too).

#include "ViewControlsScene.h"

#include "VirtualScreen.h"
#include "menus/ZoomMenu.h"
#include "managers/DisplayManager.h"
#include "RequiredTools.h"

#include "Wait.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

namespace viewcontrolsrendertest {

// Shows the main window, pops the zoom menu up just below its tool bar box and counts the colours
// in what was grabbed. The other test starts this same executable again with the platform and
// display switched to a virtual X server and a filter that selects this test alone, then judges
// the child by its exit code and output. The suite and test names are therefore repeated in that
// filter and have to change together with it.
TEST(ViewControlsRender, MainWindowWithTheZoomMenuOpen)
{
    viewcontrolstest::ShellScene scene;
    MainWindow* window = scene.window();
    ASSERT_TRUE(window && scene.view());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    DisplayManager* display = scene.gui->displayManager();
    QWidget* box = window->mainToolBar()->widgetForAction(display->action(DisplayManager::ActZoomBox));
    ASSERT_NE(box, nullptr);
    // The zoom menu widget sits inside a QMenu, and it is this parent that can be popped up.
    auto* menu = qobject_cast<QMenu*>(display->zoomMenu()->parentWidget());
    ASSERT_NE(menu, nullptr);
    menu->popup(box->mapToGlobal(QPoint(0, box->height() + 1)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(display->zoomMenu()->isVisible());
    EXPECT_TRUE(display->zoomMenu()->isEnabled());

    // A blank picture would count as a single colour, hence more than one.
    EXPECT_GT(testsupport::sampledColourCount(window->grab().toImage()), 1);
    EXPECT_GT(testsupport::sampledColourCount(menu->grab().toImage()), 1);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        // An X server puts windows on the screen in its own time, so this check may take up to 20
        // s instead of relying on one grab.
        ONDIVO_EXPECT_WAIT_TRUE(testsupport::sampledColourCount(screen->grabWindow(0).toImage()) > 1, 20000);
    }
    menu->hide();
}

TEST(ViewControlsRender, OnAVirtualXServer)
{
    ONDIVO_REQUIRE_TOOLS("Xvfb");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(380, 399)) << qPrintable(screen.errorText());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), screen.displayName());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=ViewControlsRender.MainWindowWithTheZoomMenuOpen") });
    ASSERT_TRUE(child.waitForStarted(5000));
    // The result is only noted here: the output is read and the child ended before the assertion,
    // so that a run over 90 s still reports what it printed.
    const bool finished = child.waitForFinished(90000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    testsupport::endProcess(child);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also exits with 0; the count of one shows that the test really
    // ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

} // namespace viewcontrolsrendertest
