// Zooming and scrolling of the score view: zoom changes and limits, the
// automatic entry into single-page display, make-visible for rectangles,
// weighted targets and selections, the page roll of make-visible, the
// manual-scroll clock, page steps of the scroll bars, the animation hints and
// the timer's backup check. Times come from a test clock.
#include "ViewTestSupport.h"

#include "api/Zoreduv.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvTools.h"
#include "interact/KeyboardManager.h"
#include "model/NoteObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "Wait.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace viewzoomscrolltest {

double zoomScrollNow = 1000.0;
double zoomScrollClock()
{
    return zoomScrollNow;
}

// A shown 400 x 300 view of a score of `pages` pages in page mode 1, on the test clock.
struct ZoomScrollFixture : ViewTestFixture {
    explicit ZoomScrollFixture(int pages, int mode = 1, double zoom = 0.3)
    {
        zoomScrollNow = 1000.0;
        setLibraryClockSource(&zoomScrollClock);
        score = viewTestScore(pages);
        view->resize(400, 300);
        view->setPageMode(mode);
        view->setDoc(score->zoreduvDoc);
        view->setZoom(zoom);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            ADD_FAILURE() << "the view was not shown";
        QCoreApplication::processEvents();
    }
    ~ZoomScrollFixture()
    {
        view.reset();
        setLibraryClockSource(nullptr);
    }
    // The page rectangle (relative to its origin) in viewport pixels.
    QRect viewportRect(int page, const QRectF& rect) const
    {
        return view->mapFromScene(rect.translated(impl()->pageOrigin(page))).boundingRect();
    }
    QPoint scroll() const { return QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()); }

    std::unique_ptr<Score> score;
};

} // namespace viewzoomscrolltest

using namespace viewzoomscrolltest;

TEST(ViewZoomScroll, ZoomChangesAndLimits)
{
    ZoomScrollFixture f(3);
    QSignalSpy zoomed(f.view.get(), &ZoreduvView::si_zoomChanged);
    // The same zoom again: nothing happens.
    f.view->setZoom(0.3);
    EXPECT_EQ(0, zoomed.count());
    // A new scale re-applies the zoom: the signal comes though the value stays.
    f.view->setPixPerMm(f.view->pixPerMm() * 1.5);
    ASSERT_EQ(1, zoomed.count());
    EXPECT_DOUBLE_EQ(0.3, zoomed.at(0).at(0).toDouble());
    EXPECT_DOUBLE_EQ(0.3, f.view->zoom());

    // The maximum wins over a larger minimum.
    f.view->setMinZoom(0.5);
    f.view->setMaxZoom(0.2);
    for (double request : {0.05, 0.3, 1.0, 8.0}) {
        f.view->setZoom(request);
        EXPECT_DOUBLE_EQ(0.2, f.view->zoom()) << request;
    }
}

TEST(ViewZoomScroll, TheWholeDocumentLimitStopsZoomingOutOnlyWhereItApplies)
{
    struct Case {
        const char* name;
        int mode;
        bool limit;
        bool stopsAtWholeDoc;
    };
    const Case cases[] = {
        {"page mode 1, limit on", 1, true, true},
        {"page mode 1, limit off", 1, false, false},
        {"page mode 2, limit on", 2, true, false},
        {"page mode 0, limit on", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomScrollFixture f(3, c.mode);
        f.view->setMinZoom(0.001);
        f.view->enableZoomWholeDocLimit(c.limit);
        const double whole = f.view->zoomForWholeDoc();
        ASSERT_GT(whole, 0.001);
        f.view->setZoom(0.001);
        EXPECT_DOUBLE_EQ(c.stopsAtWholeDoc ? whole : 0.001, f.view->zoom());
    }
    // Without a document every fitting zoom is 1.
    ViewTestFixture empty;
    EXPECT_DOUBLE_EQ(1.0, empty.view->zoomForWholeDoc());
    EXPECT_DOUBLE_EQ(1.0, empty.view->zoomForPageH());
    EXPECT_DOUBLE_EQ(1.0, empty.view->zoomForPageW(2, false));
    EXPECT_DOUBLE_EQ(1.0, empty.view->zoomForWholePages(2, true));
}

TEST(ViewZoomScroll, ZoomingOutStopsBeforeARowOfPagesAndEntersSingleGroupDisplay)
{
    ZoomScrollFixture f(3, 1, 2.0);
    f.view->setPageMultiNumCols(2);
    f.view->enablePageSingleAutoExit(true);
    f.view->enablePageSingleAutoEnter(true);
    const double row = f.view->zoomForWholePages(2, false);
    // From a large zoom, zooming far out stops just above the row's zoom.
    f.view->setZoom(row * 0.5);
    EXPECT_NEAR(row * 1.001, f.view->zoom(), 1e-12);
    // And from below it, zooming in stops just below it.
    f.view->setMinZoom(0.001);
    EXPECT_EQ(1, f.view->pageMode());

    // Page 2 (the second row) shows most.
    f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Not yet: the zoom and the scroll changed less than 0.1 s ago.
    zoomScrollNow += 0.05;
    f.impl()->on_timer();
    EXPECT_EQ(1, f.view->pageMode());
    // After 0.1 s of quiet the view animates into the single group display.
    zoomScrollNow += 0.1;
    f.impl()->on_timer();
    EXPECT_EQ(4, f.view->pageMode());
    EXPECT_EQ(2, f.view->pageSingleNumber());
    EXPECT_EQ(0, f.impl()->reentrancyCount());
    EXPECT_FALSE(f.impl()->motionFlags().animRunning);
    // The group fits: the zoom is the whole-pages zoom of the two columns.
    EXPECT_NEAR(f.view->zoomForWholePages(2, false), f.view->zoom(), 1e-9);
}

TEST(ViewZoomScroll, ZoomingFromBelowTheRowZoomStopsJustBelowIt)
{
    ZoomScrollFixture f(3, 1, 0.01);
    f.view->setMinZoom(0.001);
    f.view->setPageMultiNumCols(2);
    f.view->enablePageSingleAutoEnter(true);
    const double row = f.view->zoomForWholePages(2, false);
    f.view->setZoom(row * 3.0);
    EXPECT_NEAR(row * 0.999, f.view->zoom(), 1e-12);
}

TEST(ViewZoomScroll, ARectangleLargerThanTheAreaAlignsItsLeftAndTopEdges)
{
    ZoomScrollFixture f(3, 1, 1.0);
    const QRectF big(5000, 3000, 20000, 40000);
    f.view->makeVisible(1, big);
    const QRect r = f.viewportRect(1, big);
    EXPECT_NEAR(50, r.left(), 1);
    EXPECT_NEAR(50, r.top(), 1);

    // A visible area of the options narrows the target.
    ScoreScrollOptions options;
    options.visibleArea = QRect(100, 60, 200, 200);
    f.view->setScrollOptions(options);
    f.view->makeVisible(1, big);
    const QRect narrowed = f.viewportRect(1, big);
    EXPECT_NEAR(150, narrowed.left(), 1);
    EXPECT_NEAR(110, narrowed.top(), 1);
}

TEST(ViewZoomScroll, TwoWeightedTargetsTheFirstHasTheFinalSay)
{
    ZoomScrollFixture f(3, 1, 0.3);
    ASSERT_EQ(0, f.scroll().y());
    // B near the bottom of page 2, weighted 0.5: it pulls the view half way.
    const QRectF b(2000, 25000, 3000, 1000);
    const QRect bPix = f.impl()->sceneRectToZoomRect(b.translated(f.impl()->pageOrigin(2)));
    const double halfWay = 0.5 * (bPix.y() + bPix.height() - (300 - 50));
    // A lies in the middle of the area after that half move: it needs no shift.
    const double s = f.view->pixPerMm() * 0.01 * f.view->zoom();
    const double aTopScene = (halfWay + 140) / s - f.impl()->pageOrigin(1).y();
    const QRectF a(2000, aTopScene, 3000, 300);
    const QVector<double> weights{1.0, 0.5};
    f.view->makeVisible(QVector<int>{1, 2}, QVector<QRectF>{a, b}, &weights, nullptr);
    EXPECT_NEAR(halfWay, f.scroll().y(), 1.0);
    // The first target is inside the area, the second is not.
    const QRect aView = f.viewportRect(1, a);
    EXPECT_GE(aView.top(), 50 - 1);
    EXPECT_LE(aView.bottom(), 250 + 1);
    EXPECT_GT(f.viewportRect(2, b).bottom(), 300);

    // Invalid input leaves the view alone.
    const QPoint before = f.scroll();
    f.view->makeVisible(QVector<int>{1, 2}, QVector<QRectF>{a}, nullptr, nullptr);
    f.view->makeVisible(QVector<int>{}, QVector<QRectF>{}, nullptr, nullptr);
    f.view->makeVisible(QVector<int>{7}, QVector<QRectF>{a}, nullptr, nullptr);
    EXPECT_EQ(before, f.scroll());
}

TEST(ViewZoomScroll, TheSelectionsOwnItemIsKnownOnItsPage)
{
    ZoomScrollFixture f(3, 1, 0.6);
    ZoreduvViewImpl* impl = f.impl();
    TSelection sel;
    sel.ResetToStart(f.score->zoreduvDoc);
    sel.cursor.system = 2;
    sel.cursor.object = 2;
    sel.Reset();
    sel.MakeValid(f.score->zoreduvDoc);
    const int page = f.score->System(2)->page;
    impl->drawPage(page);
    VozOvudo* voice = f.score->VoiceAt(sel.cursor);
    ASSERT_NE(voice, nullptr);
    const NoteObj* obj = voice->GetNoteObj(sel.cursor.object);
    ASSERT_NE(obj, nullptr);
    const QGraphicsItem* item = obj->findItem(impl);
    ASSERT_NE(item, nullptr);
    const QPointF origin = impl->pageOrigin(page);

    // The note object's own item, relative to its page.
    const QRectF own = impl->selectionItemRect(sel, page);
    ASSERT_TRUE(own.isValid());
    EXPECT_EQ(own, item->sceneBoundingRect().translated(-origin));
    // Another page shows no item of the selection, nor does a page that does not exist.
    EXPECT_FALSE(impl->selectionItemRect(sel, page == 0 ? 1 : 0).isValid());
    EXPECT_FALSE(impl->selectionItemRect(sel, 99).isValid());

    // Beyond the voice's last object: a strip one unit wide at the right edge of the voice's item.
    TSelection end = sel;
    end.cursor.object = voice->NNoteObjs();
    end.Reset();
    const QGraphicsItem* voiceItem = voice->findItem(impl);
    ASSERT_NE(voiceItem, nullptr);
    const QRectF strip = impl->selectionItemRect(end, page);
    ASSERT_TRUE(strip.isValid());
    EXPECT_DOUBLE_EQ(strip.width(), 1.0);
    EXPECT_DOUBLE_EQ(strip.right(), voiceItem->sceneBoundingRect().right() - origin.x());

    // Bringing the selection into view takes its item along.
    f.view->makeVisible(sel, true);
    const QRect onScreen = f.viewportRect(page, own);
    EXPECT_TRUE(f.view->viewport()->rect().contains(onScreen)) << onScreen.top() << " " << onScreen.bottom();
}

TEST(ViewZoomScroll, ARangeIsMadeVisibleOnlyWithForce)
{
    ZoomScrollFixture f(3, 1, 0.6);
    ASSERT_EQ(0, f.scroll().y());
    TSelection range;
    range.ResetToStart(f.score->zoreduvDoc);
    range.anchor.system = 2;
    range.cursor.system = 2;
    range.anchor.object = 0;
    range.cursor.object = 2;
    range.MakeValid(f.score->zoreduvDoc);
    ASSERT_NE(range.anchor, range.cursor);
    f.view->makeVisible(range, false);
    EXPECT_EQ(0, f.scroll().y());
    f.view->makeVisible(range, true);
    EXPECT_GT(f.scroll().y(), 0);
    // The cursor now lies inside the viewport.
    const QRect cursor = f.impl()->keyboardManager()->inputCursorRect(range, false);
    const QRect onScreen = f.viewportRect(2, QRectF(cursor));
    EXPECT_TRUE(f.view->viewport()->rect().contains(onScreen)) << onScreen.top() << " " << onScreen.bottom();
    // showPage brings a page's top into sight.
    f.impl()->showPage(0);
    EXPECT_EQ(0, f.scroll().y());
}

TEST(ViewZoomScroll, TargetsOnTwoPagesRollTheSinglePageTowardsTheGap)
{
    ZoomScrollFixture f(3, 3, 0.3);
    f.view->setPageSingleNumber(1);
    ScoreScrollOptions options;
    options.setSmooth();
    options.smooth = false;
    f.view->setScrollOptions(options);
    PageAnimManager* anim = f.impl()->pageAnimManager();
    // The first target in the lower half of page 1, the second in the upper half of page 2.
    const QRectF lower(2000, 20000, 4000, 1000);
    const QRectF upper(2000, 3000, 4000, 1000);
    f.view->makeVisible(QVector<int>{1, 2}, QVector<QRectF>{lower, upper}, nullptr, nullptr);
    int dx = 0;
    int dy = 0;
    ASSERT_TRUE(anim->isFocusAnimation(&dx, &dy));
    EXPECT_EQ(0, dx);
    EXPECT_EQ(1, dy);
    EXPECT_EQ(0, anim->state());
    EXPECT_EQ(1, anim->animatedFromPage());
    EXPECT_EQ(2, f.view->pageSingleNumber());
    // A partial roll: the fold stops between the targets.
    EXPECT_GT(anim->targetProgress(), 0.0);
    EXPECT_LT(anim->targetProgress(), 1.0);
    // The roll glides and waits there.
    zoomScrollNow += 5.0;
    f.impl()->on_timer();
    EXPECT_EQ(0, anim->state());
    EXPECT_DOUBLE_EQ(anim->targetProgress(), anim->currentProgress());
    // Completed on request.
    f.view->finishMakeVisible();
    EXPECT_EQ(2, anim->state());
    zoomScrollNow += 5.0;
    f.impl()->on_timer();
    EXPECT_FALSE(anim->isAnimating());
    EXPECT_EQ(2, f.view->pageSingleNumber());

    // Without the page animation option the single page just follows the first target.
    options.pageAnimation = false;
    f.view->setScrollOptions(options);
    f.view->makeVisible(QVector<int>{0, 2}, QVector<QRectF>{lower, upper}, nullptr, nullptr);
    EXPECT_FALSE(anim->isAnimating());
    EXPECT_EQ(0, f.view->pageSingleNumber());
}

TEST(ViewZoomScroll, ManualScrollClock)
{
    ZoomScrollFixture f(3);
    f.view->resetManualScroll();
    EXPECT_EQ(std::numeric_limits<double>::max(), f.view->lastManualScrollTime());
    f.view->triggerManualScroll();
    zoomScrollNow += 2.5;
    EXPECT_DOUBLE_EQ(2.5, f.view->lastManualScrollTime());
    // While the user holds a slider the clock reads 0, and the tick records the scroll.
    f.view->verticalScrollBar()->setSliderDown(true);
    EXPECT_EQ(0.0, f.view->lastManualScrollTime());
    f.impl()->on_timer();
    f.view->verticalScrollBar()->setSliderDown(false);
    zoomScrollNow += 1.0;
    EXPECT_DOUBLE_EQ(1.0, f.view->lastManualScrollTime());
}

TEST(ViewZoomScroll, PageStepsOfTheScrollBarsMoveByThreeQuartersOfTheViewport)
{
    ZoomScrollFixture f(3, 1, 1.0);
    f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QCoreApplication::processEvents();
    QScrollBar* vbar = f.view->verticalScrollBar();
    QScrollBar* hbar = f.view->horizontalScrollBar();
    f.view->resetManualScroll();
    struct Case {
        const char* name;
        QScrollBar* bar;
        bool forward;
    };
    const Case cases[] = {
        {"down", vbar, true},
        {"up", vbar, false},
        {"right", hbar, true},
        {"left", hbar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.bar == vbar;
        const int extent = vertical ? f.view->viewport()->height() : f.view->viewport()->width();
        c.bar->setValue(c.forward ? c.bar->minimum() : c.bar->maximum());
        const int before = c.bar->value();
        // A click into the bar's page area below or right of the slider, or above or left of it.
        const QPoint at = vertical ? QPoint(c.bar->width() / 2, c.forward ? c.bar->height() - 25 : 25)
                                   : QPoint(c.forward ? c.bar->width() - 25 : 25, c.bar->height() / 2);
        QTest::mouseClick(c.bar, Qt::LeftButton, Qt::NoModifier, at);
        const int step = int(std::lround(0.75 * extent));
        EXPECT_EQ(before + (c.forward ? step : -step), c.bar->value());
        // The step counts as the user's scroll, just now.
        EXPECT_DOUBLE_EQ(0.0, f.view->lastManualScrollTime());
    }
    // Keyboard navigation.
    f.impl()->scrollToEnd(true);
    EXPECT_EQ(QPoint(hbar->maximum(), vbar->maximum()), f.scroll());
    f.impl()->scrollToStart(false);
    EXPECT_EQ(QPoint(0, vbar->maximum()), f.scroll());
    f.impl()->scrollToStart(true);
    f.impl()->scrollByViewportFraction(0.5);
    EXPECT_EQ(int(std::lround(0.5 * f.view->viewport()->height())), vbar->value());
}

TEST(ViewZoomScroll, AnimationHints)
{
    ZoomScrollFixture f(2);
    f.view->enablePixCache(true);
    ZoreduvViewImpl* impl = f.impl();
    // A long animation brackets the change.
    f.view->startAnim(false);
    EXPECT_TRUE(impl->isTilesShown());
    EXPECT_FALSE(impl->isIncompleteTilesAllowed());
    f.view->startAnim(true);
    EXPECT_TRUE(impl->isIncompleteTilesAllowed());
    f.view->startAnim(false);   // tiles stay allowed while it runs
    EXPECT_TRUE(impl->isIncompleteTilesAllowed());
    f.view->stopAnim();
    EXPECT_FALSE(impl->isTilesShown());
    // A short one expires 0.5 s after its last trigger.
    f.view->triggerAnim();
    zoomScrollNow += 0.3;
    f.view->triggerAnim(false);
    EXPECT_TRUE(impl->isIncompleteTilesAllowed());
    zoomScrollNow += 0.4;
    impl->on_timer();
    EXPECT_TRUE(impl->isTilesShown());
    zoomScrollNow += 0.11;
    impl->on_timer();
    EXPECT_FALSE(impl->isTilesShown());
    f.view->triggerAnim(false);
    EXPECT_FALSE(impl->isIncompleteTilesAllowed());
}

TEST(ViewZoomScroll, TheBackupCheckRunsOnlyUnderItsFourConditions)
{
    ZoomScrollFixture f(1);
    QTemporaryDir dir;
    f.library.setSpecialDir(Zoreduv::SpecialDirBackups, dir.filePath(QStringLiteral("Sicherungen")));
    ZoreduvPropsGeneral props = f.library.propsGeneral();
    props.autoBackup = true;
    props.autoBkTime = 1;
    f.library.setPropsGeneral(props);
    f.score->pathName = dir.filePath(QStringLiteral("Stueck.zrdx"));
    int queries = 0;
    QObject::connect(f.score->zoreduvDoc, &ZoreduvDoc::si_queryAutoBackupAllowed, [&queries](const QString&, bool& allowed) {
        ++queries;
        allowed = false;   // nothing is written
    });
    f.view->setFocus();
    ONDIVO_ASSERT_WAIT_TRUE(f.view->hasFocus(), 10000);
    struct Case {
        const char* name;
        bool flag;
        bool focus;
        bool editor;
        bool runs;
    };
    const Case cases[] = {
        {"all four", true, true, false, true},
        {"backups not allowed by the flags", false, true, false, false},
        {"no keyboard focus", true, false, false, false},
        {"an editor open", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.score->zoreduvDoc->setModified(QStringLiteral("Bearbeitung"));
        zoomScrollNow += 120.0;
        f.view->setInteractionFlags(0x200, c.flag ? 0x200 : 0);
        if (!c.focus)
            f.view->clearFocus();
        f.impl()->keyboardManager()->setEditorOpen(c.editor);
        const int before = queries;
        f.impl()->on_timer();
        EXPECT_EQ(c.runs ? before + 1 : before, queries);
        f.impl()->keyboardManager()->setEditorOpen(false);
        f.view->setFocus();
        ONDIVO_ASSERT_WAIT_TRUE(f.view->hasFocus(), 10000);
    }
    // Without a score there is nothing to back up.
    f.view->setDoc(nullptr);
    zoomScrollNow += 120.0;
    const int before = queries;
    f.impl()->on_timer();
    EXPECT_EQ(before, queries);
}

TEST(ViewZoomScroll, TheAnimatedEntryZoomsOntoThePage)
{
    ZoomScrollFixture f(3, 1, 1.5);
    f.view->enablePageSingleAutoExit(true);
    QSignalSpy zoomed(f.view.get(), &ZoreduvView::si_zoomChanged);
    f.view->enterAnimPageSingleMode(1, 1, false);
    // The zoom moved in steps of the animation, not in one jump.
    EXPECT_GT(zoomed.count(), 2);
    EXPECT_EQ(3, f.view->pageMode());
    EXPECT_EQ(1, f.view->pageSingleNumber());
    EXPECT_NEAR(f.view->zoomForWholePages(1, false), f.view->zoom(), 1e-9);
    EXPECT_EQ(0, f.impl()->reentrancyCount());
    EXPECT_FALSE(f.impl()->motionFlags().animRunning);

    // Without auto exit the mode switches at once.
    ZoomScrollFixture g(3, 1, 1.5);
    QSignalSpy direct(g.view.get(), &ZoreduvView::si_zoomChanged);
    g.view->enterAnimPageSingleMode(2, 1, false);
    EXPECT_EQ(3, g.view->pageMode());
    EXPECT_EQ(2, g.view->pageSingleNumber());
    EXPECT_DOUBLE_EQ(1.5, g.view->zoom());
}

TEST(ViewZoomScroll, AViewDestroyedDuringTheZoomAnimationEndsTheWait)
{
    ZoomScrollFixture f(3, 1, 1.5);
    f.view->enablePageSingleAutoExit(true);
    bool destroyed = false;
    // A timer of this scope: it never fires into a later test.
    QTimer timer1;
    timer1.setSingleShot(true);
    QObject::connect(&timer1, &QTimer::timeout, [&]() {
        f.view.reset();
        destroyed = true;
    });
    timer1.start(100);
    ZoreduvView::impl(f.view.get())->enterAnimPageSingleMode(1, 1, false);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(nullptr, f.view.get());
}
