// Script runs through the Python bridge: 100 runs of an empty script, each a
// fresh interpreter with the module, the start-up text and the support file.
//
// Reported: the time per run and the growth of the resident memory from
// after the tenth run to after the hundredth (VmRSS). Budget: 50 ms a run and
// under 1 MB of growth per 100 runs; beyond that, runs should share one
// interpreter and start a sub-interpreter each instead.
//
// Run: build-dir/bin/PyRunBench   (or scripts/bench.sh PyRunBench); needs the
// bridge plug-in in bin/plugins and the program's py-ext in bin/py-ext.

#include "BenchRecording.h"

#include "api/Zoreduv.h"
#include "python/ZoreduvPyRunner.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

void BM_EmptyScriptRuns(benchmark::State& state)
{
    QTemporaryDir dir;
    Zoreduv library(QStringLiteral("de"));
    library.setSpecialDir(Zoreduv::SpecialDirUser, dir.path());
    const QString script = dir.filePath(QStringLiteral("empty.py"));
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("pass\n");
    }
    if (library.rororizideraVersion().isEmpty()) {
        state.SkipWithError("the Python bridge plug-in is missing (bin/plugins)");
        return;
    }
    const int runs = int(state.range(0));
    double seconds = 0;
    double rssAfterTen = 0;
    double rssAfterAll = 0;
    bool failed = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs && !failed; ++i) {
            failed = !runScriptFile(script, nullptr, QString());
            if (i == 9)
                rssAfterTen = benchrec::statusMb("VmRSS:");
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rssAfterAll = benchrec::statusMb("VmRSS:");
    }
    QString errors;
    if (failed || takeScriptErrors(errors)) {
        state.SkipWithError(qPrintable(QStringLiteral("a run failed: ") + errors));
        return;
    }
    const double msPerRun = seconds * 1000.0 / runs;
    const double growth = rssAfterAll - rssAfterTen;
    state.counters["ms_per_run"] = msPerRun;
    state.counters["RSS_growth_MB"] = growth;
    std::printf("%d runs: %.1f ms a run (budget 50 ms: %s), resident memory +%.2f MB after the tenth run "
                "(budget 1 MB: %s)\n",
                runs, msPerRun, msPerRun <= 50.0 ? "met" : "NOT met", growth, growth < 1.0 ? "met" : "NOT met");
}

BENCHMARK(BM_EmptyScriptRuns)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
