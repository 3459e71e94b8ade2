// Chord symbols of the export score: a transposable symbol with 21 variants
// for each of 200 chord names (budget: under 2 ms a symbol, so that the 400
// symbols of a 200-bar export add under a second), and the same names as
// plain symbols.
//
// Run: build-dir/bin/ChordSymbolBench   (or scripts/bench.sh ChordSymbolBench)

#include "BenchRecording.h"

#include "core/Zoreduv.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* const kChordBenchRoots[21] = {"Fb", "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D",
                                          "A",  "E",  "B",  "F#", "C#", "G#", "D#", "A#", "E#", "B#"};
const char* const kChordBenchSuffixes[10] = {"", "m", "7", "m7", "maj7", "m7b5", "dim", "7b9", "sus4", "6/9"};

void BM_TransposableChordSymbols(benchmark::State& state)
{
    QVector<QString> roots;
    for (const char* r : kChordBenchRoots)
        roots << QString::fromLatin1(r);
    for (auto _ : state) {
        for (int name = 0; name < 200; ++name) {
            const QString suffix = QString::fromLatin1(kChordBenchSuffixes[name % 10]);
            const QVector<QString> suffixes(21, suffix);
            const QVector<QString> basses(21, name % 3 == 0 ? QStringLiteral("E") : QString());
            ZoreduvDrawObj* made = ZoreduvDrawObj::createTranspChordSymbol(roots, suffixes, basses, name % 21, 2, 3.5,
                                                                           1.0, false, 70);
            std::unique_ptr<DrawObj> owned(made ? made->drawObj() : nullptr);
            benchmark::DoNotOptimize(owned.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TransposableChordSymbols)->Unit(benchmark::kMillisecond);

void BM_PlainChordSymbols(benchmark::State& state)
{
    for (auto _ : state) {
        for (int name = 0; name < 200; ++name) {
            ZoreduvDrawObj* made = ZoreduvDrawObj::createChordSymbol(
                QString::fromLatin1(kChordBenchRoots[name % 21]), QString::fromLatin1(kChordBenchSuffixes[name % 10]),
                QString(), 2, 3.5, 1.0, false, 70);
            std::unique_ptr<DrawObj> owned(made ? made->drawObj() : nullptr);
            benchmark::DoNotOptimize(owned.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_PlainChordSymbols)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Zoreduv library(QStringLiteral("de"));
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
