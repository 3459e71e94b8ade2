// Fuzz target for the score file reader. An input that starts with "PK" is
// taken as a whole score file (zip container); any other input is taken as
// the text of its "score.xml" and packed into a container first. The file is
// opened as the program opens it; an opened score is written again and must
// read back to the same score (its systems in the score tests' text form, its
// stave layouts), a refused one must carry a message.
#include "model/ScoreText.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* scoreFileFuzzDir = nullptr;
int scoreFileFuzzMessages = 0;

void scoreFileFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void scoreFileFuzzCount(const QString&)
{
    ++scoreFileFuzzMessages;
}

bool scoreFileFuzzPack(const QString& path, const QByteArray& xml)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("score.xml"))))
        return false;
    file.write(xml);
    file.close();
    zip.close();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    qInstallMessageHandler(scoreFileFuzzQuiet);
    ScoreFileContainer::setMessageHandler(scoreFileFuzzCount);
    scoreFileFuzzDir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString path = scoreFileFuzzDir->filePath(QStringLiteral("in.zrdx"));
    if (bytes.startsWith("PK")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(bytes);
    } else if (!scoreFileFuzzPack(path, bytes)) {
        abort();
    }
    scoreFileFuzzMessages = 0;
    Score score;
    if (!score.LoadFile(path, QString())) {
        if (score.lastError.isEmpty())
            abort();
        return 0;
    }
    // An opened score saves, and what it saved opens again.
    // Saved as the library's save of the current format does (a file of an
    // older generation is written in the current one; saving in an older
    // format loses what that format cannot hold, by design).
    const QString again = scoreFileFuzzDir->filePath(QStringLiteral("again.zrdx"));
    score.fileType = 11;
    if (!score.SaveScoreFile(again, -1, -1))
        abort();
    Score reopened;
    if (!reopened.LoadFile(again, QString()))
        abort();
    if (scoretext::compactSystems(reopened) != scoretext::compactSystems(score)
        || reopened.layout.NStaveLayouts() != score.layout.NStaveLayouts()) {
        std::fprintf(stderr, "opened:   %d stave layouts\n%s\nreopened: %d stave layouts\n%s\n",
                     score.layout.NStaveLayouts(), qPrintable(scoretext::compactSystems(score).join('\n')),
                     reopened.layout.NStaveLayouts(), qPrintable(scoretext::compactSystems(reopened).join('\n')));
        abort();
    }
    for (int s = 0; s < score.NSystems(); ++s) {
        const System* a = score.System(s);
        const System* b = reopened.System(s);
        if (!b || a->NStaves() != b->NStaves())
            abort();
        for (int t = 0; t < a->NStaves(); ++t) {
            if (a->GetStave(t)->layoutIndex != b->GetStave(t)->layoutIndex)
                abort();
        }
    }
    return 0;
}
