// Fuzz target for the legacy score stream reader. The input is opened as a
// file the way the library's hosts open older score files. A refused file
// must carry its reason and leave no score; an opened one must be written as
// a stream again, read back to the same score (its systems in the score
// tests' text form, its stave layouts; filler rests come back as ordinary
// ones) and written once more byte for byte.
#include "fileformat/StreamArchive.h"
#include "model/DurationalObj.h"
#include "model/ScoreText.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* legacyFuzzDir = nullptr;

void legacyFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}
void legacyFuzzMessage(const QString&) {}

// The stream as the library's save writes it: the drawing objects of explicit barlines first move
// onto durational objects and the note ranges are counted in durational objects, the stream's
// form (read back, they count musical objects again).
QByteArray legacyFuzzStore(Score& score)
{
    score.PrepareBarlineDrawObjs();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
    if (score.Serialize(ar) != 0)
        abort();
    return bytes;
}

// The stream keeps no filler mark: its writer writes a filler rest as an ordinary one and counts the
// mark as lost. The opened music is compared without the marks.
void legacyFuzzDropFillerMarks(Score& score)
{
    for (::System* system : qAsConst(score.systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices)) {
                for (NoteObj* obj : qAsConst(voice->objects)) {
                    if (obj->IsDurational() && obj->IsFiller())
                        static_cast<DurationalObj*>(obj)->SetFiller(false);
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    qInstallMessageHandler(legacyFuzzQuiet);
    ScoreFileContainer::setMessageHandler(legacyFuzzMessage);
    legacyFuzzDir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Zip containers belong to the score file target.
    if (size >= 2 && data[0] == 'P' && data[1] == 'K')
        return 0;
    const QString path = legacyFuzzDir->filePath(QStringLiteral("in.ond"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::unique_ptr<Score> score(new Score);
    if (!score->LoadFile(path, QString())) {
        if (score->lastError.isEmpty())
            abort();
        return 0;
    }
    // The library's save of the stream: the file kind the opening left (5), written as "-v:a".
    const QByteArray first = legacyFuzzStore(*score);
    QByteArray copy = first;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<Score> back(new Score);
    {
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        if (back->Serialize(ar) != 0) {
            std::fprintf(stderr, "a written stream did not read back\n");
            abort();
        }
    }
    legacyFuzzDropFillerMarks(*score);
    if (scoretext::compactSystems(*back) != scoretext::compactSystems(*score)
        || back->layout.NStaveLayouts() != score->layout.NStaveLayouts()) {
        std::fprintf(stderr, "opened:\n%s\nread back:\n%s\n", qPrintable(scoretext::compactSystems(*score).join('\n')),
                     qPrintable(scoretext::compactSystems(*back).join('\n')));
        abort();
    }
    back->fileType = score->fileType;
    if (legacyFuzzStore(*back) != first) {
        std::fprintf(stderr, "a stream read back was written differently\n");
        abort();
    }
    return 0;
}
