// Dragging a stave distance bar in a score view (part of MouseInputBench,
// which supplies the main): a page of 10 systems of two staves on A4 in an
// offscreen view with distance bars shown and stave distance editing on.
// - BM_StaveDistanceDragStep: one drag step of the second stave's bar of
//   the first system (the distance shared with the stave above): the
//   system's own items are built again for the new stave places, its lower
//   stave with its handles and the 9 systems below (their items, handles and
//   graphic objects) move. Counters: ms per step, moved items, systems on
//   the page. Budget (Release, one core): at most 16 ms a step (one frame at
//   60 Hz).
//
// Run: build-dir/bin/MouseInputBench --benchmark_filter=StaveDistance

#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "drawobj/CSimpleTextObj.h"
#include "interact/StaveTrackManager.h"
#include "items/StaveSizeBarItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace mouseinputbenchstaves {

constexpr int kSystems = 10;

// kSystems systems of two bars on two staves (treble with a second voice,
// bass), a text on the first chord of every upper stave.
std::unique_ptr<Score> tenSystemPage()
{
    const QString text = QStringLiteral("treble 4/4 c d e f | g a b c' | & 4/4 c2 e2 | g1 | ; bass 4/4 c,1 | g,,1 |");
    std::unique_ptr<Score> score = benchscore::repeatedSystems(text, kSystems);
    for (int i = 0; i < 4; ++i) {
        score->marginsOdd[i] = 1000;
        score->marginsEven[i] = 1000;
    }
    // Three line distances above and below each stave: ten systems fit on the page.
    for (int k = 0; k < 2; ++k) {
        score->layout.StaveLayout(k)->top = 3;
        score->layout.StaveLayout(k)->bottom = 3;
    }
    for (System* system : score->systems) {
        VozOvudo* voice = system->GetStave(0)->GetVoice(0);
        for (NoteObj* obj : voice->objects) {
            if (obj->IsChord()) {
                obj->InsertDrawObj(new CSimpleTextObj(obj, L"dolce"));
                break;
            }
        }
    }
    score->Synchronize(0);
    score->ArrangeSystems(true);
    return score;
}

struct StaveDragSetup
{
    StaveDragSetup() : score(tenSystemPage())
    {
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->setInteractionFlags(0xFF | 0x200 | 0x800);
        view->setDistBarsShowMode(ZoreduvView::SHOW_ALWAYS);
        view->setDoc(score->zoreduvDoc);
        view->forcePageDraw(0);
    }
    ~StaveDragSetup()
    {
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }
    int systemsOnPage0() const
    {
        int first = 0;
        int last = -1;
        score->GetPageSystems(0, first, last);
        return last - first + 1;
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

} // namespace mouseinputbenchstaves

static void BM_StaveDistanceDragStep(benchmark::State& state)
{
    mouseinputbenchstaves::StaveDragSetup setup;
    if (setup.systemsOnPage0() != mouseinputbenchstaves::kSystems) {
        state.SkipWithError(("the first page holds " + std::to_string(setup.systemsOnPage0()) + " systems").c_str());
        return;
    }
    StaveSizeBarItem* bar = setup.score->System(0)->GetStave(1)->FindSizeBarItem(setup.impl());
    StaveTrackManager* manager = setup.impl()->staveTrackManager();
    if (!bar || bar->changesUpper()) {
        state.SkipWithError("no bar of a second stave");
        return;
    }
    // The handle's signals as a press and mouse moves on it send them.
    emit bar->si_trackStart();
    if (manager->mode() != 1) {
        state.SkipWithError("the drag did not start in the shared mode");
        return;
    }
    const int moved = manager->movedItemCount();
    QGraphicsScene* scene = setup.impl()->scene();
    int n = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 steps = 0;
    for (auto _ : state) {
        n = n == 2 ? 1 : 2;
        emit bar->si_trackMove(n);
        // The event loop between two mouse moves: the scene polishes the new items.
        QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
        ++steps;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / double(qMax<qint64>(1, steps));
    const QList<QGraphicsItem*> pageChildren = setup.impl()->pageItem(0)->childItems();
    emit bar->si_trackMove(0);
    emit bar->si_trackEnd(0);
    QCoreApplication::processEvents();
    state.counters["ms_per_step"] = ms;
    state.counters["systems"] = setup.systemsOnPage0();
    state.counters["moved_items"] = moved;
    state.counters["page_items"] = pageChildren.size();
}

BENCHMARK(BM_StaveDistanceDragStep)->Unit(benchmark::kMillisecond);
