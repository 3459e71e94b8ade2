// Keyboard editing in the score view, on the page benchmarks' chorale (50
// systems of 4 staves with beams and two verses, stave names, A4):
// - BM_ShiftRightOverTenSystems: Shift+Right keys that grow a range from the
//   first system of page 0 over 10 systems; at every key the selection frames,
//   the markers and the marked items are rebuilt for all pages. The range
//   starts afresh (untimed) when it spans 10 systems. Counter: ms per key.
//   Budget (Release, one core): at most 8 ms per key.
// - BM_NoteLetterIntoPage: the letter C typed (press and release through the
//   view's key handling) at the cursor in the middle of page 1: the note is
//   inserted, the system synchronised and the page's items built again. The
//   cursor goes back to the page's first system between keys (untimed).
//   Counter: ms per letter. Budget: at most 60 ms (50 ms of it the page build).
//
// - BM_HeldNUpOverBeamedGroup: N held on the first chord of a beamed group of
//   eighths in a shown view, 20 Up presses (each moves the beam and the
//   stems, the page is built again and painted), N released (untimed: it
//   closes the one undo step). A press is timed until the event loop has
//   nothing left to paint. Counters: ms per Up press, paints of the view per
//   press, paints still asked for after the timed part (0 when the figure
//   holds all of a press). Budget: at most 10 ms per press.
//
// Run: build-dir/bin/KeyboardEditBench   (or scripts/bench.sh KeyboardEditBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "interact/KeyboardManager.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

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

// A key press and its release as the platform sends them to the view.
void typeKey(ZoreduvView* view, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &release);
}

// Counts the paint events of a widget it filters.
struct PaintCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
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

static void BM_NoteLetterIntoPage(benchmark::State& state)
{
    keyboardeditbench::Setup setup;
    setup.view->setInteractionFlags(0x200, 0x200);
    int first = 0;
    int last = -1;
    setup.score->GetPageSystems(1, first, last);
    const int system = qMax(0, first);
    const int before = setup.score->undoList.current;
    int rebuiltPage = -1;
    QElapsedTimer timer;
    qint64 nanos = 0;
    qint64 letters = 0;
    int rebuilt = 0;
    QObject::connect(setup.view.get(), &ZoreduvView::si_pageDrawn, [&rebuilt, &page = rebuiltPage](int drawn) {
        rebuilt += drawn == page ? 1 : 0;
    });
    for (auto _ : state) {
        state.PauseTiming();
        TSelection sel;
        sel.anchor = sel.cursor = TPos(system, 0, 0, 6, 0, 0, 0);
        sel.MakeValid(setup.score->zoreduvDoc);
        setup.view->setSelection(sel, false, false);
        const int page = sel.cursor.GetPage(setup.score->zoreduvDoc);
        rebuiltPage = page;
        state.ResumeTiming();
        timer.start();
        keyboardeditbench::typeKey(setup.view.get(), Qt::Key_C, QStringLiteral("c"));
        // The score hands its collected change to the views from the event loop.
        QCoreApplication::processEvents();
        setup.view->forcePageDraw(page);
        nanos += timer.nsecsElapsed();
        ++letters;
    }
    state.counters["ms_per_letter"] = letters > 0 ? double(nanos) / double(letters) / 1e6 : 0.0;
    // Every letter made its own undo step "Note einfügen" or the like.
    state.counters["undo_steps"] = setup.score->undoList.current - before;
    // Builds of the typed-into page (one per letter: the items are made anew).
    state.counters["pages_built"] = rebuilt;
}
BENCHMARK(BM_NoteLetterIntoPage)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_HeldNUpOverBeamedGroup(benchmark::State& state)
{
    keyboardeditbench::Setup setup;
    setup.view->setInteractionFlags(0x200 | 0x800, 0x200 | 0x800);
    setup.view->setKeyboardFlags(0x3FFFFFFF);
    // The first beamed group of the top voice of system 1.
    const int systemIndex = 1;
    VozOvudo* voice = setup.score->System(systemIndex)->GetStave(0)->GetVoice(0);
    int object = -1;
    for (int i = 0; i < voice->NNoteObjs() && object < 0; ++i) {
        int groupFirst = -1;
        int groupLast = -1;
        if (voice->GetGroupBounds(i, &groupFirst, &groupLast) && groupLast > groupFirst)
            object = groupFirst;
    }
    if (object < 0) {
        state.SkipWithError("no beamed group in the score");
        return;
    }
    TSelection sel;
    sel.anchor = sel.cursor = TPos(systemIndex, 0, 0, object, 0, 0, 0);
    sel.MakeValid(setup.score->zoreduvDoc);
    setup.view->setSelection(sel, false, false);
    setup.view->show();
    setup.view->activateWindow();
    setup.view->setFocus();
    QCoreApplication::processEvents();
    const int before = setup.score->undoList.current;
    keyboardeditbench::PaintCounter paints;
    setup.view->viewport()->installEventFilter(&paints);
    int late = 0;
    int paintsTimed = 0;
    QElapsedTimer timer;
    qint64 nanos = 0;
    qint64 presses = 0;
    int holds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QKeyEvent pressN(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
        QApplication::sendEvent(setup.view.get(), &pressN);
        state.ResumeTiming();
        for (int i = 0; i < 20; ++i) {
            const int paintsBefore = paints.count;
            timer.start();
            QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(setup.view.get(), &up);
            QKeyEvent upRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(setup.view.get(), &upRelease);
            // The shown view paints from the event loop; the scene's own
            // processing of the new items may ask for a later paint: the
            // press is done when the loop has nothing left to paint.
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            setup.view->forcePageDraw(setup.score->System(systemIndex)->page);
            nanos += timer.nsecsElapsed();
            ++presses;
            paintsTimed += paints.count - paintsBefore;
            state.PauseTiming();
            const int p0 = paints.count;
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            late += paints.count - p0;
            state.ResumeTiming();
        }
        state.PauseTiming();
        QKeyEvent releaseN(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
        QApplication::sendEvent(setup.view.get(), &releaseN);
        QCoreApplication::processEvents();
        ++holds;
        state.ResumeTiming();
    }
    state.counters["ms_per_press"] = presses > 0 ? double(nanos) / double(presses) / 1e6 : 0.0;
    // One undo step per hold of N.
    state.counters["undo_steps"] = setup.score->undoList.current - before;
    state.counters["holds"] = holds;
    // Paints of the view per Up press, and paints still asked for once the
    // timed part of a press was over (0: the figure holds all of a press).
    state.counters["paints_per_press"] = presses > 0 ? double(paintsTimed) / double(presses) : 0.0;
    state.counters["late_paints"] = late;
}
BENCHMARK(BM_HeldNUpOverBeamedGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
