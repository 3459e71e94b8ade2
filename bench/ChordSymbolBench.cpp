// Chord symbols of the export score: a transposable symbol with 21 variants
// for each of 200 chord names (budget: under 2 ms a symbol, so that the 400
// symbols of a 200-bar export add under a second), and the same names as
// plain symbols. Then 100 rich-text fields of different RTF built and
// measured at their width, with the cache of parsed RTF empty (cold: each is
// parsed and laid out) and filled (warm: the cache gives the parsed document
// and the size it took at that width; the field's document is laid out only
// when it is drawn); budget: warm at least 10 times faster than cold.
//
// Run: build-dir/bin/ChordSymbolBench   (or scripts/bench.sh ChordSymbolBench)

#include "BenchRecording.h"

#include "api/Zoreduv.h"
#include "drawobj/CTextObj.h"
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

// The RTF of field i: a heading, a paragraph of mixed runs and a list of
// performance notes, about 1.3 kilobytes.
QByteArray richTextBenchRtf(int i)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                     "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                     "\\f1\\fs28\\b Satz " + QByteArray::number(i) + "\\b0\\par\\f0\\fs22 ";
    for (int k = 0; k < 6; ++k)
        rtf += "Takt " + QByteArray::number(i * 10 + k) + ": {\\i dolce} e {\\b\\cf1 espressivo}, "
               "{\\ul poco a poco} cresc. \\u233?t\\'e9 {\\cf2 sempre legato} ";
    rtf += "\\par ";
    for (int k = 0; k < 5; ++k)
        rtf += "\\tab " + QByteArray::number(k + 1) + ". Atem vor Takt " + QByteArray::number(i + k) + "\\par ";
    rtf += "}";
    return rtf;
}

const QVector<QByteArray>& richTextBenchSources()
{
    static const QVector<QByteArray> sources = [] {
        QVector<QByteArray> all;
        for (int i = 0; i < 100; ++i)
            all << richTextBenchRtf(i);
        return all;
    }();
    return sources;
}

// Builds the 100 fields (the constructor lays out the placeholder once;
// setting the RTF builds, widens and measures).
void buildRichTextBenchFields(benchmark::State& state, bool fromCache)
{
    int lines = 0;
    for (const QByteArray& rtf : richTextBenchSources()) {
        CTextObj field(nullptr, 640);
        field.SetRtf(rtf);
        if (fromCache && !field.LastBuildFromCache())
            state.SkipWithError("a warm build parsed its RTF again");
        lines += field.Height();
    }
    benchmark::DoNotOptimize(lines);
}

// range(0): 0 cold (the cache emptied before every round), 1 warm (the
// cache holds every source).
void BM_RichTextFields(benchmark::State& state)
{
    const bool warm = state.range(0) == 1;
    CTextObj::ClearRtfCache();
    if (warm)
        buildRichTextBenchFields(state, false);
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            CTextObj::ClearRtfCache();
            state.ResumeTiming();
        }
        buildRichTextBenchFields(state, warm);
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetLabel(warm ? "warm" : "cold");
}
BENCHMARK(BM_RichTextFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
