// Dragging graphic objects with the mouse in a score view: a page of four
// stave systems carrying 500 small rectangles as snap targets, plus the
// selected objects.
// - BM_DragStep/N: one drag step of N selected objects (1, 20, 100): the
//   dragged tracker moves, the manager deletes and rebuilds the items of all
//   selected objects, moves the others along and looks for a snap. Counters:
//   ms per step and microseconds per object. Budget (Release, one core): a
//   step with 20 objects at most 16 ms (one frame at 60 Hz); 100 reported.
// - BM_SelectionChange: the trackers of 20 selected objects rebuilt as a
//   selection change does, with the collection of the 500 snap targets.
//   Budget for the collection: at most 20 ms.
// - BM_InitSnapElems: the snap-target collection alone for one selected
//   object among the 500. Budget: at most 20 ms.
//
// Run: build-dir/bin/DrawObjDragBench   (or scripts/bench.sh DrawObjDragBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "drawobj/CRectEllipseObj.h"
#include "interact/DrawObjManager.h"
#include "items/DrawObjItem.h"
#include "items/trackers/TrackerItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>

namespace drawobjdragbench {

constexpr int kTargets = 500;

// The chords of the systems on page 0.
QList<NoteObj*> pageChords(Score& score)
{
    QList<NoteObj*> chords;
    for (int s = 0; s < score.NSystems(); ++s) {
        System* system = score.System(s);
        if (system->page != 0)
            continue;
        for (Stave* stave : system->staves) {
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

struct DragSetup
{
    explicit DragSetup(int selectedCount) : score(benchscore::fourStaveSystems(6))
    {
        const QList<NoteObj*> chords = pageChords(*score);
        QList<DrawObj*> all;
        for (int i = 0; i < kTargets + selectedCount && !chords.isEmpty(); ++i) {
            auto* r = new CRectEllipseObj(chords.at(i % chords.size()), 0);
            const int x = (i * 37) % 300;
            const int y = -500 - (i % 5) * 120;
            r->point1 = QPoint(x, y);
            r->point2 = QPoint(x + 200, y + 100);
            r->noAdjust = true;
            r->owner->InsertDrawObj(r);
            all.append(r);
        }
        // The selected objects come last, spread over the page.
        selected = all.mid(kTargets);
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->setInteractionFlags(0xAFF);
        view->setDoc(score->zoreduvDoc);
        view->forcePageDraw(0);
        // As clicks select them: the first alone, the others added one by one.
        TSelection sel;
        for (int i = 0; i < selected.size(); ++i) {
            auto* item = dynamic_cast<DrawObjItem*>(selected.at(i)->ItemAt(impl(), 0));
            if (item && item->buildSelection(i > 0, sel, nullptr))
                impl()->setSelection(sel, false, false);
        }
    }
    ~DragSetup()
    {
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }
    DrawObjManager* manager() const { return impl()->drawObjManager(); }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
    QList<DrawObj*> selected;
};

} // namespace drawobjdragbench

static void BM_DragStep(benchmark::State& state)
{
    const int n = int(state.range(0));
    drawobjdragbench::DragSetup setup(n);
    DrawObjManager* manager = setup.manager();
    if (manager->trackers().size() < n) {
        state.SkipWithError("the selection has too few trackers");
        return;
    }
    TrackerItem* tracker = manager->trackers().first();
    const QPointF from = tracker->outlinePath().boundingRect().center();
    tracker->startHandleDrag(0, from);
    QGraphicsScene* scene = setup.impl()->scene();
    bool right = false;
    QElapsedTimer timer;
    timer.start();
    qint64 steps = 0;
    for (auto _ : state) {
        right = !right;
        tracker->moveHandleDrag(from + QPointF(right ? 48 : 0, right ? 32 : 0));
        // The event loop between two mouse moves: the scene polishes the new items.
        QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
        ++steps;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / double(qMax<qint64>(1, steps));
    tracker->cancelTracking();
    QCoreApplication::processEvents();
    state.counters["objects"] = n;
    state.counters["ms_per_step"] = ms;
    state.counters["us_per_object"] = ms * 1000.0 / n;
}

static void BM_SelectionChange(benchmark::State& state)
{
    drawobjdragbench::DragSetup setup(20);
    DrawObjManager* manager = setup.manager();
    for (auto _ : state)
        manager->updateTrackers(true);
    state.counters["trackers"] = manager->trackers().size();
}

// The snap targets collected for one selected object (the other 500 objects,
// the page content area and the staves).
static void BM_InitSnapElems(benchmark::State& state)
{
    drawobjdragbench::DragSetup setup(1);
    DrawObjManager* manager = setup.manager();
    for (auto _ : state)
        QMetaObject::invokeMethod(manager, "initSnapElems", Qt::DirectConnection);
    state.counters["targets"] = manager->snapElems().size();
}

BENCHMARK(BM_DragStep)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitSnapElems)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
