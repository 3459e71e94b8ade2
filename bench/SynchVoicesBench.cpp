// One edit and the re-synchronisation of a system (System::SynchVoices with
// filler editing, as the editing operations run it) of 10 staves with 2
// voices of 64 objects each: voice 1 runs eighths and quarters with
// accidentals, so beams, shown accidentals and implicit barlines are
// rebuilt, voice 2 quarters, halves and rests a second below it, so chords
// of the two voices meet in many columns. The edit raises or lowers one note
// of the middle stave by a semitone.
//
// Reported: wall time of one edit plus synchronisation (aim: under 16 ms).
//
// Run: build-dir/bin/SynchVoicesBench   (or scripts/bench.sh SynchVoicesBench)

#include "BenchQuietGui.h"

#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int synchVoicesBench_staves = 10;
const int synchVoicesBench_objects = 64;

// A voice of a meter and 63 notes and rests; upper voices use eighths and quarters, lower ones
// quarters, halves and rests a second lower.
void synchVoicesBench_fill(VozOvudo* voice, bool upper, int seed)
{
    voice->InsertElem(new MeterObj(Meter(4, 2)), -1);
    static const int upperSteps[8] = {3, 3, 3, 3, 2, 3, 3, 2};
    static const int lowerSteps[6] = {2, 2, 1, 2, 2, 1};
    for (int i = 1; i < synchVoicesBench_objects; ++i) {
        const int k = i + seed;
        const int step = upper ? upperSteps[k % 8] : lowerSteps[k % 6];
        const int pitch = (upper ? 2 : 1) + (k * 3) % 7 - 3;
        NoteObj* obj = nullptr;
        if (!upper && k % 11 == 0)
            obj = new Rest(step, 0);
        else
            obj = new NChord(step, 0, pitch, (upper && k % 5 == 0) ? 1 : 0, 0);
        voice->InsertElem(obj, -1);
    }
}

void BM_EditAndSynchroniseSystem(benchmark::State& state)
{
    Score score;
    score.paperWidth = 21000;
    auto* system = new ::System(&score, ::System::KindNormal);
    score.systems.append(system);
    for (int s = 0; s < synchVoicesBench_staves; ++s) {
        auto* stave = new Stave(system);
        system->InsertStave(s, stave);
        for (int v = 0; v < 2; ++v) {
            auto* voice = new VozOvudo(stave);
            stave->InsertVoice(-1, voice);
            synchVoicesBench_fill(voice, v == 0, s);
        }
    }
    system->SynchVoices(true, false);
    NChord* edited = nullptr;
    for (NoteObj* obj : system->GetStave(synchVoicesBench_staves / 2)->GetVoice(0)->objects) {
        if (obj->IsChord() && obj->index > 30) {
            edited = static_cast<NChord*>(obj);
            break;
        }
    }
    int up = 1;
    for (auto _ : state) {
        NoteHead& head = edited->heads[0];
        head.SetAlter(head.Alter() + up);
        up = -up;
        benchmark::DoNotOptimize(system->SynchVoices(true, false));
    }
    state.counters["objects"] = synchVoicesBench_staves * 2 * synchVoicesBench_objects;
    state.counters["columns"] = system->_systemPositions.size();
}

} // namespace

BENCHMARK(BM_EditAndSynchroniseSystem)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
