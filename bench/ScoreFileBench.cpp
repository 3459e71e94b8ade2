// Saving and opening a score file of 200 bars on 4 staves (50 systems of 4
// bars, quarter notes and chords in every stave, the score text form of the
// tests), through the whole path: the score XML rebuilt from the model, the
// zip container written through a temporary file beside the target, and the
// file read back into a new score (parse, namespace check, systems, staves,
// voices and note objects, completion steps).
//
// BM_ScoreFileRoundTrip opens, saves and reopens synthetic scores of 500 to
// 16,000 systems (and, one round, 77,000) and reports the time per system.
//
// Reported per run: wall time, the file's size and the process's peak
// resident memory during the run (VmHWM, reset before each run) next to the
// resident memory before it.
//
// Run: build-dir/bin/ScoreFileBench   (or scripts/bench.sh ScoreFileBench)

#include "BenchRecording.h"
#include "ScoreText.h"

#include "layout/CStaveLayout.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kScoreFileBenchSystems = 50;

void scoreFileBenchQuiet(const QString&) {}

std::unique_ptr<Score> scoreFileBenchScore()
{
    std::unique_ptr<Score> score(new Score);
    const QString bar1 = QStringLiteral("c4 d e f | <c e g>2 a4 b | c'8 b a g f e d c | <d f a>1 |");
    const QString bar2 = QStringLiteral("r4 e g e | f2 <a c'>2 | g4. f8 e4 d | c1 |");
    for (int s = 0; s < kScoreFileBenchSystems; ++s) {
        const QString head = s == 0 ? QStringLiteral("treble 4/4 ") : QString();
        const QString bass = s == 0 ? QStringLiteral("bass 4/4 ") : QString();
        const QString text = head + bar1 + QStringLiteral(" ; ") + head + bar2 + QStringLiteral(" ; ") + head + bar2
                             + QStringLiteral(" ; ") + bass + bar1;
        System* sys = scoretext::system(text, score.get());
        sys->score = score.get();
        score->systems.append(sys);
    }
    while (score->layout.NStaveLayouts() < 4)
        score->layout.staveLayouts.append(new CStaveLayout(4));
    score->layout.NumberUnnamedStaves();
    return score;
}

void BM_ScoreFileSave(benchmark::State& state)
{
    std::unique_ptr<Score> score = scoreFileBenchScore();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.zrdx"));
    double peakMb = 0.0;
    double baseMb = 0.0;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        score->xmlTree = XmlNode();   // the whole tree is written afresh
        if (!score->SaveScoreFile(path, -1, -1)) {
            state.SkipWithError("save failed");
            break;
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
    }
    state.counters["file_KB"] = QFileInfo(path).size() / 1024.0;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

void BM_ScoreFileOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.zrdx"));
    {
        std::unique_ptr<Score> score = scoreFileBenchScore();
        score->SaveScoreFile(path, -1, -1);
    }
    double peakMb = 0.0;
    double baseMb = 0.0;
    int bars = 0;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Score> score(new Score);
        if (!score->LoadFile(path, QString())) {
            state.SkipWithError("open failed");
            break;
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        bars = score->NumBars();
    }
    state.counters["bars"] = bars;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

// A synthetic score of the given number of systems, two staves of two bars
// each, written to path as a score file.
bool scoreFileBenchWriteSystems(const QString& path, int systems)
{
    std::unique_ptr<Score> score(new Score);
    const QString upper = QStringLiteral("c4 d e f | <c e g>2 a4 b |");
    const QString lower = QStringLiteral("c2 g, | c1 |");
    for (int s = 0; s < systems; ++s) {
        const QString text = s == 0 ? QStringLiteral("treble 4/4 ") + upper + QStringLiteral(" ; bass 4/4 ") + lower
                                    : upper + QStringLiteral(" ; ") + lower;
        System* sys = scoretext::system(text, score.get());
        sys->score = score.get();
        score->systems.append(sys);
    }
    while (score->layout.NStaveLayouts() < 2)
        score->layout.staveLayouts.append(new CStaveLayout(4));
    score->layout.NumberUnnamedStaves();
    return score->SaveScoreFile(path, -1, -1);
}

// Open, save to a new path and open again, for scores of state.range(0)
// systems. Reported: the time per system of the whole round (it must not grow
// with the number of systems) and the peak resident memory.
void BM_ScoreFileRoundTrip(benchmark::State& state)
{
    const int systems = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.zrdx"));
    const QString again = dir.filePath(QStringLiteral("again.zrdx"));
    if (!scoreFileBenchWriteSystems(path, systems)) {
        state.SkipWithError("writing the score failed");
        return;
    }
    double peakMb = 0.0;
    double openSeconds = 0.0;
    double totalSeconds = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        const auto start = std::chrono::steady_clock::now();
        {
            std::unique_ptr<Score> score(new Score);
            if (!score->LoadFile(path, QString())) {
                state.SkipWithError("open failed");
                break;
            }
            openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!score->SaveScoreFile(again, -1, -1)) {
                state.SkipWithError("save failed");
                break;
            }
        }
        std::unique_ptr<Score> reopened(new Score);
        if (!reopened->LoadFile(again, QString()) || reopened->NSystems() != systems) {
            state.SkipWithError("reopen failed");
            break;
        }
        const auto stop = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        ++rounds;
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
    }
    state.counters["systems"] = systems;
    state.counters["us_per_system"] = rounds > 0 ? totalSeconds / rounds / systems * 1e6 : 0.0;
    state.counters["open_s"] = openSeconds;
    state.counters["peak_RSS_MB"] = peakMb;
}

} // namespace

BENCHMARK(BM_ScoreFileRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(16000);
// The largest case, one round only: BENCH_ARGS=--benchmark_filter=RoundTrip/77000
BENCHMARK(BM_ScoreFileRoundTrip)->Name("BM_ScoreFileRoundTripHuge")->UseManualTime()->Unit(benchmark::kSecond)
    ->Arg(77000)->Iterations(1);
BENCHMARK(BM_ScoreFileSave)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScoreFileOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ScoreFileContainer::setMessageHandler(&scoreFileBenchQuiet);
    return benchrec::runBenchmarks(argc, argv) ? 0 : 1;
}
