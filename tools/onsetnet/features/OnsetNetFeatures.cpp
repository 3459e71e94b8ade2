// onsetnet_features: writes the onset network's input features of recordings.
//
//   onsetnet_features recording.wav out_base [recording2.wav out_base2 ...]
//
// For each recording, out_base + ".d-ampl" receives the semitone amplitudes
// in the program's matrix file format (little-endian: int32 version 1, cols,
// minPitch, maxPitch, then rows x cols float32, row by row), computed by the
// same analysis chain as a new transcription. The detected standard pitch is
// printed. Exit code 1 on the first recording that cannot be read.

#include "RecordingFeatures.h"

#include "audio/CAudioFileIO.h"
#include "audio/CWavePool.h"
#include "neural/FeatureMatrix.h"

#include <QCoreApplication>
#include <QFile>
#include <QDataStream>

#include <cstdio>
#include <memory>

namespace {

bool onsetNetFeatures_saveMatrix(const FeatureMatrix& m, const QString& path)
{
    QFile file(path + QStringLiteral(".tmp"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(1) << qint32(m.cols()) << qint32(m.minPitch()) << qint32(m.maxPitch());
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            out << m.value(r, c);
    file.close();
    if (out.status() != QDataStream::Ok)
        return false;
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".tmp"), path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args.size() - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: onsetnet_features recording.wav out_base [recording.wav out_base ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < args.size(); i += 2) {
        CWavePool* pool0 = nullptr;
        CWavePool* pool1 = nullptr;
        QString error;
        if (!CAudioFileIO::createWavePoolFromAudioFile(args[i], true, &pool0, &pool1, &error, nullptr)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[i]), qPrintable(error));
            return 1;
        }
        std::unique_ptr<CWavePool> own0(pool0), own1(pool1);
        RecordingFeatures features;
        if (!features.analyse(pool0, pool1, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[i]), qPrintable(error));
            return 1;
        }
        const QString out = args[i + 1] + QStringLiteral(".d-ampl");
        if (!onsetNetFeatures_saveMatrix(*features.amplitudes(), out)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(out));
            return 1;
        }
        std::printf("%s %d samples, standard pitch %.2f Hz\n", qPrintable(out), features.numSamples(),
                    features.stdPitchFrq());
        std::fflush(stdout);
    }
    return 0;
}
