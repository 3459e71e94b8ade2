// One finishing run of the transcription undo stack (RecogEditor::finishNow,
// recognition method 3) on a synthesised 3-minute four-voice mono recording
// at 44.1 kHz (bass, tenor, alto and soprano, BenchRecording.h) in four
// ensemble voices of overlapping ranges: the tone-area voice recognition,
// the harmonies over the piece and the filing of tones, rhythm, score
// positions and voice chords. The spectrum, tone carpet, tone areas and
// beats are computed first and not timed. The machine may be shared: the
// figure is wall time.
//
// Reported: wall time of the run, its speed as a multiple of real time, the
// tones and harmonies filed.
//
// Run: build-dir/bin/FinishingRunBench   (or scripts/bench.sh FinishingRunBench)

#include "BenchCarpet.h"

#include "analysis/ToneAreaCalc.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>

namespace {

constexpr int kFinishingRunBenchSeconds = 180;

// False with error set when the analysis cannot be made.
bool finishingRunBenchFill(RecogDoc& doc, QString& error)
{
    std::unique_ptr<CWavePool> pool = benchrec::fourVoiceRecording(kFinishingRunBenchSeconds);
    const int n = pool->numSamples();
    CWaveSpectrum* spectrum = Wave_createFFTSpectrumFromPool(pool.get(), nullptr, 1, 0, n - 1,
                                                             fftSizeForWindow(0.1, benchrec::kRate), 100.0, 1, 2.0,
                                                             true, true, 5000.0, &error, nullptr);
    if (!spectrum)
        return false;
    const int samples = spectrum->numSamples();
    doc.setSpectrum(0, spectrum);
    doc.setAnalysisFormat(3, 1, samples, samples / 100.0);
    doc.toneCarpet()->setNumChan(1);
    doc.toneCarpet()->setNumSamples(samples);
    doc.reinitToneRecog();
    doc.toneRecog()->calcCarpet(0, samples - 1, nullptr);
    doc.reinitToneRecog();
    ToneAreaCalc calc;
    calc.calc(doc.toneRecog(), &doc.toneAreaData(), true, nullptr);
    BeatTable& beats = doc.beatTable();
    beats.init(samples, 0.01, 3, RecogInstrSet());
    beats.recogBeats(&doc.toneAreaData(), nullptr, 3, RecogInstrSet());

    VoiceTable& voices = doc.voiceTable();
    voices.setDefaultLayout(0, 4);
    const int ranges[4][2] = {{36, 60}, {50, 72}, {57, 80}, {64, 92}};
    for (int v = 0; v < 4; ++v) {
        VoiceValues& values = voices.voiceValues()[v];
        values.minPitch = ranges[v][0];
        values.maxPitch = ranges[v][1];
        values.syncEnsRecog();
    }
    doc.result().reset(4);
    return true;
}

void BM_FinishingRunThreeMinutesMethod3(benchmark::State& state)
{
    RecogDoc doc;
    QString error;
    if (!finishingRunBenchFill(doc, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        doc.editor()->finishNow();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    int tones = 0;
    for (const QVector<RecogTone>& list : doc.result().tones)
        tones += list.size();
    state.counters["run_s"] = seconds;
    state.counters["x_realtime"] = seconds > 0.0 ? kFinishingRunBenchSeconds / seconds : 0.0;
    state.counters["tones"] = tones;
    state.counters["harmonies"] = doc.harmonies().harmonies.size();
}

} // namespace

BENCHMARK(BM_FinishingRunThreeMinutesMethod3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
