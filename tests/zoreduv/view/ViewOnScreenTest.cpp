// The score view on a real X screen (a virtual one, Xvfb): the shown view of
// a three-page score draws something with the tile cache off and on, once at
// scale factor 1 and once at 2. The test program runs itself on that screen
// for the part that needs it; server and child are ended by their ids.
#include "ViewTestSupport.h"
#include "VirtualScreen.h"

#include "RequiredTools.h"
#include "scoredoc/Score.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace viewonscreentest {

const char* const kChildMarker = "ONDIVO_VIEW_ONSCREEN_CHILD";

} // namespace viewonscreentest

TEST(ViewOnScreen, ShownViewDrawsOnAVirtualScreen)
{
    using namespace viewonscreentest;
    if (qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_TOOLS("Xvfb");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(211, 279)) << qPrintable(screen.errorText());
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("ViewOnScreenChild.*"), kChildMarker, 1,
                                            {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale)}}, 60000));
    }
}

TEST(ViewOnScreenChild, ShownViewGrabsPagesWithTheCacheOffAndOn)
{
    using namespace viewonscreentest;
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of ViewOnScreen";
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    ViewTestFixture f;
    auto score = viewTestScore(3);
    f.view->resize(600, 500);
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    f.view->setZoom(0.25);
    f.view->setGroundColor(QColor(40, 90, 160));
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    for (bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        f.view->enablePixCache(cache);
        f.view->viewport()->update();
        QTest::qWait(200);
        const QImage widget = f.view->grab().toImage();
        ASSERT_FALSE(widget.isNull());
        EXPECT_GE(testsupport::sampledColourCount(widget), 2);
        // Paper and ground both show on the screen: the page lies on the
        // ground. A busy machine may be slow to bring the paint to the
        // screen, so the screen is grabbed until both show (or for long).
        QImage screen;
        bool paper = false;
        bool ground = false;
        QElapsedTimer waited;
        waited.start();
        do {
            if (paper || ground || !screen.isNull())
                QTest::qWait(100);
            screen = QGuiApplication::primaryScreen()->grabWindow(f.view->winId()).toImage();
            paper = false;
            ground = false;
            for (int y = 0; y < screen.height(); y += 3) {
                for (int x = 0; x < screen.width(); x += 3) {
                    const QColor c = screen.pixelColor(x, y);
                    paper = paper || (c.red() > 230 && c.green() > 230 && c.blue() > 230);
                    ground = ground || (qAbs(c.red() - 40) < 8 && qAbs(c.green() - 90) < 8 && qAbs(c.blue() - 160) < 8);
                }
            }
        } while (!(paper && ground) && waited.elapsed() < 20000);
        ASSERT_FALSE(screen.isNull());
        EXPECT_GE(testsupport::sampledColourCount(screen), 2);
        EXPECT_TRUE(paper);
        EXPECT_TRUE(ground);
    }
}
