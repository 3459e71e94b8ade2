// Fuzz target for the MusicXML import. An input that starts with "PK" is
// taken as a compressed package (.mxl), any other as a plain MusicXML file.
// The converter either refuses it with a message or writes a score file with
// the single entry "score.xml", which the score reader must then open without
// fault (a refusal of the reader is allowed, with its message). Whether the
// last input was accepted (converted and read) is told to the replay, which
// demands it for the import tests' files.
#include "musicxml/MusicXmlImport.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <quazip/quazip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* musicXmlFuzzDir = nullptr;
bool musicXmlFuzzAccepted = false;

void musicXmlFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}
void musicXmlFuzzMessage(const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    qInstallMessageHandler(musicXmlFuzzQuiet);
    ScoreFileContainer::setMessageHandler(musicXmlFuzzMessage);
    musicXmlFuzzDir = new QTemporaryDir();
    return 0;
}

extern "C" bool ondivoFuzzLastInputAccepted()
{
    return musicXmlFuzzAccepted;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    musicXmlFuzzAccepted = false;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString input = musicXmlFuzzDir->filePath(bytes.startsWith("PK") ? QStringLiteral("in.mxl")
                                                                             : QStringLiteral("in.musicxml"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(bytes);
    }
    const QString out = musicXmlFuzzDir->filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    if (!QDir().mkpath(out))
        abort();
    QString error;
    const int result = MusicXMLImport_(input, out + QLatin1Char('/'), 2100, 2970, error);
    const QString written = out + QStringLiteral("/in.zrdx");
    if (result != 0) {
        // A refusal says why and writes nothing.
        if (error.isEmpty() || QFile::exists(written))
            abort();
        return 0;
    }
    QuaZip zip(written);
    if (!zip.open(QuaZip::mdUnzip) || zip.getFileNameList() != QStringList{ QStringLiteral("score.xml") })
        abort();
    zip.close();
    Score score;
    const bool loaded = score.LoadFile(written, QString());
    if (!loaded && score.lastError.isEmpty())
        abort();
    musicXmlFuzzAccepted = loaded;
    return 0;
}
