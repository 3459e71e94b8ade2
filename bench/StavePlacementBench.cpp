// The stave placement of the page layout on the 200-bar, 4-stave score (100
// systems of 2 bars, 2 voices a stave) on A4. Per bar and stave: a dynamic, a
// hairpin, a slur and a staccato text; per bar a chord symbol over the top
// stave and a dynamic with "brace" scope between the two lower staves (which
// share a brace); a verse of lyrics in both voices of every stave; a system
// title over every system. The pages are laid out one after another in an
// offscreen view (every page once, in order).
// - BM_PlaceScorePageByPage: all pages built from scratch; counters: the
//   placement time per page (mean and largest) and in total, the scene
//   queries and attempts per placed object, and the searches ended by the
//   page-height guard. Budget (Release, one core): at most 25 ms of
//   placement a page, 400 ms for the score, on average at most 4 scene
//   queries an object. The score's total is the sum over its pages (25 on
//   A4), so it asks for 16 ms a page on average: more than the page budget.
//   searchMsPerPage is the share of the searches and their scene queries;
//   the rest of the placement time is the building of the objects' and
//   verses' items, which the front pass did before the placement existed.
// - BM_RebuildDensestPage: one page built again (placement and all), for the
//   share of the placement in a page build.
//
// Run: build-dir/bin/StavePlacementBench   (or scripts/bench.sh StavePlacementBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CWedgeObj.h"
#include "layout/CScoreLayout.h"
#include "layout/TLogFont.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/StavePlacement.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace staveplacementbench {

constexpr int kSystems = 100;

CSimpleTextObj* text(NoteObj* owner, const wchar_t* content, int hint, int yPlacement)
{
    auto* obj = new CSimpleTextObj(owner, content);
    obj->anchorMode.placement = AnchorMode::PlacementAuto;
    obj->anchorMode.placementHint = hint;
    obj->anchorMode.yPlacement = yPlacement;
    owner->InsertDrawObj(obj);
    return obj;
}

int placedObjects = 0;

std::unique_ptr<Score> makeScore()
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(kSystems);
    qDeleteAll(score->layout.brackets);
    score->layout.brackets.clear();
    score->layout.SetBracket(2, 3, 2);
    const QString verse = QStringLiteral("Kom-/men/und/sin-/gen/wir/al-/le/zu-/sam-/men/");
    const QString second = QStringLiteral("la/la/la/la/");
    placedObjects = 0;
    for (int s = 0; s < score->NSystems(); ++s) {
        ::System* system = score->System(s);
        for (int k = 0; k < system->NStaves(); ++k) {
            Stave* stave = system->GetStave(k);
            VozOvudo* upper = stave->GetVoice(0);
            upper->SyllablesFromText(verse, 0, 0, nullptr, nullptr, false, -1);
            stave->GetVoice(1)->SyllablesFromText(second, 0, 0, nullptr, nullptr, false, -1);
            for (int v = 0; v < 2; ++v)
                stave->GetVoice(v)->placement = 0;
            // The chords of the upper voice, bar by bar (4 a bar).
            QList<NoteObj*> chords;
            for (NoteObj* obj : upper->objects) {
                if (obj->IsChord())
                    chords.append(obj);
            }
            for (int bar = 0; bar + 3 < chords.size(); bar += 4) {
                NoteObj* first = chords.at(bar);
                text(first, L"p", 4, AnchorMode::YPlacementBelow);
                auto* hairpin = new CWedgeObj(first, false);
                hairpin->point1 = QPoint(0, 200);
                hairpin->point2 = QPoint(160, 200);
                hairpin->anchorMode.placement = AnchorMode::PlacementAuto;
                hairpin->anchorMode.yPlacement = AnchorMode::YPlacementBelow;
                hairpin->SetNoteRange(2);
                first->InsertDrawObj(hairpin);
                auto* slur = new CSlurObj(chords.at(bar + 1));
                slur->anchorMode.placement = AnchorMode::PlacementAuto;
                slur->SetNoteRange(1);
                chords.at(bar + 1)->InsertDrawObj(slur);
                CSimpleTextObj* staccato = text(chords.at(bar + 2), L"\xE4A2", -1, AnchorMode::YPlacementAbove);
                TLogFont glyphFont = staccato->font.LogFont();
                glyphFont.SetFaceName(L"Bravura");
                staccato->font.Set(glyphFont);
                placedObjects += 4;
                if (k == 0) {
                    text(chords.at(bar + 3), L"C7", 11, AnchorMode::YPlacementAbove);
                    ++placedObjects;
                }
                if (k == 3) {
                    CSimpleTextObj* shared = text(chords.at(bar + 1), L"mf", 4, AnchorMode::YPlacementAbove);
                    shared->anchorMode.scope = AnchorMode::ScopeBrace;
                    ++placedObjects;
                }
            }
            if (k == 0 && !chords.isEmpty()) {
                text(chords.first(), L"Satz", 9, AnchorMode::YPlacementAbove);
                ++placedObjects;
            }
        }
    }
    score->layout.autoPlacementVersion = 2;
    score->Synchronize(0);
    score->ArrangeSystems(true);
    return score;
}

struct Setup
{
    Setup()
        : score(makeScore())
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

} // namespace staveplacementbench

// Every page built once in order; the figures are those of the last run.
static void BM_PlaceScorePageByPage(benchmark::State& state)
{
    using namespace staveplacementbench;
    double totalMs = 0;
    double largestMs = 0;
    int pages = 0;
    StavePlacement::Statistics stats;
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>();
        ZoreduvViewImpl* impl = setup->impl();
        pages = impl->pageCount();
        totalMs = 0;
        largestMs = 0;
        StavePlacement::statistics() = StavePlacement::Statistics();
        state.ResumeTiming();
        for (int p = 0; p < pages; ++p) {
            const qint64 before = StavePlacement::statistics().nanoseconds;
            setup->view->forcePageDraw(p);
            const double ms = (StavePlacement::statistics().nanoseconds - before) / 1e6;
            totalMs += ms;
            largestMs = std::max(largestMs, ms);
            // The event loop between two pages coming into view: the scene polishes the new items.
            QCoreApplication::sendPostedEvents(impl->scene(), QEvent::MetaCall);
        }
        state.PauseTiming();
        stats = StavePlacement::statistics();
        setup.reset();
        state.ResumeTiming();
    }
    const double objects = std::max(1, placedObjects);
    state.counters["pages"] = pages;
    state.counters["objects"] = placedObjects;
    state.counters["placementMsTotal"] = totalMs;
    state.counters["placementMsPerPage"] = pages ? totalMs / pages : 0;
    state.counters["placementMsLargestPage"] = largestMs;
    state.counters["queriesPerObject"] = stats.sceneQueries / objects;
    state.counters["attemptsPerObject"] = stats.attempts / objects;
    state.counters["searches"] = double(stats.searches);
    state.counters["searchMsPerPage"] = pages ? stats.searchNanoseconds / 1e6 / pages : 0;
    state.counters["guardStops"] = double(stats.guardStops);
}
BENCHMARK(BM_PlaceScorePageByPage)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_RebuildDensestPage(benchmark::State& state)
{
    using namespace staveplacementbench;
    Setup setup;
    ZoreduvViewImpl* impl = setup.impl();
    for (int p = 0; p < impl->pageCount(); ++p)
        setup.view->forcePageDraw(p);
    const int page = impl->pageCount() / 2;
    double placementMs = 0;
    for (auto _ : state) {
        impl->invalidatePages(page, page);
        const qint64 before = StavePlacement::statistics().nanoseconds;
        setup.view->forcePageDraw(page);
        placementMs += (StavePlacement::statistics().nanoseconds - before) / 1e6;
    }
    state.counters["page"] = page;
    state.counters["placementMsPerBuild"] = placementMs / std::max<double>(1, state.iterations());
}
BENCHMARK(BM_RebuildDensestPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
