// Bar lines tapped during playback turned into bar-line markers
// (RecogEdits::setRecordedBeats) on the GUI thread: a synthesised 5-minute
// recording with an onset click on every beat at 120 bpm in 4/4 (0.01 s
// ticks), 40 taps on the first beats of bars spread over the whole
// recording, a little early or late. One run is the whole call: the tracker
// input, the beat tracking, the markers and the undo step with the new
// beats.
//
// Reported: the time of one call (goal: at most 0.5 s) and the markers
// added.
//
// Run: build-dir/bin/TappedBarsBench   (or scripts/bench.sh TappedBarsBench)

#include "analysis/ToneAreaData.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "recog/RecogInstrSet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kTappedBarsBenchTicks = 30000; // 5 minutes of 0.01 s
constexpr int kTappedBarsBenchBeat = 50;     // 120 bpm
constexpr int kTappedBarsBenchTaps = 40;

void tappedBarsBenchFill(RecogDoc& doc)
{
    const int n = kTappedBarsBenchTicks;
    doc.setAnalysisFormat(5, 2, n, n * 0.01);
    OnsetValues2& onsets = doc.onsetValues();
    onsets.init(RecogInstrSet(), 21, 108, 440.0, n);
    std::fill(onsets.intensity.begin(), onsets.intensity.end(), 0.0f);
    for (int t = 23; t < n; t += kTappedBarsBenchBeat)
        onsets.intensity[size_t(t)] = 1.0f;
    ToneAreaData& areas = doc.toneAreaData();
    areas.init(21, 108, 440.0, n);
    std::fill(areas.m_amplBase.begin(), areas.m_amplBase.end(), 0.01f);
    BeatTable& beats = doc.beatTable();
    beats.init(n, 0.01, doc.recogMethod(), RecogInstrSet());
    beats.recogBeats(&areas, &onsets, doc.recogMethod(), RecogInstrSet());
    doc.voiceTable().setDefaultLayout(0, 1);
    doc.result().reset(1);
    doc.recalcVoiceChords();
}

void BM_TappedBars(benchmark::State& state)
{
    RecogDoc doc;
    tappedBarsBenchFill(doc);
    // Bars of four beats from tick 23; 40 taps spread over the 150 bars.
    QVector<double> taps;
    const int bars = kTappedBarsBenchTicks / (4 * kTappedBarsBenchBeat) - 1;
    for (int k = 0; k < kTappedBarsBenchTaps; ++k) {
        const int bar = 1 + k * (bars - 1) / kTappedBarsBenchTaps;
        taps.append((23 + bar * 4 * kTappedBarsBenchBeat) * 0.01 + ((k % 3) - 1) * 0.03);
    }
    double total = 0.0;
    int runs = 0;
    int added = 0;
    for (auto _ : state) {
        doc.beatTable().markers.clear();
        RecogSel sel;
        const auto start = std::chrono::steady_clock::now();
        doc.edits()->setRecordedBeats(sel, taps, 1.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        doc.editor()->stopFinishing();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
        added = sel.beats.size();
    }
    state.counters["call_s"] = runs ? total / runs : 0.0;
    state.counters["markers"] = added;
}

} // namespace

BENCHMARK(BM_TappedBars)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
