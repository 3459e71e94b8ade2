// The collision queries of the page layout on the 200-bar, 4-stave score
// (100 systems of 2 bars, 2 voices a stave) with a verse of lyrics in every
// stave's top voice, on A4, its pages built one after another in an offscreen
// view with the note overlap check between neighbouring staves switched on.
// The densest page is the page with the most items. Argument 0: the pages up
// to the densest one are built (the scene as the layout of that page finds
// it); argument 1: every page of the score is built (the largest scene).
// - BM_CollidingItemsQuery: one collidingItems query of a note item of the
//   densest page, the page's note items taken in turn. Budget (Release, one
//   core): under 20 us a query.
// - BM_CollidingItemsQueryCached: the same queries as the page layout asks
//   them, through a query cache kept over the page (the walk of the page's
//   item tree that passes over the voice rows outside the rectangle instead
//   of the scene's rectangle query). Budget as above.
// - BM_SceneRectQuery: the scene's rectangle query alone that each of those
//   queries starts with (the scene index's share).
// - BM_NoteOverlapCheckPerStave: the overlap check of one stave of that page
//   with the visible stave above it, the page's staves taken in turn. Budget:
//   under 0.3 ms a stave, so that the 32 staves of a page stay within 10 ms.
// - BM_BuildPageWithOverlapCheck / BM_BuildPageWithoutOverlapCheck: the
//   densest page built again with and without the check (the difference is
//   the check's share of a page build).
// Counters: the page, the pages built, its items, note items and staves.
//
// Run: build-dir/bin/StaveCollisionBench   (or scripts/bench.sh StaveCollisionBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "items/NoteObjItem.h"
#include "layout/CScoreLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/CollisionRecord.h"
#include "placement/NoteStaveOverlapCheck.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>

namespace stavecollisionbench {

constexpr int kSystems = 100;

std::unique_ptr<Score> makeScore()
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(kSystems);
    const QString verse = QStringLiteral("Kom-/men/und/sin-/gen/wir/al-/le/zu-/sam-/men/");
    for (int s = 0; s < score->NSystems(); ++s) {
        ::System* system = score->System(s);
        for (int k = 0; k < system->NStaves(); ++k)
            system->GetStave(k)->GetVoice(0)->SyllablesFromText(verse, 0, 0, nullptr, nullptr, false, -1);
    }
    score->layout.autoPlacementVersion = 2;
    score->Synchronize(0);
    score->ArrangeSystems(true);
    return score;
}

void collectNoteItems(QGraphicsItem* item, QVector<QGraphicsItem*>& out, int& all)
{
    for (QGraphicsItem* child : item->childItems()) {
        ++all;
        if (auto* note = dynamic_cast<NoteObjItem*>(child)) {
            if (note->noteObj())
                out.append(child);
        }
        collectNoteItems(child, out, all);
    }
}

int itemsOfPage(ZoreduvViewImpl* impl, int page, QVector<QGraphicsItem*>* notes)
{
    QVector<QGraphicsItem*> found;
    int all = 0;
    if (PageItem* item = impl->pageItem(page))
        collectNoteItems(item, found, all);
    if (notes)
        *notes = found;
    return all;
}

// The densest page of the score: the page with the most items.
int densestPage(Score* score)
{
    ZoreduvView view;
    view.resize(1200, 900);
    view.setPageMode(1);
    view.setDoc(score->zoreduvDoc);
    ZoreduvViewImpl* impl = ZoreduvView::impl(&view);
    int densest = 0;
    int most = -1;
    for (int p = 0; p < impl->pageCount(); ++p) {
        view.forcePageDraw(p);
        const int items = itemsOfPage(impl, p, nullptr);
        if (items > most) {
            most = items;
            densest = p;
        }
    }
    return densest;
}

// The score in a view whose pages are built one after another, with the note
// overlap check on: up to the densest page (the scene as the layout of that
// page finds it) or every page of the score (the largest scene).
struct Setup
{
    explicit Setup(bool allPages)
        : score(makeScore())
    {
        page = densestPage(score.get());
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->enableNoteStaveCollisions(true);
        view->setDoc(score->zoreduvDoc);
        ZoreduvViewImpl* impl = ZoreduvView::impl(view.get());
        const int last = allPages ? impl->pageCount() - 1 : page;
        for (int p = 0; p <= last; ++p)
            view->forcePageDraw(p);
        items = itemsOfPage(impl, page, &noteItems);
        int first = 0;
        int lastSystem = -1;
        score->GetPageSystems(page, first, lastSystem);
        for (int s = qMax(0, first); s <= lastSystem && s < score->NSystems(); ++s) {
            for (int k = 0; k < score->System(s)->NStaves(); ++k)
                staves.append(score->System(s)->GetStave(k));
        }
        builtPages = last + 1;
    }
    ~Setup()
    {
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }
    void counters(benchmark::State& state) const
    {
        state.counters["page"] = page;
        state.counters["builtPages"] = builtPages;
        state.counters["items"] = items;
        state.counters["noteItems"] = noteItems.size();
        state.counters["staves"] = staves.size();
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
    int page = 0;
    int builtPages = 0;
    int items = 0;
    QVector<QGraphicsItem*> noteItems;
    QVector<Stave*> staves;
};

// Kept to the end of the run: the benchmarks share the built scores.
Setup& setup(bool allPages)
{
    static Setup* upToDensest = nullptr;
    static Setup* everyPage = nullptr;
    Setup*& shared = allPages ? everyPage : upToDensest;
    if (!shared)
        shared = new Setup(allPages);
    return *shared;
}

} // namespace stavecollisionbench

static void BM_CollidingItemsQuery(benchmark::State& state)
{
    stavecollisionbench::Setup& s = stavecollisionbench::setup(state.range(0) != 0);
    if (s.noteItems.isEmpty()) {
        state.SkipWithError("the densest page has no note items");
        return;
    }
    int i = 0;
    qint64 records = 0;
    for (auto _ : state) {
        const QList<CollisionRecord> found = collidingItems(s.noteItems.at(i), nullptr);
        records += found.size();
        benchmark::DoNotOptimize(found);
        i = (i + 1) % s.noteItems.size();
    }
    s.counters(state);
    state.counters["recordsPerQuery"] = double(records) / double(state.iterations());
}
BENCHMARK(BM_CollidingItemsQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_CollidingItemsQueryCached(benchmark::State& state)
{
    stavecollisionbench::Setup& s = stavecollisionbench::setup(state.range(0) != 0);
    if (s.noteItems.isEmpty()) {
        state.SkipWithError("the densest page has no note items");
        return;
    }
    CollisionQueryCache cache;
    int i = 0;
    qint64 records = 0;
    for (auto _ : state) {
        const QList<CollisionRecord> found = collidingItems(s.noteItems.at(i), nullptr, &cache);
        records += found.size();
        benchmark::DoNotOptimize(found);
        i = (i + 1) % s.noteItems.size();
    }
    s.counters(state);
    state.counters["recordsPerQuery"] = double(records) / double(state.iterations());
}
BENCHMARK(BM_CollidingItemsQueryCached)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bare rectangle query of the scene that every collidingItems call starts
// with: the share of the query that the scene's index takes.
static void BM_SceneRectQuery(benchmark::State& state)
{
    stavecollisionbench::Setup& s = stavecollisionbench::setup(state.range(0) != 0);
    if (s.noteItems.isEmpty()) {
        state.SkipWithError("the densest page has no note items");
        return;
    }
    QGraphicsScene* scene = s.noteItems.first()->scene();
    int i = 0;
    for (auto _ : state) {
        QGraphicsItem* item = s.noteItems.at(i);
        benchmark::DoNotOptimize(
            scene->items(item->sceneBoundingRect(), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, QTransform()));
        i = (i + 1) % s.noteItems.size();
    }
    s.counters(state);
}
BENCHMARK(BM_SceneRectQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_NoteOverlapCheckPerStave(benchmark::State& state)
{
    stavecollisionbench::Setup& s = stavecollisionbench::setup(state.range(0) != 0);
    if (s.staves.isEmpty()) {
        state.SkipWithError("the densest page has no staves");
        return;
    }
    ItemBuildContext context = s.impl()->buildContext(s.page);
    int i = 0;
    for (auto _ : state) {
        NoteStaveOverlapCheck check(s.staves.at(i), &context);
        check.run();
        benchmark::DoNotOptimize(check.upperStave());
        i = (i + 1) % s.staves.size();
    }
    s.counters(state);
    PageItem* page = s.impl()->pageItem(s.page);
    state.counters["staveCollisions"] = page ? page->staveCollisions().size() : 0;
}
BENCHMARK(BM_NoteOverlapCheckPerStave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void buildPage(benchmark::State& state, bool check)
{
    stavecollisionbench::Setup& s = stavecollisionbench::setup(false);
    s.view->enableNoteStaveCollisions(check);
    for (auto _ : state) {
        s.impl()->invalidatePages(s.page, s.page);
        s.view->forcePageDraw(s.page);
    }
    s.view->enableNoteStaveCollisions(true);
    // The page's items were made again.
    s.items = stavecollisionbench::itemsOfPage(s.impl(), s.page, &s.noteItems);
    s.counters(state);
}

static void BM_BuildPageWithOverlapCheck(benchmark::State& state)
{
    buildPage(state, true);
}
BENCHMARK(BM_BuildPageWithOverlapCheck)->Unit(benchmark::kMillisecond);

static void BM_BuildPageWithoutOverlapCheck(benchmark::State& state)
{
    buildPage(state, false);
}
BENCHMARK(BM_BuildPageWithoutOverlapCheck)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
