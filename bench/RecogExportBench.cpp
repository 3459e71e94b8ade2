// A full export build (RecogExport::updateExportDoc) of a synthetic 10-minute,
// 8-voice transcription (bench/BenchTranscription.h: 4/4 at 120 quarter notes
// per minute, 300 bars, about 6,000 tones, a harmony in every bar) on four
// staves of two voices each: the copies of the voice chords, the chord-symbol
// voice rewritten at the harmonies, the hidden rests of the two-voice staves,
// the template, the chord insertion, the final barline, the tempo and the
// division into systems. Two cases: one tempo for the whole score, and a
// tempo record at every beat.
//
// Every run starts from a fresh builder (the build before it is closed
// outside the timing). Reported: the manual time is the whole build; the
// counters give the tones, the systems and pages of the score, the resident
// memory before the first build and the highest peak of the builds (VmHWM,
// reset before each run). With ONDIVO_BENCH_PHASES=1 in the environment the
// builder's debug lines (the time of each phase) are printed.
//
// Run: build-dir/bin/RecogExportBench   (or scripts/bench.sh RecogExportBench)

#include "BenchQuietGui.h"
#include "BenchTranscription.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "export/RecogExport.h"
#include "scoreedit/ZoreduvDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

RecogDoc& recogExportBenchDoc()
{
    static RecogDoc* doc = [] {
        auto* d = new RecogDoc;
        benchtrans::fillTenMinutes(d->beatTable(), d->voiceTable(), d->result(), d->harmonies(), 2);
        d->recalcVoiceChords();
        return d;
    }();
    return *doc;
}

void BM_RecogExportBuildTenMinutes(benchmark::State& state)
{
    Zoreduv library;
    RecogDoc& doc = recogExportBenchDoc();
    RecogExportSettings settings;
    settings.tempoDynamic = state.range(0) != 0;
    double peakMb = 0.0;
    double baseMb = 0.0;
    int systems = 0;
    int pages = 0;
    for (auto _ : state) {
        auto exporter = std::make_unique<RecogExport>(&library);
        exporter->setSettings(settings);
        benchrec::resetPeakRss();
        if (baseMb == 0.0)
            baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        ZoreduvDoc* score = exporter->updateExportDoc(&doc);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        systems = score->numSystems();
        pages = score->numPages();
        exporter.reset();
    }
    state.counters["tones"] = benchtrans::toneCount(doc.result());
    state.counters["systems"] = systems;
    state.counters["pages"] = pages;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

} // namespace

BENCHMARK(BM_RecogExportBuildTenMinutes)
    ->ArgName("tempoDynamic")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIntValue("ONDIVO_BENCH_PHASES") == 1) {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.startsWith(QLatin1String("RecogExport::")))
                fprintf(stderr, "%s\n", qPrintable(message));
        });
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
    }
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
