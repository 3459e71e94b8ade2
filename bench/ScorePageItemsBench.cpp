// Building the scene items of score pages: the 200-bar, 4-stave score (50
// systems) with beams, two verses (hyphens, extenders, melismas), a brace and
// a bracket, stave names, bar numbers every 5 bars and tempo changes, on A4.
// - BM_BuildEveryPage: every page built once in a fresh offscreen view
//   (forcePageDraw). Counters: pages, items per page, the cold first page,
//   the median and the slowest warm page (ms), resident growth per page (MB).
//   Budget (Release, one core): median at most 50 ms, none above 100 ms, the
//   cold first page 200 ms, at most 4 MB per page.
// - BM_RebuildPageAfterEdit: one page built again after a note of it changed
//   (its pages invalidated, then drawn as the view does).
// - BM_GraphicObjectsPage: one page built again, first as it is, then carrying
//   200 graphic objects of every kind (lines, hairpins, brackets, wavy lines,
//   rectangles, ellipses, polygons, voltas, octave lines, note lines, trills,
//   slurs, texts, groups of two lines, guitar grids) on its chords. Counters:
//   the median build of the bare page and of the page with the objects, the
//   extra time (ms) and the items made per object. Budget (Release, one
//   core): at most 30 ms extra.
// - BM_TrackersForSelection: on that page, the trackers of 50 selected
//   objects made by their objects and placed as the graphic-object editing
//   places them. Budget: at most 10 ms.
// - BM_ZoomResizesHandles: trackers on the page holding at least 200 handle
//   items (handles and anchors); one zoom change that re-sizes every handle.
//   Counter: handles.
//   Budget: at most 5 ms.
//
// Run: build-dir/bin/ScorePageItemsBench   (or scripts/bench.sh ScorePageItemsBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/MouseHandleItem.h"
#include "items/trackers/TrackerItem.h"
#include "items/trackers/TrackerPlacement.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <memory>

namespace scorepageitemsbench {

constexpr int kSystems = 50;

std::unique_ptr<Score> makeScore()
{
    return benchscore::pageItemsScore(kSystems);
}

struct Setup
{
    Setup() : score(makeScore())
    {
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
    }
    ~Setup()
    {
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

// A line of /proc/self/status in MB.
double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix(key);
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0.0;
}

int itemsBelow(const QGraphicsItem* item)
{
    int n = 0;
    for (const QGraphicsItem* child : item->childItems())
        n += 1 + itemsBelow(child);
    return n;
}

// The chords of a page's systems, every stave and voice.
QList<NoteObj*> pageChords(Score& score, int page)
{
    QList<NoteObj*> chords;
    int first = 0;
    int last = -1;
    score.GetPageSystems(page, first, last);
    for (int s = qMax(first, 0); s <= last; ++s) {
        System* system = score.System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            Stave* stave = system->GetStave(t);
            for (int v = 0; v < stave->NVoices(); ++v) {
                for (NoteObj* obj : stave->GetVoice(v)->objects) {
                    if (obj->IsChord())
                        chords.append(obj);
                }
            }
        }
    }
    return chords;
}

template <class T>
T* twoPoints(T* obj, QPoint a, QPoint b)
{
    obj->point1 = a;
    obj->point2 = b;
    return obj;
}

// One graphic object of kind k (cycling through every kind) for a chord.
DrawObj* graphicObject(int k, NoteObj* chord)
{
    switch (k % 16) {
    case 0:
        return twoPoints(new CLineObj(chord), {0, -96}, {96, -128});
    case 1:
        return twoPoints(new CWedgeObj(chord, false), {0, 200}, {160, 200});
    case 2:
        return twoPoints(new CWedgeObj(chord, true), {0, 200}, {160, 200});
    case 3:
        return twoPoints(new CBracketObj(chord), {0, -160}, {128, -160});
    case 4:
        return twoPoints(new CWavyLineObj(chord), {0, -200}, {160, -200});
    case 5:
        return twoPoints(new CRectEllipseObj(chord, 0), {0, 64}, {64, 128});
    case 6:
        return twoPoints(new CRectEllipseObj(chord, -1), {0, 160}, {96, 200});
    case 7: {
        auto* polygon = new CPolygonObj(chord, 5);
        polygon->MakeRegular();
        return polygon;
    }
    case 8: {
        auto* volta = new CVoltaObj(chord);
        volta->lastNumber = 2;
        return volta;
    }
    case 9:
        return new COctaveClefObj(chord);
    case 10:
        return new CNotelinesObj(chord);
    case 11:
        return new CTrillObj(chord);
    case 12:
        return new CSlurObj(chord);
    case 13:
        return new CSimpleTextObj(chord, L"dolce");
    case 14: {
        auto* group = new CGroupObj(chord);
        group->AddMember(twoPoints(new CLineObj(chord), {0, -96}, {96, -96}));
        group->AddMember(twoPoints(new CLineObj(chord), {0, -128}, {96, -128}));
        return group;
    }
    default: {
        auto* guitar = new CGuitarObj(chord);
        guitar->SetStringsText(QStringLiteral("0>3/2/"));
        return guitar;
    }
    }
}

// Puts count graphic objects of every kind on the chords of a page.
QList<DrawObj*> addGraphicObjects(Score& score, int page, int count)
{
    const QList<NoteObj*> chords = pageChords(score, page);
    QList<DrawObj*> added;
    for (int k = 0; k < count && !chords.isEmpty(); ++k) {
        NoteObj* chord = chords.at(k % chords.size());
        DrawObj* obj = graphicObject(k, chord);
        chord->InsertDrawObj(obj);
        added.append(obj);
    }
    return added;
}

// The median build time (ms) of a page over runs rebuilds, and its items.
double medianRebuildMs(Setup& setup, int page, int runs, int& items)
{
    ZoreduvViewImpl* impl = setup.impl();
    QVector<double> times;
    for (int r = 0; r < runs; ++r) {
        impl->invalidatePages(page, page);
        QElapsedTimer timer;
        timer.start();
        setup.view->forcePageDraw(page);
        times.append(timer.nsecsElapsed() / 1e6);
    }
    items = impl->pageItem(page) ? itemsBelow(impl->pageItem(page)) : 0;
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The objects of a list that make a tracker, at most count of them.
QList<DrawObj*> trackedObjects(const QList<DrawObj*>& objs, int count)
{
    QList<DrawObj*> out;
    for (DrawObj* obj : objs) {
        if (out.size() >= count)
            break;
        if (TrackerItem* probe = obj->CreateTracker()) {
            delete probe;
            out.append(obj);
        }
    }
    return out;
}

int handleItems(QGraphicsScene* scene)
{
    int n = 0;
    for (QGraphicsItem* item : scene->items())
        n += dynamic_cast<MouseHandleItem*>(item) ? 1 : 0;
    return n;
}

} // namespace scorepageitemsbench

static void BM_BuildEveryPage(benchmark::State& state)
{
    double pages = 0, items = 0, cold = 0, median = 0, slowest = 0, mbPerPage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scorepageitemsbench::Setup setup;
        ZoreduvViewImpl* impl = setup.impl();
        const int count = impl->pageCount();
        const double rssBefore = scorepageitemsbench::statusMb("VmRSS:");
        state.ResumeTiming();
        QVector<double> times;
        int itemCount = 0;
        for (int p = 0; p < count; ++p) {
            QElapsedTimer timer;
            timer.start();
            setup.view->forcePageDraw(p);
            times.append(timer.nsecsElapsed() / 1e6);
            if (PageItem* page = impl->pageItem(p))
                itemCount += scorepageitemsbench::itemsBelow(page);
        }
        state.PauseTiming();
        const double rssAfter = scorepageitemsbench::statusMb("VmRSS:");
        pages = count;
        items = count > 0 ? double(itemCount) / count : 0.0;
        cold = times.isEmpty() ? 0.0 : times.first();
        QVector<double> warm = times.mid(1);
        std::sort(warm.begin(), warm.end());
        median = warm.isEmpty() ? 0.0 : warm.at(warm.size() / 2);
        slowest = warm.isEmpty() ? 0.0 : warm.last();
        mbPerPage = count > 0 ? (rssAfter - rssBefore) / count : 0.0;
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["items_per_page"] = items;
    state.counters["cold_first_ms"] = cold;
    state.counters["median_ms"] = median;
    state.counters["slowest_ms"] = slowest;
    state.counters["mb_per_page"] = mbPerPage;
}

static void BM_RebuildPageAfterEdit(benchmark::State& state)
{
    scorepageitemsbench::Setup setup;
    ZoreduvViewImpl* impl = setup.impl();
    const int page = qMin(2, impl->pageCount() - 1);
    setup.view->forcePageDraw(page);
    int first = 0;
    int last = -1;
    setup.score->GetPageSystems(page, first, last);
    VozOvudo* voice = setup.score->System(qMax(first, 0))->GetStave(1)->GetVoice(0);
    for (auto _ : state) {
        state.PauseTiming();
        // One note of the page changes: its head moves a step.
        for (NoteObj* obj : voice->objects) {
            if (auto* chord = dynamic_cast<NChord*>(obj)) {
                chord->Transpose(1);
                break;
            }
        }
        impl->invalidatePages(page, page);
        state.ResumeTiming();
        setup.view->forcePageDraw(page);
    }
}

static void BM_GraphicObjectsPage(benchmark::State& state)
{
    constexpr int kObjects = 200;
    constexpr int kRuns = 9;
    double bare = 0, carrying = 0, itemsPerObject = 0;
    for (auto _ : state) {
        scorepageitemsbench::Setup setup;
        const int page = qMin(2, setup.impl()->pageCount() - 1);
        setup.view->forcePageDraw(page);
        int bareItems = 0;
        bare = scorepageitemsbench::medianRebuildMs(setup, page, kRuns, bareItems);
        const QList<DrawObj*> added = scorepageitemsbench::addGraphicObjects(*setup.score, page, kObjects);
        int items = 0;
        carrying = scorepageitemsbench::medianRebuildMs(setup, page, kRuns, items);
        itemsPerObject = added.isEmpty() ? 0.0 : double(items - bareItems) / added.size();
    }
    state.counters["bare_page_ms"] = bare;
    state.counters["with_objects_ms"] = carrying;
    state.counters["extra_ms"] = carrying - bare;
    state.counters["items_per_object"] = itemsPerObject;
}

static void BM_TrackersForSelection(benchmark::State& state)
{
    scorepageitemsbench::Setup setup;
    ZoreduvViewImpl* impl = setup.impl();
    const int page = qMin(2, impl->pageCount() - 1);
    const QList<DrawObj*> objs = scorepageitemsbench::trackedObjects(
        scorepageitemsbench::addGraphicObjects(*setup.score, page, 200), 50);
    setup.view->forcePageDraw(page);
    for (auto _ : state) {
        const QList<TrackerItem*> trackers = makePageTrackers(impl, page, objs);
        state.PauseTiming();
        qDeleteAll(trackers);
        state.ResumeTiming();
    }
    state.counters["trackers"] = objs.size();
}

static void BM_ZoomResizesHandles(benchmark::State& state)
{
    scorepageitemsbench::Setup setup;
    ZoreduvViewImpl* impl = setup.impl();
    const int page = qMin(2, impl->pageCount() - 1);
    const QList<DrawObj*> objs = scorepageitemsbench::trackedObjects(
        scorepageitemsbench::addGraphicObjects(*setup.score, page, 200), 200);
    setup.view->forcePageDraw(page);
    QList<TrackerItem*> trackers;
    for (DrawObj* obj : objs) {
        if (scorepageitemsbench::handleItems(impl->scene()) >= 200)
            break;
        trackers += makePageTrackers(impl, page, {obj});
    }
    int handles = 0;
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        handles = resizeTrackerHandles(setup.view.get(), larger ? 1.5 : 1.0);
    }
    state.counters["handles"] = handles;
    qDeleteAll(trackers);
}

BENCHMARK(BM_BuildEveryPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildPageAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphicObjectsPage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrackersForSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomResizesHandles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
