// Keyboard editing in the score view, on the page benchmarks' chorale (50
// systems of 4 staves with beams and two verses, stave names, A4):
// - BM_ShiftRightOverTenSystems: Shift+Right keys that grow a range from the
//   first system of page 0 over 10 systems; at every key the selection frames,
//   the markers and the marked items are rebuilt for all pages. The range
//   starts afresh (untimed) when it spans 10 systems. Counter: ms per key.
//   Budget (Release, one core): at most 8 ms per key.
//
// Run: build-dir/bin/KeyboardEditBench   (or scripts/bench.sh KeyboardEditBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "core/Zoreduv.h"
#include "document/Score.h"
#include "edit/ZoreduvDoc.h"
#include "interact/KeyboardManager.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace keyboardeditbench {

constexpr int kSystems = 50;
constexpr int kRangeSystems = 10;

std::unique_ptr<Score> makeScore()
{
    std::unique_ptr<Score> score = benchscore::chorale(kSystems);
    const wchar_t* names[4] = {L"Sopran", L"Alt", L"Tenor", L"Bass"};
    for (int i = 0; i < 4 && i < score->layout.NStaveLayouts(); ++i)
        score->layout.StaveLayout(i)->name = names[i];
    benchscore::finishChorale(*score);
    return score;
}

struct Setup
{
    Setup() : score(makeScore())
    {
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        view->setInteractionFlags(0x20, 0x20);
        for (int p = 0; p < impl()->pageCount(); ++p)
            view->forcePageDraw(p);
    }
    ~Setup()
    {
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }
    KeyboardManager* keys() const { return impl()->keyboardManager(); }
    // The cursor on the first note of the top voice of the first system.
    void startRange()
    {
        TSelection sel;
        sel.anchor = sel.cursor = TPos(0, 0, 0, 2, 0, 0, 0);
        sel.MakeValid(score->zoreduvDoc);
        view->setSelection(sel, false, false);
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

} // namespace keyboardeditbench

static void BM_ShiftRightOverTenSystems(benchmark::State& state)
{
    keyboardeditbench::Setup setup;
    setup.startRange();
    QElapsedTimer timer;
    qint64 nanos = 0;
    qint64 keys = 0;
    int widest = 0;
    for (auto _ : state) {
        if (setup.keys()->selection().cursor.system >= keyboardeditbench::kRangeSystems - 1
            && setup.keys()->selection().cursor.object > 4) {
            state.PauseTiming();
            setup.startRange();
            state.ResumeTiming();
        }
        timer.start();
        setup.keys()->moveCursor(Qt::Key_Right, true, false, false);
        nanos += timer.nsecsElapsed();
        ++keys;
        widest = qMax(widest, setup.keys()->frameItemCount());
    }
    state.counters["ms_per_key"] = keys > 0 ? double(nanos) / double(keys) / 1e6 : 0.0;
    state.counters["frames_at_most"] = widest;
}
BENCHMARK(BM_ShiftRightOverTenSystems)->Unit(benchmark::kMillisecond)->Iterations(400);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
