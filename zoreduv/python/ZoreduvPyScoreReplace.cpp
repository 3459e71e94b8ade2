#include "python/ZoreduvPyScoreReplace.h"

#include "api/ZoreduvDocSteps.h"
#include "api/ZoreduvImpl.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlTreeGeneration.h"
#include "fileformat/XmlValues.h"
#include "model/ModelGeneration.h"
#include "scoredoc/Score.h"

#include <QCoreApplication>

namespace {

void replaceScoreSetError(const QString& path, const QString& why)
{
    if (ZoreduvImpl* impl = ZoreduvImpl::instance())
        impl->setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Lesen von Datei %1: %2")
                               .arg(path, why));
}

// Reads the file into read; false with the library's last error set when it
// is no score file the reader knows or the read fails.
bool replaceScoreRead(Score& read, const QString& path)
{
    const int kind = Score::FileKind(path, QString());
    if (kind == Score::KindUnknown || kind == Score::KindEmpty || kind == Score::KindMusicXml
        || kind == Score::KindCompressedMusicXml) {
        replaceScoreSetError(path, QCoreApplication::translate("Score", "Ungültiges Dateiformat"));
        return false;
    }
    QString why;
    if (!zoreduvReaderKnowsKind(kind, &why)) {
        replaceScoreSetError(path, why);
        return false;
    }
    if (!read.LoadFile(path, QString())) {
        replaceScoreSetError(path, read.lastError);
        return false;
    }
    return true;
}

} // namespace

bool replaceScoreFromFile(Score& score, const QString& path)
{
    bool ok = false;
    // The readers name the score whose embedded files they use; the score
    // read into goes at the end of the block, so it must not stay named.
    Score* const previous = currentXmlScore();
    {
        Score read;
        if (replaceScoreRead(read, path)) {
            if (read.xmlTree.isEmpty())
                read.UpdateScoreNode(6);
            // The score gets a tree of its own: nothing of the read score
            // reaches it but the copy and the embedded files the copy names.
            const int fileType = score.fileType;
            score.xmlTree = read.xmlTree.copyToNewTree();
            score.embeddedFiles = read.embeddedFiles;
            score.ReloadFromXmlTree(nullptr);
            score.fileType = fileType;
            ok = true;
        }
    }
    setCurrentXmlScore(ok ? &score : previous);
    // Whatever the outcome: a handle taken before never reaches an object
    // that the read made or replaced.
    raiseModelGeneration();
    raiseXmlTreeGeneration();
    return ok;
}
