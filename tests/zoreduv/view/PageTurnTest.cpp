// Turning pages in the score view: drags with the mouse in single-page
// display (limit messages, delayed and replayed presses, completing and
// rolling back on release), animated page changes, system stepping in page
// mode 1, and the ends of a turn. Times come from a test clock; the mouse
// reaches the viewport as real events through the application.
#include "ViewTestSupport.h"

#include "base/ZoreduvTools.h"
#include "interact/KeyboardManager.h"
#include "scoredoc/Score.h"
#include "view/FlickGestureRecognizer.h"
#include "view/MessageManager.h"
#include "view/OpaqueWidget.h"
#include "view/PageAnimManager.h"
#include "view/RollPageAnimator.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "Wait.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pageturntest {

double pageTurnNow = 2000.0;
double pageTurnClock()
{
    return pageTurnNow;
}

// Records the presses and releases that reach the viewport.
struct PressRecorder : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            events << QStringLiteral("press");
        else if (event->type() == QEvent::MouseButtonRelease)
            events << QStringLiteral("release");
        return false;
    }
    QStringList events;
};

// A shown 400 x 300 view of a three-page score; in page mode 3 the page fits, so drags turn pages.
struct PageTurnFixture : ViewTestFixture {
    explicit PageTurnFixture(int mode, double zoom = 0.2, bool show = true)
    {
        pageTurnNow = 2000.0;
        setLibraryClockSource(&pageTurnClock);
        score = viewTestScore(3);
        view->resize(400, 300);
        view->setPageMode(mode);
        view->setDoc(score->zoreduvDoc);
        view->setZoom(zoom);
        view->enableMousePageSingleAnim(true);
        if (show) {
            view->show();
            if (!QTest::qWaitForWindowExposed(view.get()))
                ADD_FAILURE() << "the view was not shown";
        }
        QCoreApplication::processEvents();
        viewport()->installEventFilter(&recorder);
    }
    ~PageTurnFixture()
    {
        view.reset();
        setLibraryClockSource(nullptr);
    }
    QWidget* viewport() const { return view->viewport(); }
    PageAnimManager* anim() const { return impl()->pageAnimManager(); }
    void press(const QPoint& p) { QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void release(const QPoint& p) { QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void move(const QPoint& p)
    {
        QMouseEvent event(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    // Ticks the view's timer after the test clock moved on.
    void tickAfter(double seconds)
    {
        pageTurnNow += seconds;
        impl()->on_timer();
    }

    std::unique_ptr<Score> score;
    PressRecorder recorder;
};

} // namespace pageturntest

using namespace pageturntest;

TEST(PageTurn, DragsAtTheFirstOrLastPageShowTheLimitMessageOnce)
{
    struct Case {
        const char* name;
        int page;
        int dx;
        const char* message;
    };
    const Case cases[] = {
        {"forward on the last page", 2, 30, "Letzte Seite erreicht"},
        {"back on the first page", 0, -30, "Erste Seite erreicht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageTurnFixture f(3);
        f.view->setPageSingleNumber(c.page);
        MessageManager* messages = f.impl()->messageManager();
        const QPoint start(200, 150);
        f.press(start);
        f.move(start + QPoint(c.dx / 3, 0));
        EXPECT_FALSE(messages->isShowing());   // not yet a drag
        f.move(start + QPoint(c.dx, 0));
        ASSERT_TRUE(messages->isShowing());
        EXPECT_EQ(QString::fromLatin1(c.message), messages->text());
        QPointer<OpaqueWidget> shown = messages->message();
        // Further movement in the same drag shows nothing more.
        f.move(start + QPoint(2 * c.dx, 5));
        f.move(start + QPoint(3 * c.dx, -5));
        EXPECT_EQ(shown.data(), messages->message());
        EXPECT_FALSE(f.anim()->isAnimating());
        EXPECT_TRUE(f.anim()->isUserPageTurn());
        EXPECT_EQ(0.0, f.view->lastManualScrollTime());
        f.release(start + QPoint(3 * c.dx, -5));
        EXPECT_EQ(c.page, f.view->pageSingleNumber());
    }
}

TEST(PageTurn, PressesAreHeldBackOnlyWhenTheyMayStartADrag)
{
    // Nothing to turn (page mode 1 without system stepping): the press arrives at once.
    {
        PageTurnFixture f(1, 0.2);
        f.press(QPoint(100, 100));
        EXPECT_EQ(QStringList{QStringLiteral("press")}, f.recorder.events);
        f.release(QPoint(100, 100));
        EXPECT_EQ((QStringList{QStringLiteral("press"), QStringLiteral("release")}), f.recorder.events);
    }
    // With long mouse clicks on, a press that may start a drag is held back;
    // released before the delay it reaches the view as press and release, in order.
    {
        PageTurnFixture f(3);
        f.view->enableLongMouseClick(true);
        f.press(QPoint(100, 100));
        EXPECT_TRUE(f.recorder.events.isEmpty());
        f.release(QPoint(100, 100));
        EXPECT_EQ((QStringList{QStringLiteral("press"), QStringLiteral("release")}), f.recorder.events);
    }
    // Held longer than the delay, the press is replayed as an ordinary click.
    {
        PageTurnFixture f(3);
        f.view->enableLongMouseClick(true);
        f.press(QPoint(100, 100));
        EXPECT_TRUE(f.recorder.events.isEmpty());
        ONDIVO_ASSERT_WAIT_EQ(f.recorder.events, QStringList{QStringLiteral("press")}, 10000);
        f.release(QPoint(100, 100));
        EXPECT_EQ((QStringList{QStringLiteral("press"), QStringLiteral("release")}), f.recorder.events);
    }
}

TEST(PageTurn, ReleasingADragCompletesOrRollsBack)
{
    struct Case {
        const char* name;
        bool holdUntilFollowing;   // the roll follows the mouse (state 1) before the release
        int endX;                  // where the mouse is before the release (viewport x)
        int flick;                 // a last quick movement before the release (px, 0 none)
        int finalPage;
    };
    const Case cases[] = {
        {"released while gliding", false, 130, 0, 1},
        {"released early without a flick", true, 125, 0, 0},
        {"released late without a flick", true, 340, 0, 1},
        {"flick against the turn past half way", true, 340, -40, 0},
        {"flick with the turn before half way", true, 125, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageTurnFixture f(3);
        PageAnimManager* anim = f.anim();
        const QPoint start(100, 150);
        f.press(start);
        f.move(QPoint(125, 150));   // beyond the drag threshold: the turn starts
        ASSERT_TRUE(anim->isAnimating());
        EXPECT_EQ(0, anim->state());
        EXPECT_EQ(1, f.view->pageSingleNumber());
        EXPECT_EQ(1, anim->animator()->directionX());
        if (c.holdUntilFollowing) {
            f.tickAfter(3.0);
            ASSERT_EQ(1, anim->state());
            f.move(QPoint(c.endX, 150));
            pageTurnNow += 0.5;   // the movement so far is older than the flick window
            f.move(QPoint(c.endX, 152));
            if (c.flick != 0)
                f.move(QPoint(c.endX + c.flick, 152));
        } else {
            f.move(QPoint(c.endX, 150));
        }
        f.release(QPoint(c.endX + c.flick, 152));
        EXPECT_EQ(2, anim->state());
        f.tickAfter(3.0);
        EXPECT_FALSE(anim->isAnimating());
        EXPECT_EQ(c.finalPage, f.view->pageSingleNumber());
    }
}

TEST(PageTurn, AnimatedPageChanges)
{
    PageTurnFixture f(4);
    f.view->setPageMultiNumCols(2);
    PageAnimManager* anim = f.anim();
    // The page shown: nothing.
    f.view->setAnimPageSingleNumber(0, 1);
    EXPECT_FALSE(anim->isAnimating());
    // A page of the same group: switched without animation.
    f.view->setAnimPageSingleNumber(1, 1);
    EXPECT_FALSE(anim->isAnimating());
    EXPECT_EQ(1, f.view->pageSingleNumber());
    // Another group: played once over the page animation duration, always horizontal with several columns.
    f.view->setPageAnimDuration(1000);
    f.view->setAnimPageSingleNumber(2, 1);
    ASSERT_TRUE(anim->isAnimating());
    EXPECT_EQ(2, anim->state());
    EXPECT_EQ(1, anim->animator()->directionX());
    EXPECT_EQ(2, f.view->pageSingleNumber());
    f.tickAfter(0.5);
    EXPECT_NEAR(0.5, anim->currentProgress(), 1e-9);
    f.tickAfter(0.6);
    EXPECT_FALSE(anim->isAnimating());
    EXPECT_EQ(2, f.view->pageSingleNumber());

    // Single pages turn along the axis asked for.
    PageTurnFixture g(3);
    struct Case {
        int axis;
        int dx;
        int dy;
    };
    const Case cases[] = {{1, 0, -1}, {0, -1, 0}, {5, 0, 0}};
    g.view->setPageSingleNumber(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        g.view->setAnimPageSingleNumber(1, c.axis);
        ASSERT_TRUE(g.anim()->isAnimating());
        EXPECT_EQ(c.dx, g.anim()->animator()->directionX());
        EXPECT_EQ(c.dy, g.anim()->animator()->directionY());
        g.tickAfter(2.0);
        EXPECT_FALSE(g.anim()->isAnimating());
        g.view->setPageSingleNumber(2);
    }
}

TEST(PageTurn, APageModeChangeEndsTheTurnAtTheNextTick)
{
    PageTurnFixture f(3);
    f.view->setAnimPageSingleNumber(2, 1);
    ASSERT_TRUE(f.anim()->isAnimating());
    f.view->setPageMode(1);
    f.tickAfter(0.02);
    EXPECT_FALSE(f.anim()->isAnimating());
    // While a page turns the zoom stays.
    f.view->setPageMode(3);
    f.view->setAnimPageSingleNumber(0, 1);
    ASSERT_TRUE(f.anim()->isAnimating());
    const double zoom = f.view->zoom();
    f.view->setZoom(zoom * 2);
    EXPECT_DOUBLE_EQ(zoom, f.view->zoom());
}

TEST(PageTurn, WithNothingToDrawThePageSwitchesWithoutAnimation)
{
    // A hidden view has no pictures to roll.
    PageTurnFixture f(3, 0.2, false);
    f.view->setAnimPageSingleNumber(2, 1);
    EXPECT_FALSE(f.anim()->isAnimating());
    EXPECT_EQ(nullptr, f.anim()->animator());
    EXPECT_EQ(2, f.view->pageSingleNumber());
}

TEST(PageTurn, SystemSteppingInPageModeOne)
{
    PageTurnFixture f(1, 0.35);
    f.view->enableMousePageMultiAnim(true);
    QScrollBar* bar = f.view->verticalScrollBar();
    ASSERT_EQ(0, f.view->horizontalScrollBar()->maximum());
    ASSERT_GT(bar->maximum(), 0);
    PageAnimManager* anim = f.anim();
    ASSERT_TRUE(anim->isSystemSteppingPossible());
    // Quiet for half a second: stepping becomes active, with one stop per system here.
    f.tickAfter(0.6);
    ASSERT_TRUE(anim->isSystemSteppingActive());
    EXPECT_EQ(3, anim->stopCount());
    EXPECT_EQ(0, anim->currentStop());
    int top = -1;
    int bottom = -1;
    anim->currentStopPixelRange(top, bottom);
    EXPECT_EQ(0, top);
    EXPECT_GT(bottom, 0);

    // A drag to the right steps to the next system.
    const QPoint start(200, 150);
    f.press(start);
    f.move(start + QPoint(30, 0));
    ASSERT_TRUE(anim->isAnimating());
    f.release(start + QPoint(30, 0));
    f.tickAfter(3.0);
    EXPECT_FALSE(anim->isAnimating());
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(1, anim->currentStop());

    // At the bottom a right drag has nowhere to go.
    bar->setValue(bar->maximum());
    f.tickAfter(0.6);
    ASSERT_TRUE(anim->isSystemSteppingActive());
    f.press(start);
    f.move(start + QPoint(30, 0));
    EXPECT_FALSE(anim->isAnimating());
    ASSERT_TRUE(f.impl()->messageManager()->isShowing());
    EXPECT_EQ(QStringLiteral("Letztes System erreicht"), f.impl()->messageManager()->text());
    f.release(start + QPoint(30, 0));
    EXPECT_EQ(bar->maximum(), bar->value());
}

TEST(PageTurn, TheCursorShowsInThePictureOfItsGroup)
{
    PageTurnFixture f(3);
    f.view->setCursorColor(QColor(0, 255, 0));
    ASSERT_EQ(0, f.view->selection().cursor.system);   // the cursor stands on page 0
    f.view->setPageAnimDuration(60000);
    f.view->setAnimPageSingleNumber(1, 0);
    PageAnimManager* anim = f.anim();
    ASSERT_TRUE(anim->isAnimating());
    const QRect cursor = f.impl()->keyboardManager()->inputCursorRect(f.view->selection(), false);
    const QRect pix = f.impl()->sceneRectToZoomRect(QRectF(cursor).translated(f.impl()->pageOrigin(0)));
    const QPoint centre = pix.translated(-f.impl()->pageZoomRect(0).topLeft()).center() + anim->animatedArea().topLeft();
    // At the start of the turn the old page shows, with its cursor.
    anim->setCurrentProgress(0.0);
    const QImage start = f.viewport()->grab().toImage();
    EXPECT_EQ(QColor(0, 255, 0), start.pixelColor(centre));
    // At its end the new page shows, where the cursor is not.
    anim->setCurrentProgress(1.0);
    const QImage end = f.viewport()->grab().toImage();
    EXPECT_NE(QColor(0, 255, 0), end.pixelColor(centre));
}

TEST(PageTurn, WaitingForMakeVisibleEndsWithTheTurnOrWithTheView)
{
    // On the library's own clock: the timer drives the turn while the wait runs.
    {
        PageTurnFixture f(3);
        setLibraryClockSource(nullptr);
        f.view->setPageAnimDuration(100);
        f.view->setAnimPageSingleNumber(2, 1);
        ASSERT_TRUE(f.anim()->isAnimating());
        // A safety net: a wait that never ended would be stopped here and fail below.
        bool rescued = false;
        // A timer of this scope: it never fires into a later test.
        QTimer timer1;
        timer1.setSingleShot(true);
        QObject::connect(&timer1, &QTimer::timeout, [&]() {
            rescued = true;
            f.anim()->stopAnimation();
        });
        timer1.start(20000);
        f.view->waitForMakeVisible();
        EXPECT_FALSE(rescued);
        EXPECT_FALSE(f.anim()->isAnimating());
        EXPECT_EQ(0, f.impl()->reentrancyCount());
        EXPECT_EQ(2, f.view->pageSingleNumber());
    }
    // The view goes away during the wait: the wait ends and touches nothing.
    {
        PageTurnFixture f(3);
        f.view->setPageAnimDuration(60000);
        f.view->setAnimPageSingleNumber(2, 1);
        ASSERT_TRUE(f.anim()->isAnimating());
        // A timer of this scope: it never fires into a later test.
        QTimer timer2;
        timer2.setSingleShot(true);
        QObject::connect(&timer2, &QTimer::timeout, [&]() { f.view.reset(); });
        timer2.start(50);
        ZoreduvView::impl(f.view.get())->waitForMakeVisible();
        EXPECT_EQ(nullptr, f.view.get());
    }
}
