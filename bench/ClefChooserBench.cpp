// The clef chooser: building it with its clef tool bar and more panel (about
// 30 clef icons, each symbol with its ink measurement), and painting the
// same icons at device pixel ratio 2. Budget: 50 ms for the chooser with its
// tool bar, so that the clef popup opens without a visible pause.

#include "BenchQuietGui.h"

#include "base/MusicFontRegistry.h"
#include "clef/widgetClefEdit.h"
#include "music/MusicLabelGlyphs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QToolBar>

#include <cstdio>

namespace {

using VezEdaviv::widgetClefEdit;

// The chooser in the clef popup's layout, with its tool bar and groups.
void buildClefChooser()
{
    QWidget popup;
    auto* chooser = new widgetClefEdit(&popup, 2);
    QPair<QButtonGroup*, QButtonGroup*> groups;
    widgetClefEdit::makeClefToolbar(&popup, chooser, &groups);
    chooser->setClef(88, false);
}

// Every icon the chooser and its tool bar paint, at one device pixel ratio.
void paintClefIcons(qreal ratio)
{
    for (quint8 code : widgetClefEdit::toolbarClefs)
        benchmark::DoNotOptimize(widgetClefEdit::paintClefIcon(code, true, true, ratio));
    for (quint8 code : widgetClefEdit::moreClefs)
        benchmark::DoNotOptimize(widgetClefEdit::paintClefIcon(code, true, true, ratio));
    benchmark::DoNotOptimize(widgetClefEdit::paintClefIcon(254, true, false, ratio));
    for (quint8 code : {80, 81, 82, 83, 84, 22, 86, 150})
        benchmark::DoNotOptimize(widgetClefEdit::paintClefIcon(quint8(code), false, false, ratio));
    for (quint8 code : {71, 79, 87, 95, 103})
        benchmark::DoNotOptimize(widgetClefEdit::paintClefIcon(quint8(code), false, true, ratio));
}

void BM_BuildClefChooserWithToolBar(benchmark::State& state)
{
    for (auto _ : state)
        buildClefChooser();
}
BENCHMARK(BM_BuildClefChooserWithToolBar)->Unit(benchmark::kMillisecond);

void BM_PaintClefIcons(benchmark::State& state)
{
    const qreal ratio = qreal(state.range(0));
    for (auto _ : state)
        paintClefIcons(ratio);
}
BENCHMARK(BM_PaintClefIcons)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QApplication app(argc, argv);
    // The clef glyphs come from the score library's music font, as in the program.
    MusicFontRegistry registry;
    installMusicLabelGlyphs();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    buildClefChooser();
    const double ratio1 = benchrec::bestOfMs(5, buildClefChooser);
    const double ratio2Icons = benchrec::bestOfMs(5, [] { paintClefIcons(2); });
    const double ratio1Icons = benchrec::bestOfMs(5, [] { paintClefIcons(1); });
    // At ratio 2 the chooser paints the same icons at twice the pixels.
    const double ratio2 = ratio1 - ratio1Icons + ratio2Icons;
    std::printf("clef chooser with tool bar: %.1f ms at ratio 1, about %.1f ms at ratio 2 (budget 50 ms): %s\n",
                ratio1, ratio2, (ratio1 <= 50 && ratio2 <= 50) ? "ok" : "OVER BUDGET");
    return (ratio1 <= 50 && ratio2 <= 50) ? 0 : 1;
}
