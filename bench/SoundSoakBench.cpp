// 60 s of stereo resynthesis of a 22,050 Hz spectrum through the whole chain
// (spectrum playback thread, resynthesis engine, audio output) into the
// capture device with the default latency of 200 ms, once at tempo 1 and once
// held at one position. Required: no underrun after priming (no period the
// capture device had to play without written data). Reported: the largest
// lead of the stream over the play position (about one latency plus one
// block is expected), and the processor time of the three threads.
//
// ONDIVO_SOAK_SECONDS shortens (or lengthens) the runs; the capture goes to a
// temporary folder.

#include "SoundBenchAudio.h"

#include "audioout/CCaptureSink.h"
#include "sound/CDurSoundSynthX.h"
#include "sound/CSoundOutput.h"
#include "tools/Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double soakSeconds()
{
    bool ok = false;
    const double s = qEnvironmentVariable("ONDIVO_SOAK_SECONDS").toDouble(&ok);
    return ok && s > 0 ? s : 60.0;
}

soundbench::Recording& recording()
{
    static soundbench::Recording r = soundbench::makeRecording(soakSeconds() + 2.0);
    return r;
}

// Processor seconds of the threads with these names (the thread list of the
// process).
std::map<std::string, double> threadCpuSeconds()
{
    std::map<std::string, double> result;
    const long ticks = sysconf(_SC_CLK_TCK);
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& t : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(t));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const std::string name = comm.readAll().trimmed().toStdString();
        const QByteArray line = stat.readAll();
        // The fields after the name in parentheses: utime and stime are
        // fields 14 and 15 of the line.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        result[name] += (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    }
    return result;
}

struct SoakResult
{
    long long underruns = -1;
    long long maxLead = 0;
    std::map<std::string, double> cpu;
};
std::map<std::string, SoakResult> g_results;

void runSoak(benchmark::State& state, bool held)
{
    soundbench::Recording& r = recording();
    QTemporaryDir dir;
    qputenv("ONDIVO_AUDIO_CAPTURE", dir.path().toLocal8Bit());
    CCaptureSink::setOptions(CCaptureSink::Options());
    SoakResult result;
    for (auto _ : state) {
        CSoundOutput out;
        out.setConfig(QString(), true, soundbench::kRate, 10.0, 0.2);
        if (!out.start()) {
            state.SkipWithError(out.errorText().toUtf8().constData());
            return;
        }
        const int stream = out.addStream();
        CDurSoundSynthX x;
        if (!x.setup(&out, stream, r.specLeft.get(), 50.0, 2, 1, 0, r.specLeft->numSamples() - 1, true, true, true,
                     r.specLeft.get(), r.specRight.get(), nullptr, nullptr, 0.02)) {
            state.SkipWithError(x.errorText().toUtf8().constData());
            return;
        }
        if (held)
            x.schedulePosition(r.specLeft->numSamples() / 2, 0.0, false);
        else
            x.play(0, 1.0, 0, -1, getTime(), 0.0, 0.0);
        const double end = getTime() + soakSeconds();
        QThread::msleep(500);   // priming
        while (getTime() < end) {
            result.maxLead = std::max<long long>(result.maxLead, out.writePosition(stream) - out.playPosition());
            QThread::msleep(3);
        }
        result.cpu = threadCpuSeconds();
        // The output stops first, so that its last periods still have data.
        out.stop();
        x.stop();
        result.underruns = CCaptureSink::lastReport(QStringLiteral("wave")).underruns;
    }
    state.counters["underruns"] = double(result.underruns);
    state.counters["max_lead_ms"] = result.maxLead * 1000.0 / soundbench::kRate;
    for (const char* name : {"CSoundOutput", "CDurSoundSynthX", "CDurSoundSynth"})
        state.counters[std::string("cpu_s_") + name] = result.cpu[name];
    g_results[held ? "held position" : "tempo 1"] = result;
    qunsetenv("ONDIVO_AUDIO_CAPTURE");
}

void BM_SoakTempo1(benchmark::State& state)
{
    runSoak(state, false);
}
BENCHMARK(BM_SoakTempo1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SoakHeldPosition(benchmark::State& state)
{
    runSoak(state, true);
}
BENCHMARK(BM_SoakHeldPosition)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double cpuOf(const SoakResult& s, const char* thread)
{
    const auto it = s.cpu.find(thread);
    return it == s.cpu.end() ? 0.0 : it->second;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // the output thread runs an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double latencyPlusBlockMs = 200.0 + 441.0 * 1000.0 / soundbench::kRate;
    int status = 0;
    for (const auto& e : g_results) {
        const SoakResult& s = e.second;
        std::printf("%-14s underruns after priming %lld (required 0: %s); largest lead %.1f ms (expected <= %.1f); "
                    "cpu s: output %.2f, playback %.2f, engine %.2f over %.0f s\n",
                    e.first.c_str(), s.underruns, s.underruns == 0 ? "met" : "MISSED",
                    s.maxLead * 1000.0 / soundbench::kRate, latencyPlusBlockMs, cpuOf(s, "CSoundOutput"),
                    cpuOf(s, "CDurSoundSynthX"), cpuOf(s, "CDurSoundSynth"), soakSeconds());
        if (s.underruns != 0)
            status = 1;
    }
    return status;
}
