// Scripts that walk a whole score through the module "zovadav", run through
// the script runner on a score view showing a score of 200 bars on 4 staves
// (100 systems of two bars, two voices a stave):
//
//   BM_XmlTreeWalk    every element of the score's XML tree, reached with
//                     _getChildNodeCount and _getChildNodeI from _rootNode,
//                     with _getAttributes on each
//   BM_ModelNoteWalk  every note object of every voice through the model
//                     functions (_Score_system .. _Voice_noteObj), with the
//                     pitch of each head (_NoteObj_chromaticPitch) and the
//                     duration (_NoteObj_duration)
//
// Reported: the time of one walk as the script measures it (without the
// interpreter's start), the time of the whole run, the module calls of one
// walk and the time per call. Budget: 1 s a walk. A walk over the budget
// means the handles cost too much (each call makes a capsule and, for XML
// nodes, keeps the node for the run).
//
// Run: build-dir/bin/PyScoreWalkBench   (or scripts/bench.sh PyScoreWalkBench);
// needs the bridge plug-in in bin/plugins and the program's py-ext in bin/py-ext.

#include "BenchRecording.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Both walks write "<nodes or objects> <calls> <seconds>" to argv[1].
const char* const kXmlWalkScript = R"(import sys
import time
import zovadav

calls = 0


def walk(node):
    global calls
    zovadav._getAttributes(node)
    count = zovadav._getChildNodeCount(node)
    calls += 2 + count
    nodes = 1
    for i in range(count):
        nodes += walk(zovadav._getChildNodeI(node, i))
    return nodes


start = time.perf_counter()
nodes = walk(zovadav._rootNode())
seconds = time.perf_counter() - start
with open(sys.argv[1], 'w') as out:
    out.write('%d %d %.6f' % (nodes, calls + 1, seconds))
)";

const char* const kModelWalkScript = R"(import sys
import time
import zovadav

start = time.perf_counter()
objects = 0
calls = 2
score = zovadav._activeScore()
for s in range(zovadav._Score_nSystems(score)):
    system = zovadav._Score_system(score, s)
    calls += 2
    for st in range(zovadav._System_nStaves(system)):
        staff = zovadav._System_staff(system, st)
        calls += 2
        for v in range(zovadav._Staff_nVoices(staff)):
            voice = zovadav._Staff_voice(staff, v)
            count = zovadav._Voice_nNoteObjs(voice)
            calls += 2
            for o in range(count):
                obj = zovadav._Voice_noteObj(voice, o)
                heads = zovadav._NoteObj_nHeads(obj)
                pitches = [zovadav._NoteObj_chromaticPitch(obj, h) for h in range(heads)]
                duration = zovadav._NoteObj_duration(obj)
                objects += 1
                calls += 3 + heads
seconds = time.perf_counter() - start
with open(sys.argv[1], 'w') as out:
    out.write('%d %d %.6f' % (objects, calls, seconds))
)";

constexpr double kWalkBudgetSeconds = 1.0;

// The library, the score and the view the scripts run on; made on first use,
// released in main while the application still exists.
struct PyScoreWalkSetup
{
    QTemporaryDir dir;
    std::unique_ptr<Zoreduv> library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

std::unique_ptr<PyScoreWalkSetup> g_walkSetup;

PyScoreWalkSetup& pyScoreWalkSetup()
{
    if (!g_walkSetup) {
        g_walkSetup.reset(new PyScoreWalkSetup);
        PyScoreWalkSetup& setup = *g_walkSetup;
        setup.library.reset(new Zoreduv(QStringLiteral("de")));
        setup.library->setSpecialDir(Zoreduv::SpecialDirUser, setup.dir.path());
        setup.score = benchscore::fourStaveSystems(100);
        setup.score->Synchronize(0);
        setup.score->ArrangeSystems(true);
        setup.score->UpdateScoreNode(6);
        setup.view.reset(new ZoreduvView);
        setup.view->resize(800, 600);
        setup.view->setDoc(setup.score->zoreduvDoc);
        setup.library->setActiveView(setup.view.get());
    }
    return *g_walkSetup;
}

bool pyScoreWalkWrite(const QString& path, const char* text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) > 0;
}

// Runs one walk script per iteration and reports its figures.
void pyScoreWalk(benchmark::State& state, const char* name, const char* source, const char* what)
{
    PyScoreWalkSetup& setup = pyScoreWalkSetup();
    if (setup.library->rororizideraVersion().isEmpty()) {
        state.SkipWithError("the Python bridge plug-in is missing (bin/plugins)");
        return;
    }
    const QString script = setup.dir.filePath(QString::fromLatin1(name) + QStringLiteral(".py"));
    const QString result = setup.dir.filePath(QStringLiteral("walk.txt"));
    if (!pyScoreWalkWrite(script, source)) {
        state.SkipWithError("the script could not be written");
        return;
    }
    double walkSeconds = 0.0;
    double runSeconds = 0.0;
    long items = 0;
    long calls = 0;
    for (auto _ : state) {
        QFile::remove(result);
        const auto start = std::chrono::steady_clock::now();
        const bool ran = runScriptFile(script, setup.view.get(), QStringList{ result });
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QString errors;
        QFile file(result);
        if (!ran || takeScriptErrors(errors) || !file.open(QIODevice::ReadOnly)) {
            state.SkipWithError(qPrintable(QStringLiteral("the walk failed: ") + errors));
            return;
        }
        const QStringList fields = QString::fromLatin1(file.readAll()).split(QLatin1Char(' '));
        if (fields.size() != 3) {
            state.SkipWithError("the walk wrote no figures");
            return;
        }
        items = fields[0].toLong();
        calls = fields[1].toLong();
        walkSeconds += fields[2].toDouble();
    }
    const double runs = double(state.iterations());
    const double walk = walkSeconds / runs;
    state.counters[what] = double(items);
    state.counters["calls"] = double(calls);
    state.counters["walk_ms"] = walk * 1000.0;
    state.counters["run_ms"] = runSeconds / runs * 1000.0;
    state.counters["us_per_call"] = calls > 0 ? walk * 1e6 / double(calls) : 0.0;
    std::printf("%s: %ld %s, %ld calls, %.1f ms a walk (budget %.0f ms: %s), %.2f us a call, %.1f ms a run\n",
                name, items, what, calls, walk * 1000.0, kWalkBudgetSeconds * 1000.0,
                walk <= kWalkBudgetSeconds ? "met" : "NOT met", calls > 0 ? walk * 1e6 / double(calls) : 0.0,
                runSeconds / runs * 1000.0);
}

void BM_XmlTreeWalk(benchmark::State& state)
{
    pyScoreWalk(state, "XmlTreeWalk", kXmlWalkScript, "nodes");
}

void BM_ModelNoteWalk(benchmark::State& state)
{
    pyScoreWalk(state, "ModelNoteWalk", kModelWalkScript, "objects");
}

BENCHMARK(BM_XmlTreeWalk)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelNoteWalk)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const bool ok = benchrec::runBenchmarks(argc, argv);
    g_walkSetup.reset();
    return ok ? 0 : 1;
}
