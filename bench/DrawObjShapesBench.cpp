// Lines, slurs with their contours, hairpins and brackets in the score XML:
// 10,000 objects of these kinds spread over the notes of a 200-bar score of
// 4 staves, written into the kept tree with UpdateScoreNode(6) and read back
// into a new score (wall time and peak resident memory, VmHWM, reset before
// each run); the automatic-shape pass over all of them; and the contour of
// one slur over 16 notes (budget: under 50 microseconds).
//
// Run: build-dir/bin/DrawObjShapesBench   (or scripts/bench.sh DrawObjShapesBench)

#include "BenchScoreXml.h"
#include "BenchScores.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/ContourCalculator.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <climits>
#include <memory>

namespace {

constexpr int kShapesBenchSystems = 100;   // two bars each
constexpr int kShapesBenchObjects = 10000;

// Lines, slurs, hairpins and brackets in turn, each over the next note.
void shapesBenchFill(Score& score, int count)
{
    int made = 0;
    for (int s = 0; s < score.NSystems() && made < count; ++s) {
        System* sys = score.System(s);
        sys->SynchVoices(false, false);
        for (int t = 0; t < sys->NStaves() && made < count; ++t) {
            VozOvudo* voice = sys->GetStave(t)->GetVoice(0);
            for (int i = 0; i + 1 < voice->NNoteObjs() && made < count; ++i) {
                NoteObj* obj = voice->GetNoteObj(i);
                if (!obj->IsMusical() || !voice->GetNoteObj(i + 1)->IsMusical())
                    continue;
                DrawObj* d = nullptr;
                switch (made % 4) {
                case 0: d = new CLineObj(obj); break;
                case 1: d = new CSlurObj(obj); break;
                case 2: d = new CWedgeObj(obj, made % 8 == 2); break;
                default: d = new CBracketObj(obj); break;
                }
                d->SetNoteRange(1);
                obj->InsertDrawObj(d);
                d->AdjustToNotes(0, nullptr);
                ++made;
            }
        }
    }
}

void BM_DrawObjShapesWriteRead(benchmark::State& state)
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(kShapesBenchSystems);
    shapesBenchFill(*score, int(state.range(0)));
    benchrec::timeScoreXmlRoundTrip(state, *score);
}
BENCHMARK(BM_DrawObjShapesWriteRead)->Arg(0)->Arg(kShapesBenchObjects)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawObjShapesAutoSlurs(benchmark::State& state)
{
    std::unique_ptr<Score> score = benchscore::fourStaveSystems(kShapesBenchSystems);
    shapesBenchFill(*score, kShapesBenchObjects);
    QVector<DrawObj*> shaped;
    for (int s = 0; s < score->NSystems(); ++s)
        for (int t = 0; t < score->System(s)->NStaves(); ++t) {
            VozOvudo* voice = score->System(s)->GetStave(t)->GetVoice(0);
            for (int i = 0; i < voice->NNoteObjs(); ++i)
                for (int k = 0; k < voice->GetNoteObj(i)->NDrawObjs(); ++k) {
                    DrawObj* d = voice->GetNoteObj(i)->GetDrawObj(k);
                    if (d->objType() == DrawObj::TypeSlur || d->objType() == DrawObj::TypeBracket)
                        shaped.append(d);
                }
        }
    for (auto _ : state) {
        state.PauseTiming();
        for (DrawObj* d : qAsConst(shaped))
            d->SetPos1(QPoint(INT_MIN, d->GetPos1().y()));
        state.ResumeTiming();
        score->AdjustAutoSlurs();
    }
    state.counters["shapes"] = shaped.size();
}
BENCHMARK(BM_DrawObjShapesAutoSlurs)->Unit(benchmark::kMillisecond);

void BM_SlurContour16(benchmark::State& state)
{
    // Sixteen eighths up and down a scale, stems changing in the middle.
    ContourCalculator calc(16);
    for (int i = 0; i < 16; ++i) {
        const int step = (i < 8 ? i : 15 - i) - 4;
        calc.X[i] = i * 96;
        calc.UP[i] = step > 0;
        calc.INNER[i] = -16 * step;
        calc.TOP[i] = calc.UP[i] ? -16 * step - 112 : -16 * step;
        calc.BOT[i] = calc.UP[i] ? -16 * step : -16 * step + 112;
        calc.HW[i] = 38;
        calc.STEM[i] = true;
    }
    QPoint out[4];
    for (auto _ : state) {
        int side = 0;
        calc.CalculateSlur(out, &side);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SlurContour16)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
