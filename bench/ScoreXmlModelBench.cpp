// The score's XML item model as the host's sound output reads it: a full walk
// of every row (roles 0, 1, 2, 5 and 256 in columns 0 and 1) over the kept
// tree of a large score (4 staves of 2 voices, systems of two bars, filled
// until the score has at least 30 pages), next to one rebuild of the kept tree
// (Score::UpdateScoreNode) as the yardstick. The first walk makes every item,
// a second walk over the same model reuses them.
//
// Targets: the first walk within 3 times the rebuild, the second within 1
// time. After Google Benchmark's table the program prints both ratios. On a
// shared machine the speed of the rebuild alone drifts from run to run, so
// each walk iteration also times one rebuild of its own, and the printed
// ratios compare the walks with the rebuilds timed beside them.
//
// What stands below the second walk: every value the walk is handed is a
// QVariant that Qt makes and frees, whatever the model does. BM_VariantsAlone
// makes and frees the same values for the same rows (strings, icon, flag,
// addresses, from a flat list gathered once from the model) through one call
// that is not inlined, without any model, timed beside a rebuild like the
// walks; its ratio is the least a walk of this shape can reach.
//
// Two more: ZoreduvDoc::getScorePropsInfo (counts and pitch ranges of the whole
// score) and ZoreduvDoc::setSysProps over all systems (one undo step, undone
// outside the timing).
//
// Run: build-dir/bin/ScoreXmlModelBench   (or scripts/bench.sh ScoreXmlModelBench)

#include "BenchQuietGui.h"
#include "BenchRecording.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZrdXMLModel.h"
#include "scoreedit/ScorePropsInfo.h"
#include "scoreedit/ScorePropsSys.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kXmlModelBenchPages = 30;

std::unique_ptr<Score> xmlModelBenchScore()
{
    int count = 60;
    while (true) {
        std::unique_ptr<Score> score = benchscore::fourStaveSystems(count);
        score->Synchronize(0);
        score->ArrangeSystems(true);
        if (score->pageCount >= kXmlModelBenchPages) {
            score->UpdateScoreNode(6);
            return score;
        }
        count += count / 2;
    }
}

// Made on first use, released in main while the application still exists.
std::unique_ptr<Zoreduv> g_library;
std::unique_ptr<Score> g_score;

Score& xmlModelBenchShared()
{
    if (!g_score) {
        g_library.reset(new Zoreduv);
        g_score = xmlModelBenchScore();
    }
    return *g_score;
}

// The roles read for each row's name and value.
const int xmlModelBenchRoles[] = {Qt::DisplayRole, Qt::DecorationRole, Qt::EditRole, Qt::WhatsThisRole, Qt::UserRole};

// Reads every row of the model as the sound output does; answers the rows read.
long xmlModelBenchWalk(const QAbstractItemModel& model, const QModelIndex& parent)
{
    const int* const roles = xmlModelBenchRoles;
    long rows = 0;
    const int n = model.rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const QModelIndex name = model.index(r, 0, parent);
        const QModelIndex value = model.index(r, 1, parent);
        for (int k = 0; k < 5; ++k) {
            const int role = roles[k];
            benchmark::DoNotOptimize(model.data(name, role));
            benchmark::DoNotOptimize(model.data(value, role));
        }
        rows += 1 + xmlModelBenchWalk(model, name);
    }
    return rows;
}

double g_rebuildSeconds = 0.0;
double g_firstWalkSeconds = 0.0;
double g_secondWalkSeconds = 0.0;
double g_variantsSeconds = 0.0;
// The rebuilds timed beside the walks, per iteration.
double g_firstWalkRebuildSeconds = 0.0;
double g_secondWalkRebuildSeconds = 0.0;
double g_variantsRebuildSeconds = 0.0;

double xmlModelBenchRebuild(Score& score)
{
    const auto t0 = std::chrono::steady_clock::now();
    score.UpdateScoreNode(6);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double xmlModelBenchSeconds(benchmark::State& state, double total)
{
    return state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
}

void BM_UpdateScoreNode(benchmark::State& state)
{
    Score& score = xmlModelBenchShared();
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        score.UpdateScoreNode(6);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_rebuildSeconds = xmlModelBenchSeconds(state, total);
    state.counters["pages"] = score.pageCount;
    state.counters["systems"] = score.NSystems();
}

void BM_ModelFirstWalk(benchmark::State& state)
{
    Score& score = xmlModelBenchShared();
    long rows = 0;
    double total = 0.0;
    double rebuilds = 0.0;
    // Every walk reads the same tree; the rebuilds beside them make the score new ones.
    const XmlNode tree = score.xmlTree;
    for (auto _ : state) {
        state.PauseTiming();
        rebuilds += xmlModelBenchRebuild(score);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ZrdXMLModel model(tree, &score);
        rows = xmlModelBenchWalk(model, QModelIndex());
        // The ratio leaves out the freeing of the items at the end of the iteration.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_firstWalkSeconds = xmlModelBenchSeconds(state, total);
    g_firstWalkRebuildSeconds = xmlModelBenchSeconds(state, rebuilds);
    state.counters["rows"] = double(rows);
}

void BM_ModelSecondWalk(benchmark::State& state)
{
    Score& score = xmlModelBenchShared();
    ZrdXMLModel model(score.xmlTree, &score);
    xmlModelBenchWalk(model, QModelIndex());
    double total = 0.0;
    double rebuilds = 0.0;
    for (auto _ : state) {
        // The model keeps the tree it was made on; the rebuild makes the score a new one.
        state.PauseTiming();
        rebuilds += xmlModelBenchRebuild(score);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(xmlModelBenchWalk(model, QModelIndex()));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_secondWalkRebuildSeconds = xmlModelBenchSeconds(state, rebuilds);
    g_secondWalkSeconds = xmlModelBenchSeconds(state, total);
}

// One row's values as the model hands them out, gathered for BM_VariantsAlone.
struct XmlModelBenchRowValues
{
    QString name;
    QString value;
    QVariant icon;
    bool attribute = false;
    const char* rawName = nullptr;
    const char* rawValue = nullptr;
};

void xmlModelBenchGather(const QAbstractItemModel& model, const QModelIndex& parent,
                         std::vector<XmlModelBenchRowValues>& rows)
{
    const int n = model.rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const QModelIndex name = model.index(r, 0, parent);
        const QModelIndex value = model.index(r, 1, parent);
        XmlModelBenchRowValues row;
        row.name = model.data(name).toString();
        row.value = model.data(value).toString();
        row.icon = model.data(name, Qt::DecorationRole);
        row.attribute = model.data(name, Qt::WhatsThisRole).toBool();
        row.rawName = static_cast<const char*>(model.data(name, Qt::UserRole).value<void*>());
        row.rawValue = static_cast<const char*>(model.data(value, Qt::UserRole).value<void*>());
        rows.push_back(row);
        xmlModelBenchGather(model, name, rows);
    }
}

// The value of one cell and role as the model answers it, made from the gathered row.
__attribute__((noinline)) QVariant xmlModelBenchValue(const XmlModelBenchRowValues& row, int column, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column == 0 ? row.name : row.value;
    case Qt::DecorationRole:
        return column == 0 ? row.icon : QVariant();
    case Qt::WhatsThisRole:
        return column == 0 ? QVariant(row.attribute) : QVariant();
    case Qt::UserRole: {
        const char* text = column == 0 ? row.rawName : row.rawValue;
        return text ? QVariant::fromValue(static_cast<void*>(const_cast<char*>(text))) : QVariant();
    }
    default:
        return QVariant();
    }
}

void BM_VariantsAlone(benchmark::State& state)
{
    Score& score = xmlModelBenchShared();
    std::vector<XmlModelBenchRowValues> rows;
    {
        ZrdXMLModel model(score.xmlTree, &score);
        xmlModelBenchGather(model, QModelIndex(), rows);
    }
    double total = 0.0;
    double rebuilds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        rebuilds += xmlModelBenchRebuild(score);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (const XmlModelBenchRowValues& row : rows) {
            for (int k = 0; k < 5; ++k) {
                benchmark::DoNotOptimize(xmlModelBenchValue(row, 0, xmlModelBenchRoles[k]));
                benchmark::DoNotOptimize(xmlModelBenchValue(row, 1, xmlModelBenchRoles[k]));
            }
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_variantsSeconds = xmlModelBenchSeconds(state, total);
    g_variantsRebuildSeconds = xmlModelBenchSeconds(state, rebuilds);
    state.counters["rows"] = double(rows.size());
}

void BM_GetScorePropsInfo(benchmark::State& state)
{
    Score& score = xmlModelBenchShared();
    for (auto _ : state) {
        ScorePropsInfo info;
        score.zoreduvDoc->getScorePropsInfo(info);
        benchmark::DoNotOptimize(info.statistics.nNotes);
    }
}

void BM_SetSysPropsAllSystems(benchmark::State& state)
{
    Score& score = xmlModelBenchShared();
    TSelection all;
    all.anchor = TPos(0, 0, 0, 0, 0, 0, 0);
    all.cursor = TPos(score.NSystems() - 1, 0, 0, 0, 0, 0, 0);
    int beamMode = 0;
    for (auto _ : state) {
        ScorePropsSys props;
        props.general.beamMode = (beamMode++) % 5;
        score.zoreduvDoc->setSysProps(all, props, QString());
        state.PauseTiming();
        TSelection sel;
        score.Undo(sel);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_UpdateScoreNode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFirstWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelSecondWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetScorePropsInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetSysPropsAllSystems)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QGuiApplication app(argc, argv);
    const int result = benchrec::runBenchmarks(argc, argv) ? 0 : 1;
    g_score.reset();
    g_library.reset();
    if (g_firstWalkRebuildSeconds > 0.0 && g_secondWalkRebuildSeconds > 0.0) {
        const double first = g_firstWalkSeconds / g_firstWalkRebuildSeconds;
        const double second = g_secondWalkSeconds / g_secondWalkRebuildSeconds;
        std::printf("rebuild alone %.2f ms; beside the first walk %.2f ms, beside the second %.2f ms\n",
                    g_rebuildSeconds * 1e3, g_firstWalkRebuildSeconds * 1e3, g_secondWalkRebuildSeconds * 1e3);
        std::printf("first walk / rebuild:  %.2f (target at most 3) %s\n", first, first <= 3.0 ? "met" : "NOT met");
        std::printf("second walk / rebuild: %.2f (target at most 1) %s\n", second, second <= 1.0 ? "met" : "NOT met");
    }
    if (g_variantsRebuildSeconds > 0.0)
        std::printf("variants alone / rebuild: %.2f (the least a walk of this shape can reach)\n",
                    g_variantsSeconds / g_variantsRebuildSeconds);
    return result;
}
