// The pixmap tile cache with a fake renderer: grid geometry, tile states,
// the memory budget and its eviction order, painting (plain, lazy, scaled),
// invalidation, seeding with a ready picture and background rendering.
#include "view/PixAreaCache.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace pixareacachetest {

// Renders every tile in a colour made from its column and row and records
// the calls, so a test sees which tiles were rendered and in which order.
struct FakeRenderer {
    // The lambda keeps this and the cache by reference and is connected without a context object,
    // so the fake must stay alive and at the same address while the cache can emit. The tests
    // declare it right after the cache for that reason.
    explicit FakeRenderer(PixAreaCache& cache)
    {
        QObject::connect(&cache, &PixAreaCache::si_createTile, [this, &cache](const QRect& r, QPixmap* pm) {
            // The call is recorded before the fill, so calls holds the tiles in render order. With
            // 200-pixel tiles a rectangle at (400, 0) is column 2, row 0 and gets the colour (40,
            // 0, 100 + round).
            calls.push_back(r);
            const QSize ts = cache.tileSize();
            pm->fill(colourOf(r.x() / ts.width(), r.y() / ts.height(), round));
        });
    }
    // Keep column and row at 12 or less, since 13 * 20 = 260 is no valid colour value. The colour
    // is opaque, so its rgb() can be compared directly with QImage::pixel().
    static QColor colourOf(int column, int row, int round) { return QColor(column * 20, row * 20, 100 + round); }
    std::vector<QRect> calls;
    // Raised by a test between two paints, so the blue part tells a tile rendered again from one
    // drawn out of the cache.
    int round = 0;
};

// Paints the given area rectangle into an image of the same size. The offset -rect.topLeft() moves
// the rectangle's corner to (0, 0), so area point (x, y) is read at (x - left, y - top). The
// transparent start makes pixels that paint leaves alone read as 0.
QImage paintedImage(PixAreaCache& cache, const QRect& rect, int flags, bool* complete = nullptr,
                    const QPoint* centre = nullptr)
{
    QImage img(rect.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const bool ok = cache.paint(p, rect, centre, -rect.topLeft(), flags);
    p.end();
    if (complete)
        *complete = ok;
    return img;
}

} // namespace pixareacachetest

using namespace pixareacachetest;

// Columns and rows are the area divided by the tile size, rounded up, and the last tile takes what
// is left. For 450 / 200 that is 3 columns with a last width of 450 - 400 = 50; an exact 400 / 200
// gives 2 and no narrow tile.
TEST(PixAreaCache, GridGeometryTable)
{
    struct Case {
        QSize area, tile;
        int columns, rows;
        QRect lastTile;
    };
    const Case cases[] = {
        {{450, 200}, {200, 200}, 3, 1, QRect(400, 0, 50, 200)},
        {{400, 400}, {200, 200}, 2, 2, QRect(200, 200, 200, 200)},
        {{401, 199}, {200, 200}, 3, 1, QRect(400, 0, 1, 199)},
        {{0, -5}, {200, 200}, 1, 1, QRect(0, 0, 1, 1)},      // clamped to 1 x 1
        {{120, 90}, {50, 50}, 3, 2, QRect(100, 50, 20, 40)},
        {{10, 10}, {0, 0}, 10, 10, QRect(9, 9, 1, 1)},       // tile clamped to 1 x 1
    };
    for (const Case& c : cases) {
        PixAreaCache cache;
        cache.setTileSize(c.tile);
        cache.setAreaSize(c.area);
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        EXPECT_EQ(c.columns, cache.columns());
        EXPECT_EQ(c.rows, cache.rows());
        EXPECT_EQ(c.lastTile, cache.tileRect(cache.columns() - 1, cache.rows() - 1));
        // Setting the geometry must not create pixmaps; memory is used only once a tile is asked
        // for.
        EXPECT_EQ(0, cache.memoryUsed());
    }
}

TEST(PixAreaCache, NewCacheDefaults)
{
    PixAreaCache cache;
    EXPECT_EQ(QSize(1, 1), cache.areaSize());
    EXPECT_EQ(QSize(200, 200), cache.tileSize());
    EXPECT_EQ(1, cache.devicePixelRatio());
    // The limit counts KiB like memoryUsed(), so this is 256 MiB.
    EXPECT_EQ(262144, cache.memoryLimit());
    EXPECT_EQ(1, cache.columns());
    EXPECT_EQ(1, cache.rows());
}

TEST(PixAreaCache, TilePixmapSizeRatioAndMemory)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(450, 200));
    QPixmap* pm = cache.tile(0, 0, false, false);
    ASSERT_TRUE(pm);
    EXPECT_EQ(QSize(200, 200), pm->size());
    EXPECT_EQ(32, pm->depth());
    // 200 x 200 pixels at 4 bytes are 160000 bytes, or 156.25 KiB, which is rounded up to 157. The
    // other tests rely on this number for each full tile at ratio 1.
    EXPECT_EQ(157, cache.memoryUsed());
    EXPECT_EQ(PixAreaCache::TILE_CURRENT, cache.tileState(0, 0));

    cache.setDevicePixelRatio(2);   // drops everything
    EXPECT_EQ(0, cache.memoryUsed());
    EXPECT_EQ(PixAreaCache::TILE_NONE, cache.tileState(0, 0));
    // The pointer from the first call must not be used after the ratio change dropped its pixmap,
    // so pm is fetched anew.
    pm = cache.tile(2, 0, false, false);   // the 50-pixel last column at ratio 2
    EXPECT_EQ(QSize(100, 400), pm->size());
    EXPECT_DOUBLE_EQ(2.0, pm->devicePixelRatio());
    EXPECT_EQ(PixAreaCache::pixmapKiB(*pm), cache.memoryUsed());
    // 100 x 400 device pixels are again 160000 bytes, so the narrow tile at ratio 2 costs the same
    // 157 KiB as a full one at ratio 1.
    EXPECT_EQ((32 * 400 * 100 / 8 + 1023) / 1024, cache.memoryUsed());

    cache.setDevicePixelRatio(-3);   // below 2 is 1
    EXPECT_EQ(1, cache.devicePixelRatio());
}

// A setter drops the pixmaps only if the value it ends up with differs from the current one. Ratio
// 0 becomes 1 before the comparison and therefore counts as no change.
TEST(PixAreaCache, EqualSettingsKeepPixmapsOtherOnesDropThem)
{
    struct Step {
        const char* name;
        void (*change)(PixAreaCache&);
        bool keeps;
    };
    const Step steps[] = {
        {"same area", [](PixAreaCache& c) { c.setAreaSize(QSize(450, 200)); }, true},
        {"same tile", [](PixAreaCache& c) { c.setTileSize(QSize(200, 200)); }, true},
        {"same ratio", [](PixAreaCache& c) { c.setDevicePixelRatio(1); }, true},
        {"ratio 0 is 1", [](PixAreaCache& c) { c.setDevicePixelRatio(0); }, true},
        {"other area", [](PixAreaCache& c) { c.setAreaSize(QSize(451, 200)); }, false},
        {"other tile", [](PixAreaCache& c) { c.setTileSize(QSize(50, 50)); }, false},
        {"other ratio", [](PixAreaCache& c) { c.setDevicePixelRatio(2); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        PixAreaCache cache;
        FakeRenderer fake(cache);
        cache.setAreaSize(QSize(450, 200));
        cache.tile(0, 0, false, false);
        cache.tile(1, 0, false, false);
        // The address is compared after the change: the same pointer shows that the pixmap was
        // kept in place, not dropped and made again.
        const QPixmap* before = cache.tilePixmap(0, 0);
        s.change(cache);
        if (s.keeps) {
            EXPECT_EQ(before, cache.tilePixmap(0, 0));
            EXPECT_EQ(2u, cache.lruOrder().size());
            // Both tiles are full ones, so 2 * 157 = 314.
            EXPECT_EQ(314, cache.memoryUsed());
        } else {
            EXPECT_EQ(nullptr, cache.tilePixmap(0, 0));
            EXPECT_TRUE(cache.lruOrder().empty());
            EXPECT_EQ(0, cache.memoryUsed());
        }
    }
}

// lruOrder() lists the least recently used tile first and the latest one last. The last two
// arguments of tile() are force and silent, and every call here moves its tile to the end whether
// or not it renders.
TEST(PixAreaCache, TileRendersOnlyWhenNotCurrentOrForcedAndMovesToEnd)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(600, 200));
    cache.tile(0, 0, false, false);
    cache.tile(1, 0, false, false);
    cache.tile(2, 0, false, false);
    EXPECT_EQ(3u, fake.calls.size());
    cache.tile(0, 0, false, false);   // current: no render, but used
    EXPECT_EQ(3u, fake.calls.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 0}}), cache.lruOrder());
    cache.tile(1, 0, true, false);    // forced
    EXPECT_EQ(4u, fake.calls.size());
    // Silent wins over force. The order goes from 1, 2, 0 over 2, 0, 1 after the forced call to 0,
    // 1, 2 after this one, so a silent request still counts as a use.
    cache.tile(2, 0, true, true);     // silent never renders
    EXPECT_EQ(4u, fake.calls.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}), cache.lruOrder());
}

TEST(PixAreaCache, BudgetEvictsLeastRecentlyUsedAndKeepsTheNewestTile)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(1000, 200));
    cache.setMemoryLimit(157 * 3);   // three full tiles
    for (int c = 0; c < 3; ++c)
        cache.tile(c, 0, false, false);
    // Using column 0 again changes the order to 1, 2, 0. The fourth tile would bring the sum to
    // 628 KiB against a limit of 471, so one eviction from the front is enough.
    cache.tile(0, 0, false, false);   // (1,0) is now the oldest
    cache.tile(3, 0, false, false);
    EXPECT_EQ(PixAreaCache::TILE_NONE, cache.tileState(1, 0));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}, {0, 0}, {3, 0}}), cache.lruOrder());
    EXPECT_EQ(471, cache.memoryUsed());

    // One tile alone over the budget stays; everything older goes.
    cache.setMemoryLimit(100);
    // The tile just asked for is exempt from eviction although its 157 KiB exceed the limit of
    // 100; otherwise the caller would be left without a pixmap to draw.
    cache.tile(4, 0, false, false);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 0}}), cache.lruOrder());
    EXPECT_EQ(157, cache.memoryUsed());
    EXPECT_TRUE(cache.tilePixmap(4, 0));
}

TEST(PixAreaCache, CreateNextTileAtTheBudgetOnlyRefreshesStaleTiles)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(1000, 200));
    // The limit is 315 KiB. Two tiles take 314 and are still below it, so a third may be made and
    // the sum reaches 471; with exactly 157 * 2 the third tile would not be made.
    cache.setMemoryLimit(157 * 2 + 1);
    // Below the budget new tiles are made nearest the centre and enter as least recently used.
    cache.createNextTile(QPoint(450, 10));
    ASSERT_EQ(1u, fake.calls.size());
    // The centre x = 450 lies in column 450 / 200 = 2, which starts at 400.
    EXPECT_EQ(QRect(400, 0, 200, 200), fake.calls[0]);
    cache.tile(0, 0, false, false);
    cache.createNextTile(QPoint(450, 10));   // left neighbour (1,0) comes before (3,0)
    EXPECT_EQ(QRect(200, 0, 200, 200), fake.calls.back());
    // The tile made in the background stands in front, ahead of tiles that were asked for, so it
    // is the first to be evicted. Had it gone to the end, it would push out tiles in real use.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 0}}), cache.lruOrder());
    EXPECT_EQ(157 * 3, cache.memoryUsed());   // the budget may be passed by one tile

    // At the budget: nothing new, only stale tiles are rendered again.
    const size_t before = fake.calls.size();
    cache.createNextTile(QPoint(450, 10));
    EXPECT_EQ(before, fake.calls.size());
    // Without drop the tile keeps its pixmap and only turns stale, so the memory stays at 471 and
    // the cache remains at its budget.
    cache.invalidate(QRect(0, 0, 10, 10), false);
    EXPECT_EQ(PixAreaCache::TILE_STALE, cache.tileState(0, 0));
    // The centre is now in column 4, which has no pixmap. At the budget that tile is passed over
    // and the stale (0, 0) is rendered, however far away it is.
    cache.createNextTile(QPoint(900, 10));
    ASSERT_EQ(before + 1, fake.calls.size());
    EXPECT_EQ(QRect(0, 0, 200, 200), fake.calls.back());
    EXPECT_EQ(PixAreaCache::TILE_CURRENT, cache.tileState(0, 0));
    EXPECT_EQ(PixAreaCache::TILE_NONE, cache.tileState(4, 0));
    // Refreshing a stale tile in the background is not a use, so the order stays as it was.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 0}}), cache.lruOrder());
    // No stale tile is left and the budget is still reached, so this call finds nothing to do.
    cache.createNextTile(QPoint(900, 10));
    EXPECT_EQ(before + 1, fake.calls.size());
}

TEST(PixAreaCache, RingOrderListsEveryTileOnceNearestFirst)
{
    std::vector<QPoint> order;
    // The first four numbers are the inclusive column and row ranges, then comes the centre. The
    // centre tile leads, and each ring follows with its top row, its bottom row and then the sides
    // between them.
    PixAreaCache::ringOrder(0, 2, 0, 2, 1, 1, order);
    const std::vector<QPoint> expected = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {2, 1}};
    EXPECT_EQ(expected, order);

    struct Range {
        int c0, c1, r0, r1, cc, rc;
    };
    // The second range has its centre (9, -4) outside the tiles; it is clamped to (7, 3), the
    // nearest tile inside.
    const Range ranges[] = {{0, 9, 0, 4, 0, 0}, {2, 7, 3, 3, 9, -4}, {0, 0, 0, 6, 0, 3}, {1, 5, 1, 8, 3, 5}};
    for (const Range& r : ranges) {
        // The vector still holds the previous result, so ringOrder has to start it afresh;
        // leftovers would fail the range or duplicate check below.
        PixAreaCache::ringOrder(r.c0, r.c1, r.r0, r.r1, r.cc, r.rc, order);
        std::set<std::pair<int, int>> seen;
        int lastDistance = 0;
        const int cc = std::clamp(r.cc, r.c0, r.c1);
        const int rc = std::clamp(r.rc, r.r0, r.r1);
        for (const QPoint& p : order) {
            EXPECT_TRUE(p.x() >= r.c0 && p.x() <= r.c1 && p.y() >= r.r0 && p.y() <= r.r1);
            EXPECT_TRUE(seen.insert({p.x(), p.y()}).second);
            // The distance is the larger of the column and row differences, so diagonal neighbours
            // belong to the same ring as direct ones: (0, 0) and (1, 0) are both 1 away from (1,
            // 1).
            const int d = std::max(std::abs(p.x() - cc), std::abs(p.y() - rc));
            EXPECT_GE(d, lastDistance);
            lastDistance = d;
        }
        // Since every point was in range and new, an equal count proves that no tile is missing.
        // The first range must give 10 * 5 = 50.
        EXPECT_EQ(size_t((r.c1 - r.c0 + 1) * (r.r1 - r.r0 + 1)), seen.size());
    }
}

TEST(PixAreaCache, PaintRendersCoveredTilesAndDrawsTheirPixels)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(450, 300));
    bool complete = false;
    const QRect rect(150, 100, 200, 150);   // tiles (0..1, 0..1)
    const QImage img = paintedImage(cache, rect, 0, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(4u, fake.calls.size());
    EXPECT_EQ(PixAreaCache::TILE_NONE, cache.tileState(2, 0));
    EXPECT_EQ(FakeRenderer::colourOf(0, 0, 0).rgb(), img.pixel(0, 0));              // area (150,100)
    EXPECT_EQ(FakeRenderer::colourOf(1, 0, 0).rgb(), img.pixel(50, 0));             // area (200,100)
    EXPECT_EQ(FakeRenderer::colourOf(1, 1, 0).rgb(), img.pixel(199, 149));          // area (349,249)
    EXPECT_EQ(FakeRenderer::colourOf(0, 1, 0).rgb(), img.pixel(49, 100));           // area (199,200)

    // Current tiles draw without rendering; force renders them again.
    fake.round = 1;
    paintedImage(cache, rect, 0);
    EXPECT_EQ(4u, fake.calls.size());
    // Force renders all four covered tiles although they are current, which takes the count from 4
    // to 8. The raised round shows that the new pixels are the ones drawn.
    const QImage forced = paintedImage(cache, rect, PixAreaCache::PAINT_FORCE);
    EXPECT_EQ(8u, fake.calls.size());
    EXPECT_EQ(FakeRenderer::colourOf(0, 0, 1).rgb(), forced.pixel(0, 0));

    // Outside the area or empty: nothing to do, complete.
    QPainter idle;
    // This painter was never begun on a device, so paint has to return before it draws. The
    // rectangle starts at x = 500, right of the 450-pixel area.
    EXPECT_TRUE(cache.paint(idle, QRect(500, 0, 10, 10), nullptr, QPoint(), 0));
    EXPECT_TRUE(cache.paint(idle, QRect(), nullptr, QPoint(), 0));
    EXPECT_EQ(8u, fake.calls.size());
}

TEST(PixAreaCache, LazyPaintRendersOnlyTheTileNearestTheCentre)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(1000, 400));   // 5 x 2 tiles
    bool complete = true;
    const QRect all(0, 0, 1000, 400);
    const QPoint centre(650, 250);   // tile (3, 1)
    // A lazy paint renders at most one tile and returns false while others in the rectangle are
    // missing, so the caller knows that it has to paint again.
    paintedImage(cache, all, PixAreaCache::PAINT_LAZY, &complete, &centre);
    EXPECT_FALSE(complete);
    ASSERT_EQ(1u, fake.calls.size());
    EXPECT_EQ(cache.tileRect(3, 1), fake.calls[0]);

    // Without a centre the rectangle's centre counts: (499, 199) is tile (2, 0).
    paintedImage(cache, all, PixAreaCache::PAINT_LAZY, &complete);
    ASSERT_EQ(2u, fake.calls.size());
    EXPECT_EQ(cache.tileRect(2, 0), fake.calls[1]);

    // No creation draws what exists and renders nothing.
    const QImage img = paintedImage(cache, all, PixAreaCache::PAINT_NO_CREATION, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(2u, fake.calls.size());
    EXPECT_EQ(FakeRenderer::colourOf(3, 1, 0).rgb(), img.pixel(650, 250));
    EXPECT_EQ(0u, img.pixel(10, 10));   // no pixmap there: left untouched

    // Lazy over a range that is all current reports complete.
    paintedImage(cache, QRect(600, 200, 200, 200), PixAreaCache::PAINT_LAZY, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(2u, fake.calls.size());
}

TEST(PixAreaCache, PaintScaledOneToOneEqualsPaintAndScalesOtherwise)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(450, 300));
    const QRect rect(30, 20, 400, 260);
    QImage a(rect.size(), QImage::Format_ARGB32_Premultiplied);
    QImage b(rect.size(), QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    {
        // Each painter has a block of its own, so its destructor ends the painting before the
        // images are compared.
        QPainter p(&a);
        EXPECT_TRUE(cache.paint(p, rect, nullptr, -rect.topLeft(), 0));
    }
    {
        QPainter p(&b);
        EXPECT_TRUE(cache.paintScaled(p, rect, 1, 1, nullptr, -rect.topLeft(), 0));
    }
    EXPECT_EQ(a, b);

    // At twice the zoom the area pixel (210, 10) of tile (1, 0) shows at (420, 20).
    QImage c(900, 600, QImage::Format_ARGB32_Premultiplied);
    c.fill(Qt::transparent);
    {
        QPainter p(&c);
        // The target rectangle is given in zoomed pixels: 900 x 600 at factor 2 covers the whole
        // 450 x 300 area.
        EXPECT_TRUE(cache.paintScaled(p, QRect(0, 0, 900, 600), 2, 2, nullptr, QPoint(), 0));
    }
    // The edge between columns 0 and 1 lies at 200 * 2 = 400. Pixel 422 shows area x = 211 in
    // column 1, 397 shows 198 in column 0, and (899, 599) shows (449, 299), the last pixel of tile
    // (2, 1).
    EXPECT_EQ(FakeRenderer::colourOf(1, 0, 0).rgb(), c.pixel(422, 22));
    EXPECT_EQ(FakeRenderer::colourOf(0, 0, 0).rgb(), c.pixel(397, 22));
    EXPECT_EQ(FakeRenderer::colourOf(2, 1, 0).rgb(), c.pixel(899, 599));
}

TEST(PixAreaCache, InvalidateWithAndWithoutDrop)
{
    struct Case {
        QRect rect;
        bool drop;
        int expected[3];   // states of tiles (0,0), (1,0), (2,0) afterwards
    };
    const int N = PixAreaCache::TILE_NONE, S = PixAreaCache::TILE_STALE, C = PixAreaCache::TILE_CURRENT;
    // The rectangle from x = 190 with width 20 reaches 209 and crosses the tile edge at 200, so it
    // touches both tiles. The single pixel at (0, 0) touches only the first.
    const Case cases[] = {
        {QRect(190, 0, 20, 5), false, {S, S, N}},
        {QRect(190, 0, 20, 5), true, {N, N, N}},
        {QRect(0, 0, 1, 1), false, {S, C, N}},
        {QRect(500, 0, 20, 5), true, {C, C, N}},       // outside the area
        {QRect(), false, {C, C, N}},                   // empty
        {QRect(-50, -50, 700, 700), false, {S, S, N}}, // tile without pixmap stays untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.width() << " drop " << c.drop);
        PixAreaCache cache;
        FakeRenderer fake(cache);
        cache.setAreaSize(QSize(450, 200));
        cache.tile(0, 0, false, false);
        cache.tile(1, 0, false, false);
        cache.invalidate(c.rect, c.drop);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(c.expected[col], cache.tileState(col, 0)) << "column " << col;
        // Stale tiles still hold their memory and dropped ones give it back. Counting 157 for each
        // pixmap is right because the narrow third tile is never made here.
        int used = 0;
        for (int col = 0; col < 3; ++col)
            used += cache.tilePixmap(col, 0) ? 157 : 0;
        EXPECT_EQ(used, cache.memoryUsed());
    }

    // clear without drop turns current tiles stale and keeps them; a paint renders them again.
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(450, 200));
    paintedImage(cache, QRect(0, 0, 450, 200), 0);
    cache.clear(false);
    EXPECT_EQ(PixAreaCache::TILE_STALE, cache.tileState(2, 0));
    EXPECT_EQ(3u, cache.lruOrder().size());
    bool complete = false;
    // Stale tiles have pixmaps to draw, but the result is false because they are not current.
    paintedImage(cache, QRect(0, 0, 450, 200), PixAreaCache::PAINT_NO_CREATION, &complete);
    EXPECT_FALSE(complete);
    paintedImage(cache, QRect(0, 0, 450, 200), 0, &complete);
    EXPECT_TRUE(complete);
    // Three renders come from the first paint and three from the last; the paint without creation
    // adds none.
    EXPECT_EQ(6u, fake.calls.size());
}

TEST(PixAreaCache, PutPixmapSeedsStaleTilesWithTheFillAndThePicture)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setAreaSize(QSize(450, 200));
    cache.tile(0, 0, false, false);   // red-ish from the fake renderer

    QPixmap picture(100, 50);
    picture.fill(Qt::blue);
    // The picture covers x 150 to 249 and y 20 to 69, so it is split at x = 200 between two tiles.
    // The last argument fills only tiles that had no pixmap before.
    cache.putPixmap(QPoint(150, 20), picture, Qt::transparent);
    EXPECT_EQ(1u, fake.calls.size());   // seeding never renders
    // A current tile turns stale too, since part of it now shows the picture and not what the
    // renderer made.
    EXPECT_EQ(PixAreaCache::TILE_STALE, cache.tileState(0, 0));
    EXPECT_EQ(PixAreaCache::TILE_STALE, cache.tileState(1, 0));
    EXPECT_EQ(PixAreaCache::TILE_NONE, cache.tileState(2, 0));
    const QImage t0 = cache.tilePixmap(0, 0)->toImage();
    const QImage t1 = cache.tilePixmap(1, 0)->toImage();
    EXPECT_EQ(QColor(Qt::blue).rgb(), t0.pixel(160, 30));
    EXPECT_EQ(FakeRenderer::colourOf(0, 0, 0).rgb(), t0.pixel(140, 30));   // outside the picture: kept
    // Area point (249, 69), the last pixel of the picture; one column further right is already the
    // fill.
    EXPECT_EQ(QColor(Qt::blue).rgb(), t1.pixel(49, 69));
    EXPECT_EQ(0u, t1.pixel(50, 30));   // transparent fill of a new tile
    EXPECT_EQ(0u, t1.pixel(10, 10));

    // A picture of another pixel ratio changes nothing.
    QPixmap hiDpi(100, 50);
    hiDpi.setDevicePixelRatio(2);
    hiDpi.fill(Qt::green);
    // The cache works at ratio 1 and this picture at 2, so tile states, pixels and memory must all
    // stay as they were.
    cache.putPixmap(QPoint(300, 0), hiDpi, Qt::transparent);
    EXPECT_EQ(PixAreaCache::TILE_NONE, cache.tileState(2, 0));
    EXPECT_EQ(QColor(Qt::blue).rgb(), cache.tilePixmap(0, 0)->toImage().pixel(160, 30));
    EXPECT_EQ(314, cache.memoryUsed());

    // A stale seeded tile shows until it is rendered again.
    bool complete = true;
    const QImage shown = paintedImage(cache, QRect(0, 0, 450, 200), PixAreaCache::PAINT_NO_CREATION, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(QColor(Qt::blue).rgb(), shown.pixel(160, 30));
}

TEST(PixAreaCache, PutPixmapAtRatioTwoCopiesDevicePixels)
{
    PixAreaCache cache;
    FakeRenderer fake(cache);
    cache.setDevicePixelRatio(2);
    cache.setAreaSize(QSize(400, 200));
    QPixmap picture(200, 100);   // 100 x 50 logical
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::green);
    // Logical x 180 to 279 is 360 to 559 in device pixels. Tile 0 gets the picture in its columns
    // 360 to 399 and tile 1 in 0 to 159, both in rows 0 to 99; white fills the rest of the two new
    // tiles.
    cache.putPixmap(QPoint(180, 0), picture, Qt::white);
    const QImage t0 = cache.tilePixmap(0, 0)->toImage();
    const QImage t1 = cache.tilePixmap(1, 0)->toImage();
    EXPECT_EQ(QSize(400, 400), t0.size());
    // pixel() counts device pixels whatever the ratio of the image, so these positions are twice
    // the logical ones.
    EXPECT_EQ(QColor(Qt::green).rgb(), t0.pixel(399, 99));
    EXPECT_EQ(QColor(Qt::white).rgb(), t0.pixel(355, 99));
    EXPECT_EQ(QColor(Qt::green).rgb(), t1.pixel(159, 99));
    EXPECT_EQ(QColor(Qt::white).rgb(), t1.pixel(161, 99));
    EXPECT_EQ(QColor(Qt::white).rgb(), t1.pixel(10, 101));
}
