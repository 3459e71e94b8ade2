// The score view's painting over a score of 200 pages (one four-stave system
// a page, A4, page mode 1 with four columns), bound to an offscreen view of
// 1920 x 1080 pixels at pixel ratio 1:
// - BM_TilePaintFullViewport: the whole viewport painted from current tiles
//   (the tiles are shown, nothing is rendered); target 4 ms.
// - BM_LivePaintFullViewport: the same area painted from the live items, for
//   the ratio to the tile paint.
// - BM_ScrollSteps/tiles and /live: 60 scroll steps of 40 pixels, each
//   followed by a paint of the viewport; the time is per frame.
// - BM_TileMemoryAtZoom4: background rendering at zoom 4 over all pages until
//   no tile qualifies any more; "maxKiB" is the highest memory use seen, to
//   compare with "limitKiB" plus one tile ("tileKiB").
// - BM_DrawPage: building the items of one page again (after its invalidation).
// - BM_SavePdf30Pages: savePDF of a 30-page score; "msPerPage" per page.
// The score's item builders put no music on the pages yet: the figures are
// those of paper, staves and frames, and are to be measured again with music.
//
// Run: build-dir/bin/ScorePaintBench   (or scripts/bench.sh ScorePaintBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PixAreaCache.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

struct ScorePaintBenchSetup
{
    explicit ScorePaintBenchSetup(int pages)
    {
        score = benchscore::fourStaveSystems(pages);
        score->paperHeight = 0;   // one system a page
        score->ArrangeSystems(true);
        score->paperHeight = 29700;
        view.reset(new ZoreduvView);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(1920, 1080);
        view->setPageMode(1);
        view->setPageMultiNumCols(4);
        view->setDoc(score->zoreduvDoc);
        view->setZoom(1.0);
        view->show();
        QCoreApplication::processEvents();
    }
    ~ScorePaintBenchSetup()
    {
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

ScorePaintBenchSetup& scorePaintBenchLarge()
{
    static ScorePaintBenchSetup* setup = new ScorePaintBenchSetup(200);
    return *setup;
}

void scorePaintBenchShowTiles(ScorePaintBenchSetup& s, bool tiles)
{
    s.view->enablePixCache(tiles);
    s.impl()->motionFlags().scrollerMoving = tiles;
    s.impl()->adaptShowPixCache();
}

void scorePaintBenchRender(ZoreduvView* view, QImage& target)
{
    QPainter painter(&target);
    view->viewport()->render(&painter);
}

void BM_TilePaintFullViewport(benchmark::State& state)
{
    ScorePaintBenchSetup& s = scorePaintBenchLarge();
    s.view->verticalScrollBar()->setValue(0);
    scorePaintBenchShowTiles(s, true);
    QImage target(s.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Every tile of the viewport made current first (non-lazy, as a still view does).
    {
        QPainter painter(&target);
        const QSize o = s.impl()->scrollOffset();
        s.impl()->pixCache()->paint(painter, QRect(QPoint(o.width(), o.height()), target.size()), nullptr,
                                    QPoint(-o.width(), -o.height()), 0);
    }
    for (auto _ : state)
        scorePaintBenchRender(s.view.get(), target);
    state.counters["tiles"] = s.impl()->pixCache()->lruOrder().size();
    scorePaintBenchShowTiles(s, false);
}

void BM_LivePaintFullViewport(benchmark::State& state)
{
    ScorePaintBenchSetup& s = scorePaintBenchLarge();
    s.view->verticalScrollBar()->setValue(0);
    scorePaintBenchShowTiles(s, false);
    QImage target(s.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    scorePaintBenchRender(s.view.get(), target);   // builds the pages once
    for (auto _ : state)
        scorePaintBenchRender(s.view.get(), target);
}

void BM_ScrollSteps(benchmark::State& state)
{
    ScorePaintBenchSetup& s = scorePaintBenchLarge();
    const bool tiles = state.range(0) != 0;
    QImage target(s.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = s.view->verticalScrollBar();
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        scorePaintBenchShowTiles(s, tiles);
        state.ResumeTiming();
        for (int step = 0; step < 60; ++step) {
            const auto t0 = std::chrono::steady_clock::now();
            bar->setValue(bar->value() + 40);
            scorePaintBenchRender(s.view.get(), target);
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                                        .count());
        }
    }
    scorePaintBenchShowTiles(s, false);
    state.SetItemsProcessed(state.iterations() * 60);
    state.counters["worstFrameMs"] = worst;
    state.counters["frame"] = benchmark::Counter(double(state.iterations() * 60),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TileMemoryAtZoom4(benchmark::State& state)
{
    ScorePaintBenchSetup& s = scorePaintBenchLarge();
    PixAreaCache* cache = s.impl()->pixCache();
    int maxKiB = 0;
    int tiles = 0;
    for (auto _ : state) {
        s.view->setZoom(4.0);
        s.view->enablePixCache(true);
        tiles = 0;
        for (;;) {
            const int before = cache->memoryUsed();
            const size_t count = cache->lruOrder().size();
            cache->createNextTile(QPoint(0, 0));
            maxKiB = std::max(maxKiB, cache->memoryUsed());
            if (cache->memoryUsed() == before && cache->lruOrder().size() == count)
                break;
            ++tiles;
        }
    }
    state.counters["maxKiB"] = maxKiB;
    state.counters["limitKiB"] = cache->memoryLimit();
    state.counters["tileKiB"] = (32 * 200 * 200 / 8 + 1023) / 1024;
    state.counters["tilesRendered"] = tiles;
    s.view->enablePixCache(false);
    s.view->setZoom(1.0);
}

void BM_DrawPage(benchmark::State& state)
{
    ScorePaintBenchSetup& s = scorePaintBenchLarge();
    ZoreduvViewImpl* impl = s.impl();
    for (auto _ : state) {
        state.PauseTiming();
        impl->invalidatePages(0, 0);
        state.ResumeTiming();
        impl->drawPage(0);
    }
}

void BM_SavePdf30Pages(benchmark::State& state)
{
    static ScorePaintBenchSetup* setup = new ScorePaintBenchSetup(30);
    QTemporaryDir dir;
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPdfWriter writer(dir.filePath(QStringLiteral("bench.pdf")));
        setup->view->savePDF(&writer);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["msPerPage"] = total / double(state.iterations()) / 30.0;
}

} // namespace

BENCHMARK(BM_TilePaintFullViewport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePaintFullViewport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollSteps)->Arg(1)->Arg(0)->ArgName("tiles")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMemoryAtZoom4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePdf30Pages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
