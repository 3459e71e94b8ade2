// onsetnet_features: writes the onset network's input features of recordings.
//
//   onsetnet_features [--window start out.f32] recording.wav out_base [recording.wav out_base ...]
//
// For each recording, out_base + ".d-ampl" receives the semitone amplitudes
// in the program's matrix file format (FeatureMatrix::save), computed by the
// same analysis chain as a new transcription; the detected standard pitch is
// printed. With --window, the network input of the window that starts at
// sample `start` of the first recording, as the onset runner stacks it
// (3500 x 88 x 16 little-endian float32), is written to out.f32: the training
// tools check their own stacking against it. Exit code 1 on the first
// recording that cannot be read or written.

#include "RecordingFeatures.h"

#include "audio/CAudioFileIO.h"
#include "audio/CWavePool.h"
#include "neural/TFW_Onsets.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool onsetNetFeatures_writeWindow(const RecordingFeatures& rec, int start, const QString& path)
{
    std::vector<float> window(size_t(TFW_Onsets::windowFrames) * TFW_Onsets::networkPitches
                                  * TFW_Onsets::numHarmonics,
                              0.0f);
    TFW_Onsets::stackWindow(*rec.features().matrix(NetInputFeatures::Ampl), rec.numSamples(), start, window.data());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The values in little-endian order (the platforms we build for are little-endian).
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "float files are written little-endian");
    const qint64 bytes = qint64(window.size() * sizeof(float));
    if (file.write(reinterpret_cast<const char*>(window.data()), bytes) != bytes)
        return false;
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int windowStart = 0;
    QString windowPath;
    if (args.size() >= 3 && args[0] == QStringLiteral("--window")) {
        bool ok = false;
        windowStart = args[1].toInt(&ok);
        windowPath = args[2];
        args = args.mid(3);
        if (!ok)
            args.clear();
    }
    if (args.isEmpty() || args.size() % 2 != 0) {
        std::fprintf(stderr,
                     "usage: onsetnet_features [--window start out.f32] recording.wav out_base [recording.wav out_base ...]\n");
        return 2;
    }
    for (int i = 0; i + 1 < args.size(); i += 2) {
        CWavePool* pool0 = nullptr;
        CWavePool* pool1 = nullptr;
        QString error;
        if (!CAudioFileIO::createWavePoolFromAudioFile(args[i], true, &pool0, &pool1, &error, nullptr)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[i]), qPrintable(error));
            return 1;
        }
        std::unique_ptr<CWavePool> own0(pool0), own1(pool1);
        RecordingFeatures rec;
        if (!rec.analyse(pool0, pool1, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[i]), qPrintable(error));
            return 1;
        }
        if (!rec.features().save(args[i + 1])) {
            std::fprintf(stderr, "%s: cannot write the features\n", qPrintable(args[i + 1]));
            return 1;
        }
        if (i == 0 && !windowPath.isEmpty() && !onsetNetFeatures_writeWindow(rec, windowStart, windowPath)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(windowPath));
            return 1;
        }
        std::printf("%s: %d samples, standard pitch %.2f Hz\n", qPrintable(args[i]), rec.numSamples(),
                    rec.stdPitchFrq());
        std::fflush(stdout);
    }
    return 0;
}
