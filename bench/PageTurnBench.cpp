// Page turning in the score view:
// - BM_ProgressAt: the progress that brings the fold to a point, searched
//   over 1001 fold lines, as every mouse move of a page drag asks it;
//   target 2 ms.
// - BM_RollFrame: one frame of the rolling page at 1920 x 1080 (two pictures,
//   the shadow gradient and the band); target 8 ms.
// - BM_MakeVisibleTenTargets: the core make-visible with ten targets on five
//   pages of a shown view (one scroll at most); target 0.2 ms.
//
// Run: build-dir/bin/PageTurnBench   (or scripts/bench.sh PageTurnBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/RollPageAnimator.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QPixmap pageTurnBench_picture(const QSize& size, const QColor& paper, const QColor& ink)
{
    QPixmap picture(size);
    picture.fill(paper);
    QPainter painter(&picture);
    painter.setPen(ink);
    for (int y = 40; y < size.height(); y += 24)
        painter.drawLine(40, y, size.width() - 40, y);
    return picture;
}

void BM_ProgressAt(benchmark::State& state)
{
    const QSize size(1200, 1600);
    RollPageAnimator animator(pageTurnBench_picture(size, Qt::white, Qt::black),
                              pageTurnBench_picture(size, QColor(250, 250, 230), Qt::darkBlue), 1, 0, true, false);
    double x = 100.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(animator.progressAt(QPointF(x, 800.0)));
        x = x > 1100.0 ? 100.0 : x + 37.0;
    }
}

void BM_RollFrame(benchmark::State& state)
{
    const QSize size(1920, 1080);
    RollPageAnimator animator(pageTurnBench_picture(size, Qt::white, Qt::black),
                              pageTurnBench_picture(size, QColor(250, 250, 230), Qt::darkBlue), 1, 0, true, false);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    double progress = 0.1;
    for (auto _ : state) {
        QPainter painter(&target);
        animator.paint(painter, QPointF(0, 0), progress);
        painter.end();
        progress = progress > 0.9 ? 0.1 : progress + 0.07;
    }
}

struct PageTurnBenchSetup
{
    PageTurnBenchSetup()
    {
        score = benchscore::fourStaveSystems(20);
        score->paperHeight = 0;   // one system a page
        score->ArrangeSystems(true);
        score->paperHeight = 29700;
        view.reset(new ZoreduvView);
        view->resize(1200, 800);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        view->setZoom(0.5);
        view->show();
        QCoreApplication::processEvents();
    }
    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

void BM_MakeVisibleTenTargets(benchmark::State& state)
{
    static PageTurnBenchSetup* setup = new PageTurnBenchSetup;
    ZoreduvView* view = setup->view.get();
    QVector<int> pages;
    QVector<QRectF> rects;
    QVector<double> weights;
    for (int i = 0; i < 10; ++i) {
        pages << 3 + i / 2;
        rects << QRectF(1000 + 1500 * i, 2000 + 2500 * i, 800, 600);
        weights << (i == 0 ? 1.0 : 0.3);
    }
    QVector<int> other = pages;
    for (int& p : other)
        p += 8;
    bool flip = false;
    for (auto _ : state) {
        view->makeVisible(flip ? other : pages, rects, &weights, nullptr);
        flip = !flip;
    }
}

} // namespace

BENCHMARK(BM_ProgressAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeVisibleTenTargets)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
