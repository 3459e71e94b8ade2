// Fuzz target for the gallery file import of both kinds. An input that starts
// with "PK" is taken as an XML gallery file (zip container), one that starts
// with the legacy magic bytes as a legacy gallery file; any other input is
// taken as the text of "zrgx.xml" and packed into a container first. The file
// is added to the gallery of a fresh score: a refused file must carry a
// message and leave gallery and undo list empty; an accepted one must save as
// both kinds, and each saved file must add the objects that kind can store.
#include "drawobj/DrawObjList.h"
#include "layout/ZoreduvGallery.h"
#include "model/ScoreText.h"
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
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* galleryFuzzDir = nullptr;

void galleryFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}
void galleryFuzzMessage(const QString&) {}

bool galleryFuzzPack(const QString& path, const QByteArray& xml)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("zrgx.xml"))))
        return false;
    file.write(xml);
    file.close();
    zip.close();
    return true;
}

std::unique_ptr<Score> galleryFuzzScore()
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4")}));
    score->UpdateScoreNode(6);
    return score;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    qInstallMessageHandler(galleryFuzzQuiet);
    ScoreFileContainer::setMessageHandler(galleryFuzzMessage);
    galleryFuzzDir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const bool legacy = bytes.startsWith("zrd3-zrg");
    const QString path = galleryFuzzDir->filePath(legacy ? QStringLiteral("in.zrg") : QStringLiteral("in.zrgx"));
    if (legacy || bytes.startsWith("PK")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(bytes);
    } else if (!galleryFuzzPack(path, bytes)) {
        abort();
    }
    std::unique_ptr<Score> score = galleryFuzzScore();
    ZoreduvGallery* gallery = score->zoreduvGallery;
    QString error;
    QString warning;
    if (!gallery->addFile(path, error, &warning)) {
        if (error.isEmpty() || gallery->numObjs() != 0 || score->undoList.current != 0 || score->changeOpen)
            abort();
        return 0;
    }
    const int count = gallery->numObjs();
    if (gallery->objNames().size() > count)
        abort();
    // Both kinds save what was read, and what they saved adds again.
    for (int type : {ZoreduvGallery::SaveXml52, ZoreduvGallery::SaveLegacy}) {
        const QString again = galleryFuzzDir->filePath(type == ZoreduvGallery::SaveLegacy ? QStringLiteral("again.zrg")
                                                                                          : QStringLiteral("again.zrgx"));
        int lost = 0;
        if (!gallery->saveAsFile(again, type, error, &lost) || lost < 0)
            abort();
        std::unique_ptr<Score> other = galleryFuzzScore();
        if (!other->zoreduvGallery->addFile(again, error, nullptr))
            abort();
        // Each kind brings back the objects it can store.
        const bool xml = type == ZoreduvGallery::SaveXml52;
        if (other->zoreduvGallery->numObjs() != score->galleryObjects.CountMatching(xml, xml ? 6 : -1))
            abort();
    }
    return 0;
}
