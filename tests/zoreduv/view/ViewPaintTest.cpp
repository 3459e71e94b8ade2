// The score view's painting: pages built on first need, the direct and lazy
// tile paths, the display decision over the motion flags, paper and
// background in single-page display, the host's paint and the document
// update delay.
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "../scoreedit/ScoreCommandTestSupport.h"

#include "base/ZoreduvTools.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "view/PageItem.h"
#include "view/PixAreaCache.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace viewpainttest {

double g_fakeNow = 1000.0;
double fakeClock()
{
    return g_fakeNow;
}

// Paints the viewport once, as the screen would, and returns its picture.
QImage paintViewport(ZoreduvView* view)
{
    return view->viewport()->grab().toImage();
}

struct TileCounter {
    explicit TileCounter(ZoreduvViewImpl* impl)
    {
        QObject::connect(impl->pixCache(), &PixAreaCache::si_createTile,
                         [this](const QRect& r, QPixmap*) { tiles.append(r); });
    }
    QList<QRect> tiles;
};

// A shown view of a score of `pages` pages in page mode 1, one column.
struct PaintFixture : ViewTestFixture {
    explicit PaintFixture(int pages)
    {
        score = viewTestScore(pages);
        view->resize(400, 300);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        view->setZoom(0.3);
        view->show();
        QTest::qWaitForWindowExposed(view.get());
    }
    std::unique_ptr<Score> score;
};

} // namespace viewpainttest

using namespace viewpainttest;

TEST(ViewPaint, WithoutCacheAPageIsBuiltDuringTheFirstPaintThatShowsIt)
{
    PaintFixture f(3);
    f.view->centerOn(f.impl()->pageItem(0)->sceneBoundingRect().center());
    paintViewport(f.view.get());
    // Showing the view painted the first page; the last one was never shown.
    EXPECT_TRUE(f.impl()->isPageBuilt(0));
    EXPECT_FALSE(f.impl()->isPageBuilt(2));

    QSignalSpy drawing(f.view.get(), &ZoreduvView::si_pageDrawing);
    QSignalSpy drawn(f.view.get(), &ZoreduvView::si_pageDrawn);
    f.view->centerOn(f.impl()->pageItem(2)->sceneBoundingRect().center());
    EXPECT_FALSE(f.impl()->isPageBuilt(2));   // scrolling alone builds nothing
    paintViewport(f.view.get());
    paintViewport(f.view.get());
    EXPECT_TRUE(f.impl()->isPageBuilt(2));
    QList<int> pages;
    for (const QList<QVariant>& args : drawing)
        pages << args.at(0).toInt();
    // Each page once; the page between may have been reached by the viewport's edge.
    EXPECT_EQ(1, pages.count(2));
    EXPECT_EQ(0, pages.count(0));
    ASSERT_EQ(drawing.count(), drawn.count());
    for (int i = 0; i < drawn.count(); ++i)
        EXPECT_EQ(drawing.at(i).at(0), drawn.at(i).at(0));
}

TEST(ViewPaint, ForcePageDrawBuildsOnceAndIgnoresPagesOutside)
{
    PaintFixture f(2);
    QSignalSpy drawing(f.view.get(), &ZoreduvView::si_pageDrawing);
    QSignalSpy drawn(f.view.get(), &ZoreduvView::si_pageDrawn);
    for (int page : {1, 1, 2, -1, 7})
        f.view->forcePageDraw(page);
    ASSERT_EQ(1, drawing.count());
    EXPECT_EQ(1, drawn.count());
    EXPECT_EQ(1, drawn.at(0).at(0).toInt());

    // Without a score nothing happens.
    f.view->setDoc(nullptr);
    f.view->forcePageDraw(0);
    EXPECT_EQ(1, drawing.count());
}

TEST(ViewPaint, CacheOnAndNothingMovingRendersTheCoveredTilesInEveryPaint)
{
    PaintFixture f(2);
    f.view->enablePixCache(true);
    ASSERT_TRUE(f.view->isPixCacheEnabled());
    EXPECT_EQ(f.impl()->sceneZoomSize(), f.impl()->pixCache()->areaSize());
    TileCounter counter(f.impl());
    QSignalSpy drawing(f.view.get(), &ZoreduvView::si_pageDrawing);
    f.view->centerOn(f.impl()->pageItem(0)->sceneBoundingRect().center());
    const QImage first = paintViewport(f.view.get());
    const int perPaint = counter.tiles.size();
    // Every tile under the viewport, each once.
    const QSize o = f.impl()->scrollOffset();
    const QRect shown = QRect(QPoint(o.width(), o.height()), f.view->viewport()->size())
                            .intersected(QRect(QPoint(0, 0), f.impl()->pixCache()->areaSize()));
    const QSize t = f.impl()->pixCache()->tileSize();
    const int expected = (shown.right() / t.width() - shown.left() / t.width() + 1)
                         * (shown.bottom() / t.height() - shown.top() / t.height() + 1);
    EXPECT_EQ(expected, perPaint);
    EXPECT_GE(perPaint, 2);
    EXPECT_GE(drawing.count(), 1);   // tile rendering built the page
    paintViewport(f.view.get());
    EXPECT_EQ(2 * perPaint, counter.tiles.size());

    // The tiles show the scene: the same picture as the live items.
    f.view->enablePixCache(false);
    const QImage live = paintViewport(f.view.get());
    ASSERT_EQ(first.size(), live.size());
    int differing = 0;
    for (int y = 0; y < live.height(); y += 7)
        for (int x = 0; x < live.width(); x += 7)
            differing += first.pixel(x, y) != live.pixel(x, y) ? 1 : 0;
    EXPECT_LT(differing, 20);
}

TEST(ViewPaint, SmallTilesChangeTheTileSize)
{
    PaintFixture f(1);
    EXPECT_EQ(QSize(200, 200), f.impl()->pixCache()->tileSize());
    f.view->setPixTileSmall(true);
    EXPECT_TRUE(f.view->isPixTileSmall());
    EXPECT_EQ(QSize(50, 50), f.impl()->pixCache()->tileSize());
    f.view->enablePixTileMode(true);
    EXPECT_TRUE(f.view->isPixTileModeEnabled());
}

TEST(ViewPaint, DisplayDecisionOverTheMotionFlags)
{
    struct Case {
        const char* name;
        ZoreduvViewImpl::MotionFlags motion;
        bool cache;
        bool shown;
        bool incomplete;
    };
    auto flags = [](bool scroll, bool autoScroll, bool pinch, bool anim, bool animHint, bool shortAnim,
                    bool shortHint) {
        ZoreduvViewImpl::MotionFlags m;
        m.scrollerMoving = scroll;
        m.autoScroll = autoScroll;
        m.pinch = pinch;
        m.animRunning = anim;
        m.animHint = animHint;
        m.shortAnim = shortAnim;
        m.shortAnimHint = shortHint;
        return m;
    };
    const Case cases[] = {
        {"nothing moves", flags(false, false, false, false, false, false, false), true, false, false},
        {"scroller", flags(true, false, false, false, false, false, false), true, true, true},
        {"edge scroll", flags(false, true, false, false, false, false, false), true, true, true},
        {"pinch", flags(false, false, true, false, false, false, false), true, true, true},
        {"long animation, tiles complete", flags(false, false, false, true, false, false, false), true, true, false},
        {"long animation, tiles may lag", flags(false, false, false, true, true, false, false), true, true, true},
        {"short animation, tiles complete", flags(false, false, false, false, false, true, false), true, true, false},
        {"short animation, tiles may lag", flags(false, false, false, false, false, true, true), true, true, true},
        {"cache off", flags(true, true, true, true, true, true, true), false, false, false},
    };
    // The test clock stands still: a short animation marked through its
    // trigger does not expire at a timer tick meanwhile.
    setLibraryClockSource(&fakeClock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintFixture f(1);
        f.view->enablePixCache(c.cache);
        f.impl()->motionFlags() = c.motion;
        if (c.motion.shortAnim)
            f.impl()->triggerAnim(c.motion.shortAnimHint);
        f.impl()->adaptShowPixCache();
        EXPECT_EQ(c.shown, f.impl()->isTilesShown());
        if (c.shown)
            EXPECT_EQ(c.incomplete, f.impl()->isIncompleteTilesAllowed());
        EXPECT_EQ(!c.shown, f.impl()->isHoverFeedbackActive());
        // A running interaction keeps the live items on screen.
        f.impl()->beginInteraction(false);
        EXPECT_FALSE(f.impl()->isTilesShown());
        // A timer step meanwhile ends an edge scroll that no drag holds; the
        // motion is set again so that only the interaction's end is judged.
        f.impl()->motionFlags() = c.motion;
        f.impl()->endInteraction();
        EXPECT_EQ(c.shown, f.impl()->isTilesShown());
    }
    setLibraryClockSource(nullptr);
}

TEST(ViewPaint, LeavingTheTilesRefitsTheCacheAfterAZoomChange)
{
    PaintFixture f(2);
    f.view->enablePixCache(true);
    // A stave row of the first page, as the item builders make them.
    auto* stave = new StaveItem(f.score->System(0)->GetStave(0), f.impl(), QPoint(0, 0), 100, 5100);
    stave->setParentItem(f.impl()->pageItem(0));
    stave->setStrongHover();   // a highlight of the live display
    ASSERT_TRUE(stave->isHover());
    f.impl()->motionFlags().pinch = true;
    f.impl()->adaptShowPixCache();
    ASSERT_TRUE(f.impl()->isTilesShown());
    const QSize before = f.impl()->pixCache()->areaSize();
    f.view->setZoom(0.45);   // while pinching the cache keeps its old zoom and paints scaled
    EXPECT_EQ(before, f.impl()->pixCache()->areaSize());
    EXPECT_NE(f.impl()->sceneZoomSize(), f.impl()->pixCache()->areaSize());
    TileCounter counter(f.impl());
    paintViewport(f.view.get());
    EXPECT_LE(counter.tiles.size(), 1);   // lazy: at most one tile per paint

    f.impl()->motionFlags().pinch = false;
    f.impl()->adaptShowPixCache();
    EXPECT_FALSE(f.impl()->isTilesShown());
    EXPECT_EQ(f.impl()->sceneZoomSize(), f.impl()->pixCache()->areaSize());
    EXPECT_FALSE(stave->isHover());   // no stale highlight left from before the tiles
}

TEST(ViewPaint, SinglePageModeFillsPaperOnlyOnItsPage)
{
    PaintFixture f(3);
    f.view->setGroundColor(QColor(10, 200, 10));
    f.view->setPaperColor(QColor(250, 250, 200));
    f.view->setPageMode(3);
    f.view->setPageSingleNumber(1);
    f.view->setZoom(0.2);
    f.view->enablePixCache(true);
    f.view->enablePixTileMode(true);
    f.impl()->motionFlags().scrollerMoving = true;
    f.impl()->adaptShowPixCache();
    ASSERT_TRUE(f.impl()->isTilesShown());
    const QImage img = paintViewport(f.view.get());
    const QRect page = f.impl()->pageZoomRect(1).translated(-f.impl()->scrollOffset().width(),
                                                             -f.impl()->scrollOffset().height());
    ASSERT_TRUE(img.rect().contains(page.center()));
    EXPECT_EQ(QColor(250, 250, 200).rgb(), img.pixel(page.center()));
    // Left and right of the single page only background shows, even where a neighbouring page lies.
    const QPoint outside(page.left() - 3, page.center().y());
    ASSERT_TRUE(img.rect().contains(outside));
    EXPECT_NE(QColor(250, 250, 200).rgb(), img.pixel(outside));
    const QRect other = f.impl()->pageZoomRect(2).translated(-f.impl()->scrollOffset().width(),
                                                              -f.impl()->scrollOffset().height());
    const QPoint onOther(other.left() + 5, other.center().y());
    if (img.rect().contains(onOther))
        EXPECT_NE(QColor(250, 250, 200).rgb(), img.pixel(onOther));
}

TEST(ViewPaint, HostPaintComesOncePerViewportPaintAndNeverIntoATile)
{
    for (bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        PaintFixture f(2);
        f.view->enablePixCache(cache);
        int calls = 0;
        int tileCalls = 0;
        QObject::connect(f.view.get(), &ZoreduvView::si_userPaint, [&](QPainter* p) {
            ++calls;
            if (f.impl()->isRenderingTile())
                ++tileCalls;
            p->fillRect(QRect(0, 0, 4, 4), Qt::red);
        });
        const QImage img = paintViewport(f.view.get());
        EXPECT_EQ(1, calls);
        EXPECT_EQ(0, tileCalls);
        EXPECT_EQ(QColor(Qt::red).rgb(), img.pixel(1, 1));
        paintViewport(f.view.get());
        EXPECT_EQ(2, calls);
    }
}

TEST(ViewPaint, DocumentUpdateDelayKeepsTheOldPictureUntilItHasPassed)
{
    setLibraryClockSource(&fakeClock);
    {
        PaintFixture f(2);
        // The pages show no music: only the timing of their picture counts here.
        for (int p = 0; p < f.impl()->pageCount(); ++p)
            f.impl()->setPageBuilt(p);
        f.view->enablePixCache(true);
        f.view->setDocUpdateDelay(1.0);
        paintViewport(f.view.get());   // the picture of the pages
        TileCounter counter(f.impl());
        f.view->invalidatePages();     // an edit that keeps the scene size
        ASSERT_TRUE(f.impl()->isRefreshPending());
        EXPECT_DOUBLE_EQ(g_fakeNow + 1.0, f.impl()->refreshDeadline());
        paintViewport(f.view.get());
        EXPECT_TRUE(counter.tiles.isEmpty());
        g_fakeNow += 0.5;
        f.impl()->on_timer();
        paintViewport(f.view.get());
        EXPECT_TRUE(counter.tiles.isEmpty());
        EXPECT_TRUE(f.impl()->isRefreshPending());

        g_fakeNow += 0.6;
        f.impl()->refreshDeadlineStep();
        EXPECT_DOUBLE_EQ(0.0, f.impl()->refreshDeadline());
        // Now the picture is replaced lazily, one tile per paint, until all are current.
        paintViewport(f.view.get());
        EXPECT_EQ(1, counter.tiles.size());
        for (int i = 0; i < 40 && f.impl()->isRefreshPending(); ++i)
            paintViewport(f.view.get());
        EXPECT_FALSE(f.impl()->isRefreshPending());

        // Without a delay the replacement starts at the next paint.
        f.view->setDocUpdateDelay(0.0);
        f.view->invalidatePages();
        EXPECT_DOUBLE_EQ(0.0, f.impl()->refreshDeadline());
        const int before = counter.tiles.size();
        paintViewport(f.view.get());
        EXPECT_EQ(before + 1, counter.tiles.size());
    }
    setLibraryClockSource(nullptr);
}

TEST(ViewPaint, PrefetchRendersTheTileNearestTheVisibleCentre)
{
    setLibraryClockSource(&fakeClock);
    {
        PaintFixture f(2);
        TileCounter counter(f.impl());
        g_fakeNow += 1.0;
        EXPECT_FALSE(f.impl()->prefetchStep());   // cache off
        f.view->enablePixCache(true);
        g_fakeNow += 1.0;
        ASSERT_TRUE(f.impl()->prefetchStep());
        ASSERT_EQ(1, counter.tiles.size());
        const QSize o = f.impl()->scrollOffset();
        const QSize v = f.view->viewport()->size();
        const QPoint centre(o.width() + v.width() / 2, o.height() + v.height() / 2);
        const QSize t = f.impl()->pixCache()->tileSize();
        const QPoint tileOfCentre(qBound(0, centre.x() / t.width(), f.impl()->pixCache()->columns() - 1),
                                  qBound(0, centre.y() / t.height(), f.impl()->pixCache()->rows() - 1));
        EXPECT_EQ(f.impl()->pixCache()->tileRect(tileOfCentre.x(), tileOfCentre.y()), counter.tiles.first())
            << o.width() << "," << o.height() << " " << v.width() << "x" << v.height() << " area "
            << f.impl()->pixCache()->areaSize().width() << "x" << f.impl()->pixCache()->areaSize().height();
        // Not again within 10 ms of the last tile.
        EXPECT_FALSE(f.impl()->prefetchStep());
        // Never while tiles are shown.
        g_fakeNow += 1.0;
        f.impl()->motionFlags().scrollerMoving = true;
        f.impl()->adaptShowPixCache();
        EXPECT_FALSE(f.impl()->prefetchStep());
    }
    setLibraryClockSource(nullptr);
}

TEST(ViewPaint, AZoomChangeKeepsTheVisiblePictureInStaleTiles)
{
    PaintFixture f(2);
    f.view->enablePixCache(true);
    paintViewport(f.view.get());   // current tiles under the viewport
    PixAreaCache* cache = f.impl()->pixCache();
    const QSize before = cache->areaSize();
    f.view->setZoom(0.45);
    EXPECT_EQ(f.impl()->sceneZoomSize(), cache->areaSize());
    EXPECT_NE(before, cache->areaSize());
    // The picture shown before, scaled, went into the resized cache as stale tiles.
    int stale = 0;
    int current = 0;
    for (int c = 0; c < cache->columns(); ++c) {
        for (int r = 0; r < cache->rows(); ++r) {
            stale += cache->tileState(c, r) == PixAreaCache::TILE_STALE ? 1 : 0;
            current += cache->tileState(c, r) == PixAreaCache::TILE_CURRENT ? 1 : 0;
        }
    }
    EXPECT_GT(stale, 0);
    EXPECT_EQ(0, current);
    // The next still paint renders them again.
    TileCounter counter(f.impl());
    paintViewport(f.view.get());
    EXPECT_GE(counter.tiles.size(), stale);
}

TEST(ViewPaint, PrintSourceRectangleFollowsThePaperWithinOneMillimetre)
{
    PaintFixture f(1);
    struct Case {
        const char* name;
        QSizeF paperMm;
        QMarginsF marginsMm;
        QSizeF sourceSize;   // hundredths of a millimetre
        QSizeF targetSize;   // of a 1000 x 1000 target
    };
    const Case cases[] = {
        {"same paper", {210, 297}, {0, 0, 0, 0}, {21000, 29700}, {1000, 1000}},
        {"margins cut the page", {210, 297}, {10, 10, 10, 10}, {19000, 27700}, {1000, 1000}},
        {"within 1 mm: scaled to fit", {210.8, 297.8}, {0, 0, 0, 0}, {21000, 29700}, {1000, 1000}},
        {"smaller paper: cut at natural size", {200, 297}, {0, 0, 0, 0}, {21000 * 20000.0 / 21000, 29700 * 20000.0 / 21000},
         {1000, 1000}},
        {"larger paper: page in the top left", {220, 310}, {0, 0, 0, 0}, {21000, 29700},
         {1000 / (31000.0 / 29700), 1000 / (31000.0 / 29700)}},   // the height decides
    };
    const QPoint origin = f.view->pageOrigin(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPageLayout layout(QPageSize(c.paperMm, QPageSize::Millimeter), QPageLayout::Portrait, c.marginsMm,
                                 QPageLayout::Millimeter, QMarginsF());
        QRectF target(0, 0, 1000, 1000);
        const QRectF source = f.impl()->printSourceRect(0, layout, target);
        EXPECT_NEAR(c.sourceSize.width(), source.width(), 0.5);
        EXPECT_NEAR(c.sourceSize.height(), source.height(), 0.5);
        EXPECT_NEAR(c.targetSize.width(), target.width(), 0.01);
        EXPECT_NEAR(c.targetSize.height(), target.height(), 0.01);
        const QRect page = f.score->PageRect(0, true);
        EXPECT_NEAR(origin.x() + page.x() + c.marginsMm.left() * 100, source.x(), 0.5);
        EXPECT_NEAR(origin.y() + page.y() + c.marginsMm.top() * 100, source.y(), 0.5);
    }
}

namespace viewpainttest {

// What the screen shows of a shown view: the picture its last paints left,
// not a paint made for the question.
QImage screenOf(ZoreduvView* view)
{
    return QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
}

// Counts the paint events of the widget it filters.
struct ViewportPaints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace viewpainttest

TEST(ViewPaint, AnEditedPageInSightIsShownWithItsNewItems)
{
    // A shown view without cache on the first notes of a page, N held and Up
    // pressed once and twice without the event loop in between: the stem
    // grows. The page's items are then built again by the paint that shows
    // them: the screen shows the edited page as a paint made afresh shows it.
    for (int edits : {1, 2}) {
        SCOPED_TRACE(edits);
        ViewTestFixture f;
        auto score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d e f |"),
                                               QStringLiteral("treble 4/4 g4 a b c5 |")});
        f.view->resize(400, 300);
        f.view->setPageMode(1);
        f.view->setDoc(score->zoreduvDoc);
        f.view->setZoom(1.0);
        f.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
        const QRectF notes = f.impl()->noteObjItemRect(TPos(0, 0, 0, 1, 0, 0, 0), -1)
                                 | f.impl()->noteObjItemRect(TPos(0, 0, 0, 2, 0, 0, 0), -1);
        ASSERT_FALSE(notes.isEmpty());
        ViewportPaints paints;
        f.view->viewport()->installEventFilter(&paints);
        f.view->centerOn(notes.center());
        f.view->viewport()->update();
        ASSERT_TRUE(testsupport::waitUntil([&] { return paints.count > 0; }, 10000));
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        const QImage before = screenOf(f.view.get());
        ASSERT_FALSE(before.isNull());
        paints.count = 0;

        // N held and Up: the stem of the chord at the cursor grows a step.
        f.view->setInteractionFlags(0x200 | 0x800, 0x200 | 0x800);
        f.view->setKeyboardFlags(0x3FFFFFFF);
        TSelection sel;
        sel.anchor = sel.cursor = TPos(0, 0, 0, 1, 0, 0, 0);
        sel.MakeValid(score->zoreduvDoc);
        f.view->setSelection(sel, false, false);
        QKeyEvent pressN(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
        QApplication::sendEvent(f.view.get(), &pressN);
        for (int k = 0; k < edits; ++k) {
            QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(f.view.get(), &up);
            QKeyEvent upRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(f.view.get(), &upRelease);
        }
        // The page is built again by the paint that shows it.
        f.impl()->invalidatePages(0, 0);
        EXPECT_FALSE(f.impl()->isPageBuilt(0));
        ASSERT_TRUE(testsupport::waitUntil([&] { return f.impl()->isPageBuilt(0) && paints.count > 0; }, 10000));
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        const QImage after = screenOf(f.view.get());
        QKeyEvent releaseN(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
        QApplication::sendEvent(f.view.get(), &releaseN);
        const QImage fresh = f.view->grab().toImage().convertToFormat(after.format());
        ASSERT_EQ(after.size(), fresh.size());
        EXPECT_NE(after, before);
        EXPECT_EQ(after, fresh);
    }
}

TEST(ViewPaint, TheGroundShowsAroundThePagesAndNowhereUnpainted)
{
    // Whole pages in sight with ground around them, in the page mode and in
    // the continuous mode, painted first and again after the pages were
    // built anew: outside the pages the screen shows the ground, nowhere the
    // viewport's own background (magenta), and along the edges of a page
    // nothing of it mixed in either (ground, paper and frame all have at
    // least as much green as red or blue, and so has every mix of them).
    const QColor ground(10, 200, 10);
    const QColor paper(250, 250, 200);
    const QColor unpainted(255, 0, 255);
    struct Row {
        int pageMode;
        double zoom;
    };
    for (const Row& row : {Row{1, 0.3}, Row{1, 0.17}, Row{0, 0.3}}) {
        SCOPED_TRACE(row.pageMode);
        SCOPED_TRACE(row.zoom);
        ViewTestFixture f;
        auto score = viewTestScore(2);
        f.view->resize(400, 300);
        f.view->setPageMode(row.pageMode);
        f.view->setGroundColor(ground);
        f.view->setNoPageGroundColor(ground);
        f.view->setPaperColor(paper);
        QPalette palette = f.view->viewport()->palette();
        palette.setColor(f.view->viewport()->backgroundRole(), unpainted);
        f.view->viewport()->setPalette(palette);
        f.view->setDoc(score->zoreduvDoc);
        f.view->setZoom(row.zoom);
        f.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
        ViewportPaints paints;
        f.view->viewport()->installEventFilter(&paints);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            paints.count = 0;
            if (pass == 1)
                f.impl()->invalidatePages(0, INT_MAX);
            f.view->viewport()->update();
            ASSERT_TRUE(testsupport::waitUntil([&] { return paints.count > 0 && f.impl()->isPageBuilt(0); }, 10000));
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            const QImage screen = screenOf(f.view.get());
            ASSERT_FALSE(screen.isNull());
            QRegion pages;
            QRegion edges;
            for (int p = 0; p < f.impl()->pageCount(); ++p) {
                PageItem* item = f.impl()->pageItem(p);
                ASSERT_NE(item, nullptr);
                const QRect r = f.view->mapFromScene(item->mapRectToScene(item->paperRect()))
                                    .boundingRect()
                                    .translated(f.view->viewport()->pos());
                pages += r.adjusted(-2, -2, 2, 2);
                edges += QRegion(r.adjusted(-2, -2, 2, 2)) - QRegion(r.adjusted(3, 3, -3, -3));
            }
            int groundSeen = 0;
            const QRect viewportRect = f.view->viewport()->geometry();
            for (int y = viewportRect.top(); y <= viewportRect.bottom(); ++y) {
                for (int x = viewportRect.left(); x <= viewportRect.right(); ++x) {
                    const QRgb pixel = screen.pixel(x, y);
                    ASSERT_NE(pixel, unpainted.rgb()) << x << "," << y;
                    if (!pages.contains(QPoint(x, y))) {
                        ASSERT_EQ(pixel, ground.rgb()) << x << "," << y;
                        ++groundSeen;
                    } else if (row.pageMode == 1 && edges.contains(QPoint(x, y))) {
                        // Within the margins of a page only paper, frame and ground.
                        ASSERT_GE(qGreen(pixel) + 1, qMax(qRed(pixel), qBlue(pixel)))
                            << x << "," << y << " " << std::hex << pixel;
                    }
                }
            }
            if (row.pageMode == 1) {
                EXPECT_GT(groundSeen, 0);
            }
        }
    }
}

TEST(ViewPaint, ATransparentGroundShowsTheViewportBackgroundAroundThePages)
{
    // Without a ground of its own the view shows its viewport's background
    // colour around the pages, directly and in the tiles of the cache, and
    // after the pages were built anew; on the pages their paper.
    const QColor paper(250, 250, 200);
    const QColor background(255, 0, 255);
    for (bool cache : {false, true}) {
        SCOPED_TRACE(cache);
        ViewTestFixture f;
        auto score = viewTestScore(2);
        f.view->resize(400, 300);
        f.view->setPageMode(1);
        f.view->setGroundColor(QColor(0, 0, 0, 0));
        f.view->setPaperColor(paper);
        QPalette palette = f.view->viewport()->palette();
        palette.setColor(f.view->viewport()->backgroundRole(), background);
        f.view->viewport()->setPalette(palette);
        f.view->setDoc(score->zoreduvDoc);
        f.view->setZoom(0.3);
        f.view->enablePixCache(cache);
        f.view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
        ViewportPaints paints;
        f.view->viewport()->installEventFilter(&paints);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            if (pass == 1)
                f.impl()->invalidatePages(0, INT_MAX);
            paints.count = 0;
            f.view->viewport()->update();
            ASSERT_TRUE(testsupport::waitUntil([&] { return paints.count > 0 && f.impl()->isPageBuilt(0); }, 10000));
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            const QImage screen = screenOf(f.view.get());
            ASSERT_FALSE(screen.isNull());
            PageItem* item = f.impl()->pageItem(0);
            ASSERT_NE(item, nullptr);
            const QRect page = f.view->mapFromScene(item->mapRectToScene(item->paperRect()))
                                   .boundingRect()
                                   .translated(f.view->viewport()->pos());
            const QPoint left(page.left() - 4, page.center().y());
            const QPoint onPage(page.left() + 4, page.top() + 4);
            ASSERT_TRUE(screen.rect().contains(left));
            EXPECT_EQ(screen.pixel(left), background.rgb());
            EXPECT_EQ(screen.pixel(onPage), paper.rgb());
        }
    }
}

TEST(ViewPaint, OnlyAnOpaqueViewportBackgroundIsFilledByTheViewsPaint)
{
    // An opaque background colour of the viewport is filled by the view's
    // paint, which leaves out what the ground covers; one that lets what is
    // below show through stays with the viewport's own fill, and the
    // viewport is then not taken for opaque.
    ViewTestFixture f;
    QWidget* viewport = f.view->viewport();
    struct Row {
        QColor color;
        bool ownFill;
    };
    for (const Row& row : {Row{QColor(255, 0, 255, 128), true}, Row{QColor(255, 0, 255), false},
                           Row{QColor(0, 0, 0, 0), true}, Row{QColor(250, 250, 250), false}}) {
        SCOPED_TRACE(row.color.alpha());
        QPalette palette = viewport->palette();
        palette.setColor(viewport->backgroundRole(), row.color);
        viewport->setPalette(palette);
        EXPECT_EQ(viewport->autoFillBackground(), row.ownFill);
        EXPECT_EQ(viewport->testAttribute(Qt::WA_OpaquePaintEvent), !row.ownFill);
    }
}
