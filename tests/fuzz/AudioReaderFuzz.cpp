// Fuzz target for the WAV and MP3 readers. The first input byte chooses the
// reader (bit 0) and whether stereo channels are kept apart (bit 1); the rest
// is written to a file of the matching extension and read.
#include "audio/CMp3FileIO.h"
#include "audio/CWaveFileIO.h"
#include "audio/CWavePool.h"
#include "lame/QLame.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* audioReaderFuzzDir = nullptr;

void audioReaderFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(audioReaderFuzzQuiet);
    audioReaderFuzzDir = new QTemporaryDir();
    VezEdaviv::QLame::setSearchFolders(VezEdaviv::QLame::defaultSearchFolders());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool mp3 = data[0] & 1;
    const bool separate = data[0] & 2;
    const QString path = audioReaderFuzzDir->filePath(mp3 ? QStringLiteral("in.mp3") : QStringLiteral("in.wav"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    CWavePool* p0 = nullptr;
    CWavePool* p1 = nullptr;
    QString error;
    const bool ok = mp3 ? CMp3FileIO::createWavePoolFromMp3File(path, separate, &p0, &p1, &error, nullptr)
                        : CWaveFileIO::createWavePoolFromWaveFile(path, separate, &p0, &p1, &error, nullptr);
    if (ok) {
        // The pools must be complete and readable to their end.
        if (!p0 || p0->numSamples() < 1 || (p1 && p1->numSamples() != p0->numSamples()))
            abort();
        volatile float sink = p0->samples().back();
        (void)sink;
    } else if (p0 || p1 || error.isEmpty()) {
        abort();
    }
    delete p0;
    delete p1;
    return 0;
}
