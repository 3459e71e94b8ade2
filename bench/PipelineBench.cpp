// The whole recognition pipeline (RecogDoc::createFromAudio through
// RecogDoc::load) on a synthesised 3-minute four-voice mono recording at
// 44.1 kHz (BenchRecording.h), written as a 16-bit WAV file first: reading
// and checksum, spectrum, tone carpet, tuning, key, tone areas, the onset
// networks (method 5, the shipped networks beside the program, piano set),
// beats and metre, the voice range detection with its four finishing runs and
// the final layout with its run. Methods 3 and 5, each with 1 core and with
// all cores (the global thread pool's maximum). One run each; wall time.
//
// Reported: the run's time, its speed as a multiple of real time, the tones
// found, the resident memory before the run and its peak during it. A
// summary prints each method's speed-up over one core.
//
// Run: build-dir/bin/PipelineBench   (or scripts/bench.sh PipelineBench)

#include "BenchQuietGui.h"
#include "BenchRecording.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "document/RecogAudioSource.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "tools/Tools.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kPipelineBenchSeconds = 180;

// The recording as a mono 16-bit WAV file, written once; empty on failure.
QString pipelineBenchWav()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("fourvoices.wav"));
        const std::unique_ptr<CWavePool> pool = benchrec::fourVoiceRecording(kPipelineBenchSeconds);
        const std::vector<float>& x = pool->samples();
        QFile out(file);
        if (!dir.isValid() || !out.open(QIODevice::WriteOnly))
            return QString();
        QDataStream s(&out);
        s.setByteOrder(QDataStream::LittleEndian);
        const quint32 dataBytes = quint32(x.size() * 2);
        s.writeRawData("RIFF", 4);
        s << quint32(36 + dataBytes);
        s.writeRawData("WAVEfmt ", 8);
        s << quint32(16) << quint16(1) << quint16(1) << quint32(benchrec::kRate) << quint32(benchrec::kRate * 2)
          << quint16(2) << quint16(16);
        s.writeRawData("data", 4);
        s << dataBytes;
        for (float v : x)
            s << qint16(std::lround(std::max(-1.0f, std::min(0.99997f, v)) * 32767.0f));
        return s.status() == QDataStream::Ok ? file : QString();
    }();
    return path;
}

std::map<int, std::map<int, double>> g_pipelineBenchSeconds; // method -> cores -> seconds

void BM_Pipeline(benchmark::State& state)
{
    const int method = int(state.range(0));
    const int cores = state.range(1) > 0 ? int(state.range(1)) : idealThreadCount();
    const QString wav = pipelineBenchWav();
    if (wav.isEmpty()) {
        state.SkipWithError("the recording could not be written");
        return;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    Kernel kernel;
    QObject::connect(kernel.recogDocCom(), &RecogDocCom::si_createFromAudioFile, [method](RecogAudioSource& info) {
        info.spec.method = method;
        info.file.instrSet = RecogInstrSet(RecogInstrSet::PianoOnly, false, 1);
    });
    QTemporaryDir decipher;
    TFW_Onsets runner(TFModelLocation{decipher.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/models")});

    double seconds = 0.0;
    int tones = 0;
    double baseRss = 0.0;
    for (auto _ : state) {
        RecogDoc doc;
        doc.setOnsetRecog(&runner);
        baseRss = benchrec::statusMb("VmRSS:");
        benchrec::resetPeakRss();
        QString error;
        const auto start = std::chrono::steady_clock::now();
        const bool done = doc.load(wav, error);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!done) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        tones = 0;
        for (const QVector<RecogTone>& list : doc.result().tones)
            tones += list.size();
    }
    QThreadPool::globalInstance()->setMaxThreadCount(idealThreadCount());
    g_pipelineBenchSeconds[method][cores] = seconds;
    state.counters["cores"] = cores;
    state.counters["run_s"] = seconds;
    state.counters["x_realtime"] = seconds > 0.0 ? kPipelineBenchSeconds / seconds : 0.0;
    state.counters["tones"] = tones;
    state.counters["base_RSS_MB"] = baseRss;
    state.counters["peak_RSS_MB"] = benchrec::statusMb("VmHWM:");
}

} // namespace

BENCHMARK(BM_Pipeline)
    ->ArgNames({"method", "cores"})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Args({5, 1})
    ->Args({5, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QApplication app(argc, argv);
    if (!benchrec::runBenchmarks(argc, argv))
        return 1;
    for (const auto& m : g_pipelineBenchSeconds)
        benchrec::printSpeedUps("Pipeline, method " + std::to_string(m.first) + ":", m.second);
    return 0;
}
