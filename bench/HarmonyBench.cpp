// Harmony symbols: a 200-bar score (4/4, 50 systems of 4 bars) whose one
// stave holds a harmony object on every beat in each of its two voices (1,600
// harmonies, the five kinds of interpretation in turn).
// - BM_OpenHarmonyScore: opening the saved score (parse, records, layout of
//   every system, which lays out every harmony's symbol).
// - BM_LayOutHarmoniesWarm: RecalcMetrics of every harmony object with the
//   font extent caches filled; budget 50 ms.
// - BM_LayOutHarmoniesCold: the same in a font size not measured before, so
//   that every extent is measured anew.
// - BM_JazzSuffixParse: the jazz suffix parser over the suffixes of the
//   tests' table; budget 20 us per parse.
// After Google Benchmark's table the program prints the warm layout time and
// the time per parse against their budgets.
//
// Run: build-dir/bin/HarmonyBench   (or scripts/bench.sh HarmonyBench)

#include "BenchQuietGui.h"
#include "ScoreText.h"

#include "base/Key.h"
#include "base/MusicFontRegistry.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationDegrees.h"
#include "harmony/InterpretationFiguredBass.h"
#include "harmony/InterpretationFunctionTheory.h"
#include "harmony/InterpretationJazz.h"
#include "harmony/InterpretationRomanNumeral.h"
#include "layout/CStaveLayout.h"
#include "model/HarmonyObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace VezEdaviv;

namespace {

// Swallows the text it is given. main installs it as the score file container's message handler
// before any benchmark saves or opens the score.
void harmonyBenchQuiet(const QString&) {}

// The record of harmony i: the five kinds in turn, with varying content.
HarmonyData* harmonyBenchRecord(int i)
{
    auto* record = new HarmonyData;
    const int degree = i % 7 + 1;
    // The kind follows i % 5 and the degree i % 7, so a pairing of the two comes back only after
    // 35 records. For example i = 8 gives a jazz record on degree 2 with alteration 1, suffix
    // "m7", no second suffix and bass degree 3.
    switch (i % 5) {
    case 0: {
        auto* f = new InterpretationFunctionTheory;
        f->function = i % 8 + 1;
        // Takes the values 1, 4 and 7 in turn.
        f->add1 = (i % 3) * 3 + 1;
        f->bass = i % 2 ? 3 : 0;
        record->setInterpretation(f, true);
        break;
    }
    case 1: {
        auto* r = new InterpretationRomanNumeral;
        r->degree = degree;
        r->inversion = i % 3;
        r->add1 = i % 2 ? 7 : 0;
        record->setInterpretation(r, true);
        break;
    }
    case 2: {
        auto* d = new InterpretationDegrees;
        d->degree = i % 14 + 1;
        d->add1 = 6;
        d->add2 = i % 2 ? 4 : 0;
        record->setInterpretation(d, true);
        break;
    }
    case 3: {
        static const char* const suffixes[4] = {"m7", "maj7", "7", "dim7"};
        auto* j = new InterpretationJazz;
        j->baseDegree = degree;
        j->baseAlteration = i % 3 - 1;
        j->info1 = QString::fromLatin1(suffixes[i % 4]);
        // Odd i picks "maj7" or "dim7" above, so "b9" only ever joins those two; "m7" and "7" stay
        // without a second suffix.
        j->info2 = i % 2 ? QStringLiteral("b9") : QString();
        j->bassDegree = i % 4 == 0 ? 3 : 0;
        record->setInterpretation(j, true);
        break;
    }
    default: {
        auto* b = new InterpretationFiguredBass;
        b->numerals = i % 2 ? QStringList{QStringLiteral("4"), QStringLiteral("6#")} : QStringList{QStringLiteral("7")};
        record->setInterpretation(b, true);
        break;
    }
    }
    // Stands after the switch because it works on the interpretation that the branch taken has
    // just set; every branch has to set one before this line.
    record->sourceInterpretationObject()->toHarmony(record, Key());
    return record;
}

// Builds the score from rests and then swaps each rest for a harmony: 50 systems with 2 voices of
// 16 quarter rests make 1,600 harmonies.
std::unique_ptr<Score> harmonyBenchScore()
{
    std::unique_ptr<Score> score(new Score);
    const QString bars = QStringLiteral("r4 r r r | r4 r r r | r4 r r r | r4 r r r |");
    // Runs on across voices and systems, so the five kinds keep alternating over the whole score
    // instead of starting again in each voice.
    int made = 0;
    for (int s = 0; s < 50; ++s) {
        // Only the first system's text carries the clef and the time signature.
        const QString head = s == 0 ? QStringLiteral("treble 4/4 ") : QString();
        System* sys = scoretext::system(head + bars + QStringLiteral(" & ") + bars, score.get());
        sys->score = score.get();
        score->systems.append(sys);
        for (VozOvudo* voice : sys->GetStave(0)->voices) {
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                // Everything but the rests is left in place. The exchange is one for one, so the
                // index and the object count stay valid while the loop runs.
                if (voice->GetNoteObj(i)->Type() != NoteObj::TypeRest)
                    continue;
                auto* harmony = new HarmonyObj(2, 0);
                harmony->SetSource(harmonyBenchRecord(made++));
                // The call hands back the rest it displaced, which nothing else holds any more, so
                // it is deleted here.
                delete voice->ReplaceNoteObj(i, harmony);
            }
            // Called once per voice, after its last exchange, so that the times are worked out
            // from the harmonies and not from the rests.
            voice->CalcTimes();
        }
    }
    score->layout.staveLayouts.append(new CStaveLayout(4));
    score->layout.NumberUnnamedStaves();
    return score;
}

// Collects the harmonies in order of system, stave, voice and object. The pointers are borrowed:
// they hold only while the score lives and its objects are not replaced.
std::vector<HarmonyObj*> harmonyBenchObjects(const Score& score)
{
    std::vector<HarmonyObj*> out;
    for (const System* sys : score.systems)
        for (const Stave* stave : sys->staves)
            for (const VozOvudo* voice : stave->voices)
                for (NoteObj* obj : voice->objects)
                    if (obj->Type() == NoteObj::TypeHarmony)
                        out.push_back(static_cast<HarmonyObj*>(obj));
    return out;
}

QString harmonyBenchFile()
{
    // Both statics last until the program ends. The directory is removed with its contents when
    // dir is destroyed, so a local one would take the file away before the later benchmarks open
    // it.
    static QTemporaryDir dir;
    static QString file;
    // The path also serves as the mark that the score has been built, so later calls only return
    // it.
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("harmonies.zrdx"));
        harmonyBenchScore()->SaveScoreFile(file, -1, -1);
    }
    return file;
}

double harmonyBenchLayOut(const std::vector<HarmonyObj*>& harmonies)
{
    // The sum has no meaning as a measure; it gives the callers a result that depends on every
    // layout, to be passed to DoNotOptimize.
    double sum = 0.0;
    for (HarmonyObj* harmony : harmonies) {
        harmony->RecalcMetrics();
        sum += harmony->dxRight;
    }
    return sum;
}

void BM_OpenHarmonyScore(benchmark::State& state)
{
    // Fetched before the loop, so that building and saving the score on the first call is not
    // timed.
    const QString file = harmonyBenchFile();
    std::size_t harmonies = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so the figure also holds the score's destruction and the
        // walk that counts its harmonies.
        Score score;
        if (!score.LoadFile(file, QString())) {
            state.SkipWithError("the score did not open");
            return;
        }
        harmonies = harmonyBenchObjects(score).size();
    }
    state.counters["harmonies"] = double(harmonies);
}
BENCHMARK(BM_OpenHarmonyScore)->Unit(benchmark::kMillisecond);

void BM_LayOutHarmoniesWarm(benchmark::State& state)
{
    Score score;
    score.LoadFile(harmonyBenchFile(), QString());
    const std::vector<HarmonyObj*> harmonies = harmonyBenchObjects(score);
    // An untimed pass that fills the extent caches; without it the first timed iteration would
    // measure the extents too.
    harmonyBenchLayOut(harmonies);
    for (auto _ : state)
        benchmark::DoNotOptimize(harmonyBenchLayOut(harmonies));
    state.SetItemsProcessed(state.iterations() * int64_t(harmonies.size()));
}
BENCHMARK(BM_LayOutHarmoniesWarm)->Unit(benchmark::kMillisecond);

// Kept outside the benchmark so that a repeated run goes on with new sizes. It is raised before
// use: the first run of 20 iterations takes 402 to 421.
int harmonyBenchColdSize = 401;

void BM_LayOutHarmoniesCold(benchmark::State& state)
{
    Score score;
    score.LoadFile(harmonyBenchFile(), QString());
    const std::vector<HarmonyObj*> harmonies = harmonyBenchObjects(score);
    for (auto _ : state) {
        state.PauseTiming();
        // A font size no layout has measured yet.
        ++harmonyBenchColdSize;
        for (HarmonyObj* harmony : harmonies)
            harmony->font.setPixelSize(harmonyBenchColdSize);
        state.ResumeTiming();
        benchmark::DoNotOptimize(harmonyBenchLayOut(harmonies));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(harmonies.size()));
}
// The fixed iteration count also limits how far the font size grows, as each iteration adds one
// pixel.
BENCHMARK(BM_LayOutHarmoniesCold)->Unit(benchmark::kMillisecond)->Iterations(20);

// The suffixes of the jazz tests' table.
const char* const harmonyBenchSuffixes[][2] = {
    {"", ""},       {"m", ""},      {"m7", ""},      {"maj7", ""},  {"7", ""},     {"dim7", ""},    {"aug", ""},
    {"aug7", ""},   {"7", "b9"},    {"7", "6"},      {"7", "#11"},  {"sus4", ""},  {"sus2", ""},    {"5", ""},
    {"11", ""},     {"m11", ""},    {"m7b5", ""},    {"m7", "b5"},  {"mmaj7", ""}, {"maj9", ""},    {"9", ""},
    {"13", ""},     {"6", ""},      {"add9", ""},    {"m", "(add9)"}, {"7", "/ b 9"}, {"7", "14"},  {"7", "#"},
    {"9", "b13"},
};
constexpr int harmonyBenchSuffixCount = int(sizeof(harmonyBenchSuffixes) / sizeof(harmonyBenchSuffixes[0]));

// Parses every suffix pair once into the same ChordTones object and returns a sum that keeps the
// parses from being optimised away.
int harmonyBenchParseAll(const std::vector<std::pair<QString, QString>>& suffixes)
{
    int sum = 0;
    ChordTones tones;
    for (const auto& s : suffixes)
        sum += InterpretationJazz::buildJazzChord(0, false, 1, 0, s.first, s.second, 3, 0, &tones) + tones.count();
    return sum;
}

// Converts the table to QString ahead of the timed loops, so that they hold no Latin-1 conversion.
std::vector<std::pair<QString, QString>> harmonyBenchSuffixTexts()
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& s : harmonyBenchSuffixes)
        out.emplace_back(QString::fromLatin1(s[0]), QString::fromLatin1(s[1]));
    return out;
}

void BM_JazzSuffixParse(benchmark::State& state)
{
    const auto suffixes = harmonyBenchSuffixTexts();
    for (auto _ : state)
        benchmark::DoNotOptimize(harmonyBenchParseAll(suffixes));
    // One iteration parses all 29 pairs, so the time in the table is for 29 parses; the item rate
    // counts single parses, which is what the budget refers to.
    state.SetItemsProcessed(state.iterations() * harmonyBenchSuffixCount);
}
BENCHMARK(BM_JazzSuffixParse)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QApplication app(argc, argv);
    // The score library's music font draws the sharps and flats, as in the program.
    MusicFontRegistry registry;
    ScoreFileContainer::setMessageHandler(&harmonyBenchQuiet);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    Score score;
    score.LoadFile(harmonyBenchFile(), QString());
    const std::vector<HarmonyObj*> harmonies = harmonyBenchObjects(score);
    // Fills the caches for the measurement below, which must not rely on the warm benchmark having
    // run: a filter on the command line can leave it out.
    harmonyBenchLayOut(harmonies);
    const double warm = benchrec::bestOfMs(5, [&] { harmonyBenchLayOut(harmonies); });
    const auto suffixes = harmonyBenchSuffixTexts();
    // Each timed call makes 100 rounds of 29 parses. The milliseconds times 1000 and divided by
    // 2,900 give microseconds per parse: 29 ms would be 10 us.
    const double parse =
        benchrec::bestOfMs(5, [&] {
            for (int i = 0; i < 100; ++i)
                benchmark::DoNotOptimize(harmonyBenchParseAll(suffixes));
        })
        * 1000.0 / (100.0 * harmonyBenchSuffixCount);
    // The verdicts are only printed; a missed budget does not change the exit status.
    printf("%zu harmonies laid out warm: %.2f ms (budget 50 ms, %s)\n", harmonies.size(), warm,
           warm <= 50.0 ? "met" : "NOT met");
    printf("jazz suffix parse: %.2f us per parse (budget 20 us, %s)\n", parse, parse <= 20.0 ? "met" : "NOT met");
    return 0;
}
