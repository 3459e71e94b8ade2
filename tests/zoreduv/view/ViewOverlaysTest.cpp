// The view's overlays: the message that fades in and out, the mini scroll
// bars and the scroll shadows with their placement, colours and opacity.
#include "ViewTestSupport.h"

#include "base/ZoreduvTools.h"
#include "scoredoc/Score.h"
#include "view/MessageManager.h"
#include "view/MiniScrollBar.h"
#include "view/OpaqueWidget.h"
#include "view/ScrollShadow.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "Wait.h"

#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace viewoverlaystest {

// Shows a real view of a three-page score and checks its overlays on a clock that moves only when
// a test moves it. The fixture resets this shared time and installs it as the library's clock. A
// test then advances it and calls the message manager's fade or the view's on_timer, so fades and
// the hiding of bars are judged at exact times, not elapsed ones. Placement, visibility and
// colours are read from the overlay widgets reached through the view's impl.
double overlaysNow = 500.0;
double overlaysClock()
{
    return overlaysNow;
}

// The zoom decides what can scroll in the 400 x 300 view: at 0.45 only the vertical direction, at
// 0.02 neither.
struct OverlaysFixture : ViewTestFixture {
    explicit OverlaysFixture(double zoom)
    {
        // The time is shared by all tests and they leave it advanced, so it is set back before the
        // view can read it.
        overlaysNow = 500.0;
        setLibraryClockSource(&overlaysClock);
        score = viewTestScore(3);
        view->resize(400, 300);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        // Lowered before setZoom, so that the minimum lies below even the smallest zoom used here,
        // 0.02.
        view->setMinZoom(0.001);
        view->setZoom(zoom);
        view->show();
        // A fatal assertion returns from its function and cannot be used in a constructor, so the
        // failure is recorded and the test goes on.
        if (!QTest::qWaitForWindowExposed(view.get()))
            ADD_FAILURE() << "the view was not shown";
    }
    ~OverlaysFixture()
    {
        // The view belongs to the base and would outlive the score declared here; it goes first,
        // while its document and the test clock still exist.
        view.reset();
        setLibraryClockSource(nullptr);
    }
    std::unique_ptr<Score> score;
};

} // namespace viewoverlaystest

using namespace viewoverlaystest;

TEST(ViewOverlays, AMessageFadesInHoldsAndFadesOut)
{
    OverlaysFixture f(0.3);
    MessageManager* messages = f.impl()->messageManager();
    messages->showMessage(QStringLiteral("Erste"));
    // A QPointer becomes null when its widget is deleted, which is how the replacement is noticed
    // below; a plain pointer would dangle.
    QPointer<OpaqueWidget> first = messages->message();
    ASSERT_TRUE(first);
    overlaysNow += 1.0;
    messages->fade();
    EXPECT_DOUBLE_EQ(1.0, first->opacity());
    // A second message replaces the first at once and starts transparent.
    messages->showMessage(QStringLiteral("Zweite"));
    EXPECT_TRUE(first.isNull());
    OpaqueWidget* second = messages->message();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(QStringLiteral("Zweite"), messages->text());
    EXPECT_DOUBLE_EQ(0.0, second->opacity());
    EXPECT_EQ(f.view.get(), second->parentWidget());
    EXPECT_EQ(f.view->rect().center(), second->geometry().center());
    EXPECT_TRUE(second->isVisible());

    // Seconds since the message was shown; the opacity is compared only in rows where it is still
    // showing.
    struct Step {
        double at;
        double opacity;
        bool showing;
    };
    // Fading in takes 0.1 s, so 0.05 gives 0.5. Full opacity holds until 2.1, then 0.5 s of fading
    // out follows: at 2.35 half of it has passed, at 2.6 the message is gone.
    const Step steps[] = {
        {0.05, 0.5, true}, {0.1, 1.0, true}, {1.0, 1.0, true}, {2.1, 1.0, true},
        {2.35, 0.5, true}, {2.6, 0.0, false}, {3.0, 0.0, false},
    };
    const double shown = overlaysNow;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // Set from the start time rather than added up, so each row stands for itself.
        overlaysNow = shown + s.at;
        messages->fade();
        EXPECT_EQ(s.showing, messages->isShowing());
        if (s.showing) {
            EXPECT_NEAR(s.opacity, messages->message()->opacity(), 1e-9);
        }
    }
    // The view's timer drives the fade as well.
    messages->showMessage(QStringLiteral("Dritte"));
    overlaysNow += 0.05;
    f.impl()->on_timer();
    ASSERT_TRUE(messages->isShowing());
    EXPECT_NEAR(0.5, messages->message()->opacity(), 1e-9);
    // A changing message marks a short animation.
    EXPECT_TRUE(f.impl()->motionFlags().shortAnim);
    // Now 3.05 s after showing, past the end at 2.6.
    overlaysNow += 3.0;
    f.impl()->on_timer();
    EXPECT_FALSE(messages->isShowing());
}

TEST(ViewOverlays, MiniScrollBarsShowWhereTheViewCanScroll)
{
    OverlaysFixture f(0.45);
    MiniScrollBar* hbar = f.impl()->miniScrollBar(0);
    MiniScrollBar* vbar = f.impl()->miniScrollBar(1);
    EXPECT_FALSE(vbar->isVisible());   // mode 0: never
    // Along the bottom and right edges of the viewport, 4 pixels thick.
    const QRect v = f.view->viewport()->geometry();
    // QRect::bottom() is the last row inside, so 4 rows ending there start at bottom() - 3.
    EXPECT_EQ(QRect(v.left(), v.bottom() - 3, v.width(), 4), hbar->geometry());
    EXPECT_EQ(QRect(v.right() - 3, v.top(), 4, v.height()), vbar->geometry());

    // Horizontal mode first, then vertical.
    f.view->setMiniScroll(1, 2);
    // Only the vertical direction scrolls at this zoom.
    ASSERT_EQ(0, f.view->horizontalScrollBar()->maximum());
    ASSERT_GT(f.view->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(hbar->isVisible());
    EXPECT_TRUE(vbar->isVisible());
    // Mode 2 draws only while the view scrolled less than a second ago.
    f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->maximum() / 2);
    overlaysNow += 0.5;
    f.impl()->on_timer();
    EXPECT_TRUE(vbar->isDrawn());
    const QRectF indicator = vbar->indicatorRect();
    EXPECT_GT(indicator.top(), 0.0);
    EXPECT_LT(indicator.bottom(), vbar->height());
    // 1.1 s after the scroll: the indicator is no longer drawn, though the widget itself stays
    // visible.
    overlaysNow += 0.6;
    f.impl()->on_timer();
    EXPECT_FALSE(vbar->isDrawn());
    EXPECT_TRUE(vbar->isVisible());

    // Colour and opacity of the view reach the bars.
    f.view->setMiniScrollColor(QColor(10, 20, 30, 40));
    f.view->setViewOpacity(0.5);
    EXPECT_EQ(QColor(10, 20, 30, 40), vbar->color());
    // Read from the hidden horizontal bar, so the setting reaches bars that are not on screen too.
    EXPECT_DOUBLE_EQ(0.5, hbar->opacity());
}

TEST(ViewOverlays, ShadowsShowTheDirectionsLeftToScrollTo)
{
    OverlaysFixture f(0.45);
    f.view->enableScrollShadow(true);
    ScrollShadow* left = f.impl()->scrollShadow(0);
    ScrollShadow* right = f.impl()->scrollShadow(1);
    ScrollShadow* top = f.impl()->scrollShadow(2);
    ScrollShadow* bottom = f.impl()->scrollShadow(3);
    QScrollBar* bar = f.view->verticalScrollBar();
    struct Case {
        const char* name;
        int value;
        bool top;
        bool bottom;
    };
    // A shadow stands at an edge only while there is something beyond it, so both show only in the
    // middle.
    const Case cases[] = {
        {"at the top", bar->minimum(), false, true},
        {"in the middle", bar->maximum() / 2, true, true},
        {"at the bottom", bar->maximum(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.value);
        EXPECT_EQ(c.top, top->isVisible());
        EXPECT_EQ(c.bottom, bottom->isVisible());
        EXPECT_FALSE(left->isVisible());
        EXPECT_FALSE(right->isVisible());
    }
    const QRect v = f.view->viewport()->geometry();
    EXPECT_EQ(QRect(v.left(), v.bottom() - 14, v.width(), 15), bottom->geometry());
    EXPECT_EQ(QRect(v.left(), v.top(), 15, v.height()), left->geometry());
    f.view->setScrollShadowColor(QColor(1, 2, 3));
    EXPECT_EQ(QColor(1, 2, 3), top->color());
    // Off again: all hidden.
    f.view->enableScrollShadow(false);
    EXPECT_FALSE(top->isVisible());
    // A resize places them anew.
    f.view->resize(300, 200);
    // The new place may come only with later events, hence the wait. The shadow is placed although
    // it is hidden.
    ONDIVO_EXPECT_WAIT_EQ(bottom->geometry(), QRect(0, 200 - 15, 300, 15), 10000);
}

TEST(ViewOverlays, ADocumentThatFitsShowsNoBarsAndNoShadows)
{
    OverlaysFixture f(0.02);
    // Both bars are switched on, so mode 0 cannot be why they stay hidden.
    f.view->setMiniScroll(1, 1);
    f.view->enableScrollShadow(true);
    ASSERT_EQ(0, f.view->verticalScrollBar()->maximum());
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(f.impl()->miniScrollBar(i)->isVisible()) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(f.impl()->scrollShadow(i)->isVisible()) << i;
}

TEST(ViewOverlays, ContextClicksAreDroppedWhileAMessageShows)
{
    OverlaysFixture f(0.45);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);
    overlaysNow += 1.0;
    f.impl()->contextClick(ZoreduvView::CLICK_EMPTY, f.view->selection(), QPoint(10, 10), nullptr);
    // Proves that this very click is reported without a message, so the unchanged count below is
    // the message's doing.
    EXPECT_EQ(1, clicked.count());
    // No time passes after this, so the message is still fully transparent and already holds
    // clicks back.
    f.impl()->messageManager()->showMessage(QStringLiteral("Hinweis"));
    f.impl()->contextClick(ZoreduvView::CLICK_EMPTY, f.view->selection(), QPoint(10, 10), nullptr);
    EXPECT_EQ(1, clicked.count());
}
