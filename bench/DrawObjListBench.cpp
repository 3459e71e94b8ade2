// Drawing objects in the score XML: 10,000 objects of the tests' small kinds
// (a point and a range, spread over every note of a 200-bar score of 4 staves)
// written into the kept tree with UpdateScoreNode(6) and read back into a new
// score, next to the same score without objects; and the range walk of an
// object over 4,095 notes. Reported per run: wall time and the process's peak
// resident memory (VmHWM, reset before each run).
//
// Run: build-dir/bin/DrawObjListBench   (or scripts/bench.sh DrawObjListBench)

#include "BenchScoreXml.h"
#include "BenchScores.h"
#include "TestDrawObjKinds.h"

#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDrawObjBenchSystems = 100;   // two bars each
constexpr int kDrawObjBenchObjects = 10000;

void drawObjBenchFill(Score& score, int count)
{
    int made = 0;
    while (made < count) {
        const int before = made;
        for (int s = 0; s < score.NSystems() && made < count; ++s) {
            const System* sys = score.System(s);
            for (int t = 0; t < sys->NStaves() && made < count; ++t) {
                const VozOvudo* voice = sys->GetStave(t)->GetVoice(0);
                for (int i = 0; i < voice->NNoteObjs() && made < count; ++i) {
                    NoteObj* obj = voice->GetNoteObj(i);
                    if (!obj->IsMusical())
                        continue;
                    if (made % 2 == 0) {
                        auto* point = new TestPointObj;
                        point->p1 = QPoint(made % 64, -64);
                        obj->InsertDrawObj(point);
                    } else {
                        auto* range = new TestRangeObj;
                        range->SetNoteRange(1);
                        range->p2 = QPoint(0, 32);
                        obj->InsertDrawObj(range);
                    }
                    ++made;
                }
            }
        }
        if (made == before)
            break;
    }
}

void BM_DrawObjWriteRead(benchmark::State& state)
{
    TestKindsRegistration kinds;
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(kDrawObjBenchSystems);
    drawObjBenchFill(*score, int(state.range(0)));
    benchrec::timeScoreXmlRoundTrip(state, *score);
}
BENCHMARK(BM_DrawObjWriteRead)->Arg(0)->Arg(kDrawObjBenchObjects)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawObjRangeNote(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < 4096; ++i)
        text += QStringLiteral("c16 ");
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble ") + text}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    auto* range = new TestRangeObj;
    range->SetNoteRange(4095);
    voice->GetNoteObj(1)->InsertDrawObj(range);
    for (auto _ : state) {
        int shortfall = 0;
        benchmark::DoNotOptimize(range->RangeNote(range->NoteRange(), &shortfall));
    }
}
BENCHMARK(BM_DrawObjRangeNote)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
