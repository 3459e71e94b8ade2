// The built-in arrangements: the cold build of all 3157 voice tables
// (`VoiceTable::createTemplates`: the 29 compiled-in template files read
// through the score library, their singing, melody-staff and pool variants,
// the steps of every ensemble and the reverse table), and afterwards the
// lookup of a table's index (`VoiceTable::templateIndexOf`: hash of the
// table, reverse table, the index's allowed values).
//
// The tables are static and built once per process, so the cold build runs
// exactly once (one iteration) and must come first; the figure is that of a
// fresh process. The score library is started before the timed build and
// kept during it, as the program's kernel keeps it (without a kernel, tests
// and tools start it afresh for every file).
//
// Run: build-dir/bin/VoiceTemplatesBench   (or scripts/bench.sh VoiceTemplatesBench)

#include "BenchQuietGui.h"

#include "api/Zoreduv.h"
#include "document/VoiceTabTemplateIterator.h"
#include "document/VoiceTable.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_VoiceTemplatesColdBuild(benchmark::State& state)
{
    const Zoreduv library;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        VoiceTable::createTemplates();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    int count = 0;
    for (VoiceTabTemplateIterator it(RecogMethodInfo(), RecogInstrSet(RecogInstrSet::Classical, true, 1));
         !it.atEnd(); it.next())
        ++count;
    state.counters["templates"] = count;
}

void BM_VoiceTemplatesIndexOf(benchmark::State& state)
{
    // The pop piano with singing and melody staves: a table of four staves.
    VoiceTable table;
    table.setTemplate(VoiceTabTemplateIndex(2, 1, 4, 0, 3, 1, 2));
    const RecogMethodInfo info(5);
    const RecogInstrSet set(RecogInstrSet::Pop, true, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(table.templateIndexOf(info, set));
}

} // namespace

BENCHMARK(BM_VoiceTemplatesColdBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VoiceTemplatesIndexOf)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietGuiBenchmarks(argc, argv);
}
