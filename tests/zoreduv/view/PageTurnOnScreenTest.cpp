// A page turn on a real X screen (a virtual one, Xvfb): stopped half way it
// draws the rolling page, at scale factor 1 and 2. The test program runs
// itself on that screen for the part that needs it; server and child are
// ended by their ids.
#include "ViewTestSupport.h"
#include "VirtualScreen.h"

#include "RequiredTools.h"
#include "scoredoc/Score.h"
#include "view/PageAnimManager.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pageturnonscreentest {

const char* const kPageTurnChildMarker = "ONDIVO_PAGE_TURN_ONSCREEN_CHILD";

} // namespace pageturnonscreentest

TEST(PageTurnOnScreen, AHalfTurnedPageDrawsOnAVirtualScreen)
{
    using namespace pageturnonscreentest;
    if (qEnvironmentVariableIsSet(kPageTurnChildMarker))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_TOOLS("Xvfb");
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(420, 439)) << qPrintable(screen.errorText());
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("PageTurnOnScreenChild.*"), kPageTurnChildMarker, 1,
                                            {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale)}}, 60000));
    }
}

TEST(PageTurnOnScreenChild, HalfTurnedPageGrabsNonEmpty)
{
    using namespace pageturnonscreentest;
    if (!qEnvironmentVariableIsSet(kPageTurnChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of PageTurnOnScreen";
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    ViewTestFixture f;
    auto score = viewTestScore(3);
    f.view->resize(500, 400);
    f.view->setPageMode(3);
    f.view->setDoc(score->zoreduvDoc);
    f.view->setZoom(0.2);
    f.view->setGroundColor(QColor(40, 90, 160));
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    PageAnimManager* anim = f.impl()->pageAnimManager();
    f.view->setPageAnimDuration(60000);   // the turn waits for the test
    f.view->setAnimPageSingleNumber(1, 0);
    ASSERT_TRUE(anim->isAnimating());
    anim->setCurrentProgress(0.5);
    f.view->viewport()->repaint();
    const QImage half = f.view->viewport()->grab().toImage();
    ASSERT_FALSE(half.isNull());
    EXPECT_GE(testsupport::sampledColourCount(half), 2);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(f.view->winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    EXPECT_GE(testsupport::sampledColourCount(screen), 2);
    // The half-turned frame differs from both ends of the turn.
    anim->setCurrentProgress(0.0);
    const QImage start = f.view->viewport()->grab().toImage();
    anim->setCurrentProgress(1.0);
    const QImage end = f.view->viewport()->grab().toImage();
    EXPECT_NE(half, start);
    EXPECT_NE(half, end);
}
