// The notation side of a synthetic 10-minute, 8-voice transcription at 120
// quarter notes per minute in 4/4 (300 bars, about 6,000 tones, a harmony in
// every bar):
// - recalcVoiceChords: the whole voice chord model rebuilt, as after every
//   edit;
// - AccompanimentCreator::create over the same ten minutes with the busiest
//   catalogue pattern ("Akkorde (1/16, mit Basston)": sixteen four-tone steps
//   per bar, cut at every bass change).
//
// Reported per run: time, the process's resident memory before the run and
// its peak during the run (VmHWM, reset before each run), and the size of
// the result.
//
// Run: build-dir/bin/VoiceChordsBench   (or scripts/bench.sh VoiceChordsBench)

#include "export/AccompPattern.h"
#include "export/AccompanimentCreator.h"
#include "export/VoiceChordModel.h"
#include "recog/BeatTable.h"

#include "BenchRecording.h"
#include "BenchTranscription.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kVoiceChordsBenchVoices = benchtrans::kVoices;

struct VoiceChordsBenchDoc
{
    BeatTable beats;
    VoiceTable voices;
    RecogResult result;
    RecogHarmonies harmonies;
};

const VoiceChordsBenchDoc& voiceChordsBenchDoc()
{
    static const VoiceChordsBenchDoc doc = [] {
        VoiceChordsBenchDoc d;
        benchtrans::fillTenMinutes(d.beats, d.voices, d.result, d.harmonies);
        return d;
    }();
    return doc;
}

void BM_RecalcVoiceChordsTenMinutes(benchmark::State& state)
{
    const VoiceChordsBenchDoc& doc = voiceChordsBenchDoc();
    double peakMb = 0.0;
    double baseMb = 0.0;
    size_t chords = 0;
    VoiceChordModel model;
    for (auto _ : state) {
        model.reset(kVoiceChordsBenchVoices);
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        recalcVoiceChords(model, doc.beats, doc.voices, doc.result, doc.harmonies);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        chords = 0;
        for (const std::vector<ChordGroup>& voice : model.voiceChords)
            chords += voice.size();
    }
    state.counters["tones"] = benchtrans::toneCount(doc.result);
    state.counters["chords"] = double(chords);
    state.counters["harmonies"] = doc.harmonies.harmonies.size();
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

void BM_AccompanimentTenMinutes(benchmark::State& state)
{
    const VoiceChordsBenchDoc& doc = voiceChordsBenchDoc();
    QString pattern;
    accompPatternText(7, pattern);
    AccompanimentCreator creator;
    QVector<RecogTone> out;
    double peakMb = 0.0;
    double baseMb = 0.0;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        creator.create(36, 84, &pattern, &doc.beats, &doc.harmonies, 0, &out);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
    }
    state.counters["tones_out"] = out.size();
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

} // namespace

BENCHMARK(BM_RecalcVoiceChordsTenMinutes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccompanimentTenMinutes)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
