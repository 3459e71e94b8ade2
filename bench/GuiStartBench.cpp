// The start of the window: preprocessing the shipped style sheet (budget
// 20 ms) and building the GUI object until the main window is shown,
// offscreen (budget 500 ms). The kernel is built once, outside the timing.
#include "BenchQuietGui.h"
#include "BenchRecording.h"

#include "app/Kernel.h"
#include "managers/StyleManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

static void BM_StyleSheetPreprocess(benchmark::State& state)
{
    const QString source = StyleManager::shippedStyleSheet();
    const QMap<QString, QString> macros = StyleManager::macros(nullptr);
    for (auto _ : state) {
        QString sheet = StyleManager::preprocess(source, macros);
        benchmark::DoNotOptimize(sheet);
    }
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_StyleSheetPreprocess)->Unit(benchmark::kMillisecond);

static void BM_GuiToShownWindow(benchmark::State& state)
{
    Kernel kernel;
    for (auto _ : state) {
        auto gui = std::make_unique<Gui>();
        benchmark::DoNotOptimize(gui->mainWindow()->isVisible());
        // The destruction is not part of the start.
        state.PauseTiming();
        gui.reset();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 500;
}
BENCHMARK(BM_GuiToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
