// The score view over a score of 200 pages (one four-stave system a page,
// A4, page mode 1 with four columns), bound to an offscreen view:
// - BM_InvalidatePages: every page marked built, then all pages invalidated
//   and arranged again (as after a change of the whole score); target 5 ms.
//   The runs follow each other without the event loop in between, as the
//   changes of a script or a run of undo steps.
// - BM_InvalidatePagesWithEvents: the same with the delivery of the posted
//   events counted, as when the event loop runs after each change.
// - BM_PosAndPitchAtPix: the position and pitch under a viewport point, as
//   each mouse move of mouse note input asks it; target 20 us.
// - BM_TextExtentCached / BM_TextExtentUncached: a text size through the
//   library's extent cache (textSize) against measuring it anew each time;
//   the cached lookup must be at least 10 times faster.
//
// Run: build-dir/bin/ScoreViewBench   (or scripts/bench.sh ScoreViewBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/GraphicsCharsItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFontMetricsF>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <memory>

namespace {

const int scoreViewBench_pages = 200;

struct ScoreViewBenchSetup
{
    ScoreViewBenchSetup()
    {
        score = benchscore::fourStaveSystems(scoreViewBench_pages);
        score->paperHeight = 0;   // one system a page
        score->ArrangeSystems(true);
        score->paperHeight = 29700;
        view.reset(new ZoreduvView);
        view->resize(1200, 800);
        view->setPageMode(1);
        view->setPageMultiNumCols(4);
        view->setDoc(score->zoreduvDoc);
    }
    ~ScoreViewBenchSetup()
    {
        view.reset();
        score.reset();
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

ScoreViewBenchSetup& scoreViewBenchSetup()
{
    static ScoreViewBenchSetup* setup = new ScoreViewBenchSetup;
    return *setup;
}

void BM_InvalidatePages(benchmark::State& state)
{
    ScoreViewBenchSetup& s = scoreViewBenchSetup();
    ZoreduvViewImpl* impl = ZoreduvView::impl(s.view.get());
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < scoreViewBench_pages; ++p)
            impl->setPageBuilt(p);
        state.ResumeTiming();
        impl->invalidatePages(0, INT_MAX);
    }
    state.counters["pages"] = impl->pageCount();
}

// The same with the delivery of the posted events (polishing the new items,
// the queued scene-rectangle adjustment) counted: what a change costs the
// event loop as a whole.
void BM_InvalidatePagesWithEvents(benchmark::State& state)
{
    ScoreViewBenchSetup& s = scoreViewBenchSetup();
    ZoreduvViewImpl* impl = ZoreduvView::impl(s.view.get());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < scoreViewBench_pages; ++p)
            impl->setPageBuilt(p);
        state.ResumeTiming();
        impl->invalidatePages(0, INT_MAX);
        QCoreApplication::processEvents();
    }
    state.counters["pages"] = impl->pageCount();
}

void BM_PosAndPitchAtPix(benchmark::State& state)
{
    ScoreViewBenchSetup& s = scoreViewBenchSetup();
    const System* system = s.score->System(0);
    const QPoint origin = s.view->pageOrigin(0);
    const QPoint pixel = s.view->mapFromScene(
        QPointF(origin.x() + system->x + 600, origin.y() + system->y + system->GetStave(0)->y));
    const QMap<int, int> voices;
    bool ok = false;
    for (auto _ : state) {
        bool between = false;
        TPos pos;
        int pitch = 0;
        ok = s.view->posAndPitchAtPix(pixel, voices, false, false, false, false, between, pos, pitch);
        benchmark::DoNotOptimize(pitch);
    }
    state.counters["hit"] = ok ? 1 : 0;
}

QFont scoreViewBench_font()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(120);
    return font;
}

void BM_TextExtentCached(benchmark::State& state)
{
    scoreViewBenchSetup();
    const QFont font = scoreViewBench_font();
    const QString text = QStringLiteral("Violoncello");
    for (auto _ : state)
        benchmark::DoNotOptimize(textSize(text, font));
}

void BM_TextExtentUncached(benchmark::State& state)
{
    const QFont font = scoreViewBench_font();
    const QString text = QStringLiteral("Violoncello");
    for (auto _ : state)
        benchmark::DoNotOptimize(QFontMetricsF(font).boundingRect(text).size().toSize());
}

} // namespace

BENCHMARK(BM_InvalidatePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvalidatePagesWithEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosAndPitchAtPix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextExtentCached)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TextExtentUncached)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
