// Resolving stave collisions on the densest page of the large score: the
// 200-bar, 4-stave score (50 systems) with beams and two verses, on A4.
// - BM_CollisionDistanceStep: one distance step of a resolution on a system of
//   the densest page: the stave's distance read and written as an undoable
//   step (re-layout), the page built again and the view's collision record
//   of the stave recomputed. Budget (Release, one core): at most 100 ms, so
//   that a typical collision resolves well inside the 15 s of an attempt.
//   Counters: the page, its item count.
// - BM_XmlEditOpen: the structure editor opened on that score and cancelled:
//   the snapshot, the XML tree, the schema and the dialog with its tree view,
//   shown until the event loop turns, then the cancel (the tree rebuilt from
//   the score). Budget: opening within 1 s.
//
// Run: build-dir/bin/CollisionBench   (or scripts/bench.sh CollisionBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/XMLEdit.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace collisionbench {

constexpr int kSystems = 50;

std::unique_ptr<Score> makeScore()
{
    std::unique_ptr<Score> score = benchscore::chorale(kSystems);
    benchscore::finishChorale(*score);
    return score;
}

int itemsBelow(const QGraphicsItem* item)
{
    int n = 0;
    for (const QGraphicsItem* child : item->childItems())
        n += 1 + itemsBelow(child);
    return n;
}

} // namespace collisionbench

static void BM_CollisionDistanceStep(benchmark::State& state)
{
    Zoreduv library;
    std::unique_ptr<Score> score = collisionbench::makeScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    auto view = std::make_unique<ZoreduvView>();
    view->resize(1200, 900);
    view->setPageMode(1);
    view->setDoc(doc);
    ZoreduvViewImpl* impl = ZoreduvView::impl(view.get());
    // The densest page: the most items.
    int densest = 0;
    int mostItems = -1;
    for (int p = 0; p < impl->pageCount(); ++p) {
        view->forcePageDraw(p);
        const int items = impl->pageItem(p) ? collisionbench::itemsBelow(impl->pageItem(p)) : 0;
        if (items > mostItems) {
            mostItems = items;
            densest = p;
        }
    }
    int first = 0;
    int last = -1;
    score->GetPageSystems(densest, first, last);
    TSelection sel;
    sel.cursor = TPos(qMax(0, first), 1, 0, 0, 0, 0, 0);
    sel.Reset();
    int step = 0;
    for (auto _ : state) {
        // Up and down by one, so that the layout stays the same on average.
        ScorePropsStave props;
        doc->getStaveProps(sel, props);
        props.general.distBottom += step++ % 2 == 0 ? 1 : -1;
        doc->setStaveProps(sel, props);
        benchmark::DoNotOptimize(view->staveCollision(sel.cursor.system, sel.cursor.stave, true));
    }
    state.counters["page"] = densest;
    state.counters["items"] = mostItems;
    view.reset();
}

BENCHMARK(BM_CollisionDistanceStep)->Unit(benchmark::kMillisecond);

static void BM_XmlEditOpen(benchmark::State& state)
{
    Zoreduv library;
    std::unique_ptr<Score> score = collisionbench::makeScore();
    auto view = std::make_unique<ZoreduvView>();
    view->resize(1200, 900);
    view->setPageMode(1);
    view->setInteractionFlags(0xFFF);
    view->setDoc(score->zoreduvDoc);
    // The dialog is cancelled as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer]() {
        if (auto* dialog = qobject_cast<XMLEdit*>(QApplication::activeModalWidget())) {
            closer.stop();
            dialog->reject();
        }
    });
    for (auto _ : state) {
        closer.start(0);
        view->runXMLEdit(nullptr);
    }
    view.reset();
}
BENCHMARK(BM_XmlEditOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
