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
//
// Run: build-dir/bin/ScorePageItemsBench   (or scripts/bench.sh ScorePageItemsBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "core/Zoreduv.h"
#include "document/Score.h"
#include "edit/ZoreduvDoc.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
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
    // Two verses with hyphens, an extender and a melisma in every system.
    std::unique_ptr<Score> score = benchscore::chorale(kSystems);
    CScoreLayout& layout = score->layout;
    const wchar_t* names[4] = {L"Sopran", L"Alt", L"Tenor", L"Bass"};
    for (int i = 0; i < 4 && i < layout.NStaveLayouts(); ++i)
        layout.StaveLayout(i)->name = names[i];
    layout.SetBracket(0, 1, 2);
    layout.SetBracket(0, 3, 1);
    score->barIntervalOn = true;
    score->barInterval = 5;
    for (int s = 0; s < score->NSystems(); ++s) {
        System* system = score->System(s);
        if (s % 7 == 3)
            system->tempo = {96.0f, 0.0f};
    }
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

BENCHMARK(BM_BuildEveryPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildPageAfterEdit)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
