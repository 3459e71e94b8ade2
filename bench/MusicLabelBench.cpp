// Music labels (chord symbols): laying out 1,000 labels with sharps, flats
// and deltas in three fonts, with the font extent caches emptied before every
// run (cold) and filled (warm). Warm must be at least 5 times faster than
// cold. A third benchmark reports the clean-up check over 10,000 cached
// strings (counting them; nothing is emptied at exactly the limit).

#include "BenchQuietGui.h"

#include "base/MusicFontRegistry.h"
#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "music/MusicLabelGlyphs.h"
#include "musictext/MusicText.h"
#include "utility/TimeFunctions.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QChar musicLabelSharp(0x266F);
const QChar musicLabelFlat(0x266D);
const QChar musicLabelDelta(0x0394);

std::vector<QFont> musicLabelFonts()
{
    std::vector<QFont> fonts;
    const char* families[3] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    const int sizes[3] = {20, 24, 16};
    for (int i = 0; i < 3; ++i) {
        QFont font(QString::fromLatin1(families[i]));
        font.setPixelSize(sizes[i]);
        fonts.push_back(font);
    }
    return fonts;
}

// 1,000 chord labels: roots with and without accidentals, suffixes with
// sharps, flats and deltas, a bass note, and the bar number ("T" and the
// number) after it, so that the labels differ and a cold pass measures each.
QStringList musicLabelTexts()
{
    const QStringList roots = {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                               QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B")};
    const QStringList accidentals = {QString(), QString(musicLabelSharp), QString(musicLabelFlat)};
    const QStringList suffixes = {QStringLiteral("m7"), QString(musicLabelDelta) + QStringLiteral("7"),
                                  QStringLiteral("7") + musicLabelFlat + QStringLiteral("9"),
                                  QStringLiteral("m7") + musicLabelFlat + QStringLiteral("5"),
                                  QStringLiteral("7") + musicLabelSharp + QStringLiteral("11"),
                                  QStringLiteral("sus4"), QStringLiteral("6/9"), QString()};
    QStringList texts;
    int bass = 0;
    while (texts.size() < 1000) {
        for (const QString& root : roots)
            for (const QString& accidental : accidentals)
                for (const QString& suffix : suffixes) {
                    // Slash chords over varying bass notes keep the strings apart.
                    texts << root + accidental + suffix + QLatin1Char('/') + roots.at(bass % 7)
                                 + accidentals.at((bass / 7) % 3) + QStringLiteral(" T") + QString::number(texts.size() + 1);
                    ++bass;
                }
    }
    return texts.mid(0, 1000);
}

// Lays out every label in each of the three fonts; returns a checksum.
double layOutLabels(const QStringList& texts, const std::vector<QFont>& fonts)
{
    double sum = 0.0;
    for (int i = 0; i < texts.size(); ++i) {
        const VezEdaviv::MusicText label(fonts[i % fonts.size()], texts.at(i));
        sum += label.bounds().width();
    }
    return sum;
}

void clearCaches()
{
    FontMetrCache::instance().clear();
    FontRealMetrCache::instance().clear();
}

void BM_MusicLabelsColdCaches(benchmark::State& state)
{
    const QStringList texts = musicLabelTexts();
    const std::vector<QFont> fonts = musicLabelFonts();
    layOutLabels(texts, fonts); // the fonts themselves loaded once
    for (auto _ : state) {
        state.PauseTiming();
        clearCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(layOutLabels(texts, fonts));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_MusicLabelsColdCaches)->Unit(benchmark::kMillisecond);

void BM_MusicLabelsWarmCaches(benchmark::State& state)
{
    const QStringList texts = musicLabelTexts();
    const std::vector<QFont> fonts = musicLabelFonts();
    clearCaches();
    layOutLabels(texts, fonts);
    for (auto _ : state)
        benchmark::DoNotOptimize(layOutLabels(texts, fonts));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_MusicLabelsWarmCaches)->Unit(benchmark::kMillisecond);

double musicLabelBenchNow = 0.0;
double musicLabelBenchClock()
{
    return musicLabelBenchNow;
}

void BM_CleanUpCheckOver10000Strings(benchmark::State& state)
{
    VezEdaviv::setClockSource(&musicLabelBenchClock);
    FontMetrCache cache;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    for (int i = 0; i < FontMetrCache::DefaultMaxStrings; ++i)
        cache.boundingRect(QString::number(i), font);
    const QString cached = QStringLiteral("0");
    for (auto _ : state) {
        musicLabelBenchNow += 601.0; // every lookup runs the check
        benchmark::DoNotOptimize(cache.boundingRect(cached, font));
    }
    state.counters["strings"] = cache.stringCount();
    VezEdaviv::setClockSource(nullptr);
}
BENCHMARK(BM_CleanUpCheckOver10000Strings)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QGuiApplication app(argc, argv);
    // The glyphs come from the score library's music font, as in the program.
    MusicFontRegistry registry;
    installMusicLabelGlyphs();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const QStringList texts = musicLabelTexts();
    const std::vector<QFont> fonts = musicLabelFonts();
    layOutLabels(texts, fonts);
    const double cold = benchrec::bestOfMs(5, [&] {
        clearCaches();
        layOutLabels(texts, fonts);
    });
    const double warm = benchrec::bestOfMs(5, [&] { layOutLabels(texts, fonts); });
    const double ratio = cold / std::max(warm, 1e-9);
    printf("1,000 music labels: cold caches %.2f ms, warm caches %.2f ms, warm %.1f times faster (required: >= 5, %s)\n",
           cold, warm, ratio, ratio >= 5.0 ? "met" : "NOT met");
    return 0;
}
