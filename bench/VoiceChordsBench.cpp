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

#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "export/AccompPattern.h"
#include "export/AccompanimentCreator.h"
#include "export/VoiceChordModel.h"
#include "recog/BeatTable.h"

#include "BenchRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kVoiceChordsBenchBars = 300; // 10 minutes of 4/4 at 2 s per bar
constexpr int kVoiceChordsBenchVoices = 8;

struct VoiceChordsBenchDoc
{
    BeatTable beats;
    VoiceTable voices;
    RecogResult result;
    RecogHarmonies harmonies;
};

// Each voice walks its own rhythm through the bars: halves, quarters, eighth
// pairs, a triplet of eighths, a dotted quarter with an eighth, whole notes
// and tones tied over the bar line; the lowest voice adds a third below on
// every fourth tone (chords). About 20 tones per bar over all voices.
const VoiceChordsBenchDoc& voiceChordsBenchDoc()
{
    static const VoiceChordsBenchDoc doc = [] {
        VoiceChordsBenchDoc d;
        d.beats.sampleCount = kVoiceChordsBenchBars * 200; // 0.01 s ticks, 2 s per bar
        d.voices.setDefaultLayout(0, kVoiceChordsBenchVoices);
        d.result.reset(kVoiceChordsBenchVoices);
        const CFraction patterns[6][4] = {
            {CFraction(1, 2), CFraction(1, 2), CFraction(1, 2), CFraction(1, 2)},
            {CFraction(1, 8), CFraction(1, 8), CFraction(1, 4), CFraction(1, 2)},
            {CFraction(1, 2), CFraction(1, 4), CFraction(1, 8), CFraction(1, 8)},
            {CFraction(1, 12), CFraction(1, 12), CFraction(1, 12), CFraction(3, 4)},
            {CFraction(3, 8), CFraction(1, 8), CFraction(1, 2), CFraction(1, 1)},
            {CFraction(3, 4), CFraction(1, 2), CFraction(1, 2), CFraction(1, 4)},
        };
        for (int v = 0; v < kVoiceChordsBenchVoices; ++v) {
            QVector<RecogTone>& tones = d.result.tones[v];
            CFraction t(0, 1);
            const CFraction end(kVoiceChordsBenchBars, 1);
            int k = v;
            while (t < end) {
                const CFraction len = patterns[(k / 4) % 6][k % 4];
                const CFraction e = std::min(t + len, end);
                RecogTone tone;
                tone.pitch = 36 + v * 6 + (k * 5) % 12;
                tone.alter = (k % 3) - 1;
                tone.rhythmBegin = tone.quantBegin = t;
                tone.rhythmEnd = tone.quantEnd = e;
                tones.append(tone);
                if (v == 0 && k % 4 == 0) {
                    tone.pitch -= 4;
                    tones.append(tone);
                }
                t = e;
                ++k;
            }
        }
        d.result.updateIndices(-1, true, true);
        for (int b = 0; b < kVoiceChordsBenchBars; ++b) {
            RecogHarmony h;
            const int root = (b * 7) % 12;
            h.chord = CChord(2 + b % 2, root, b % 4 == 3 ? (root + 4) % 12 : root);
            h.begin = CFraction(b, 1);
            h.end = CFraction(b + 1, 1);
            d.harmonies.harmonies.append(h);
        }
        d.harmonies.resort();
        return d;
    }();
    return doc;
}

int voiceChordsBenchToneCount(const RecogResult& result)
{
    int n = 0;
    for (const QVector<RecogTone>& tones : result.tones)
        n += tones.size();
    return n;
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
    state.counters["tones"] = voiceChordsBenchToneCount(doc.result);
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
