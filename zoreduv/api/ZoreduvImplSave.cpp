// Saving documents: the one save operation behind saveDoc and saveSystems, the
// single-part save and the ".bak" copy. Every file goes to a temporary file
// beside its target and replaces it only when complete.
#include "api/ZoreduvImpl.h"

#include "api/ZoreduvDocSteps.h"
#include "base/ZoreduvPropsGeneral.h"
#include "layout/ZoreduvLayout.h"
#include "model/ScoreXmlContext.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/SystemErrorText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The XML write mode of an older score-format kind.
int zoreduvSaveModeOfKind(int kind)
{
    switch (kind) {
    case Zoreduv::FileScoreXml1: return 2;
    case Zoreduv::FileScoreXml2: return 3;
    case Zoreduv::FileScoreXml3: return 4;
    case Zoreduv::FileScoreXml4: return 5;
    default: return 6;
    }
}

// The message of a failed score-file save: the general text, then the cause
// the score file writer found (the operating system's words where it gave
// them: missing folder, permission denied, disk full).
QString zoreduvSaveFailure(const Score* score, const QString& path)
{
    QString text = QCoreApplication::translate("ZoreduvImpl", "Beim Speichern von %1 ist ein Fehler aufgetreten").arg(path);
    if (!score->saveError.isEmpty())
        text += QLatin1Char('\n') + score->saveError;
    return text;
}

} // namespace

void ZoreduvImpl::makeBackup(const QString& path) const
{
    QFile original(path);
    if (!original.exists() || !original.open(QIODevice::ReadOnly))
        return;
    const QFileInfo info(path);
    const QString backupPath = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bak");
    // The copy replaces an older backup only when it is complete.
    QSaveFile backup(backupPath);
    if (!backup.open(QIODevice::WriteOnly)) {
        qWarning() << "ZoreduvImpl::makeBackup(): cannot write" << backupPath << backup.errorString();
        return;
    }
    char buffer[65536];
    qint64 n = 0;
    while ((n = original.read(buffer, sizeof buffer)) > 0) {
        if (backup.write(buffer, n) != n)
            break;
    }
    if (n != 0 || !backup.commit())
        qWarning() << "ZoreduvImpl::makeBackup(): the backup" << backupPath << "failed";
}

bool ZoreduvImpl::saveCurrentKind(Score* score, const QString& path, int firstSystem, int lastSystem, int singleMode)
{
    score->prepareDocChange(true, false);
    const bool ok = singleMode > 0 ? score->SaveScoreFileInMode(path, singleMode)
                                   : score->SaveScoreFile(path, firstSystem, lastSystem);
    score->finishDocChange(0, -1, 0, false);
    return ok;
}

bool ZoreduvImpl::saveOlderKind(Score* score, const QString& path, int kind, int firstSystem, int lastSystem,
                                int singleMode, int* lost)
{
    *lost = 0;
    score->prepareDocChange(true, false);
    // The conversion for the older formats changes the model; the snapshot puts it back.
    std::unique_ptr<CmdScore> snapshot(new CmdScore(score));
    score->fileType = kind;
    if (kind == Zoreduv::FileStream || kind == Zoreduv::FileScoreXml1)
        score->PrepareBarlineDrawObjs();

    bool ok = false;
    if (kind == Zoreduv::FileStream) {
        // The stream goes to a temporary file beside the target, which
        // replaces the target only when the whole score was written. A part
        // of the score is written through the writers' system range.
        if (firstSystem >= 0)
            ScoreXml::setSystemRange(firstSystem, lastSystem);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Speichern von %1: %2")
                             .arg(path, VezEdaviv::systemErrorText(file)));
        } else if (zoreduvWriteLegacyStream(*score, file) == 0 && file.commit()) {
            ok = true;
        } else {
            file.cancelWriting();
            setLastError(QCoreApplication::translate("ZoreduvImpl", "Beim Speichern von %1 ist ein Fehler aufgetreten")
                             .arg(path));
        }
        ScoreXml::setSystemRange(-1, -1);
    } else {
        ok = singleMode > 0 ? score->SaveScoreFileInMode(path, singleMode)
                            : score->SaveScoreFile(path, firstSystem, lastSystem);
        if (!ok)
            setLastError(zoreduvSaveFailure(score, path));
    }
    if (ok)
        *lost = Score::LostFeatureCount();

    TPos cursor;
    int flags = 0;
    snapshot->Undo(cursor, &flags);
    snapshot.reset();
    score->UpdateScoreNode(6);
    score->finishDocChange(0, INT_MAX, flags, false);
    return ok;
}

Score* ZoreduvImpl::startSave(ZoreduvDoc* doc, int* lossCount)
{
    setLastError(QCoreApplication::translate("ZoreduvImpl", "Unbekannter Fehler"));
    setLastSaveLosses(QStringList());
    if (lossCount)
        *lossCount = 0;
    if (!isOpenDoc(doc)) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Die abzuspeichernde Partitur ist nicht als geöffnet bekannt"));
        return nullptr;
    }
    return ZoreduvDoc::score(doc);
}

bool ZoreduvImpl::saveDoc(ZoreduvDoc* doc, const QString& path, int kind, int* lossCount, bool keepPath,
                          bool noBackup, int firstSystem, int lastSystem)
{
    Score* score = startSave(doc, lossCount);
    if (!score)
        return false;
    if (firstSystem >= 0) {
        if (lastSystem < firstSystem)
            std::swap(firstSystem, lastSystem);
        const int maxSystem = std::max(0, score->NSystems() - 1);
        firstSystem = std::clamp(firstSystem, 0, maxSystem);
        lastSystem = std::clamp(lastSystem, 0, maxSystem);
    }
    if (propsGeneral().backup && !noBackup)
        makeBackup(path);

    const int oldType = score->fileType;
    switch (kind) {
    case Zoreduv::FileScoreXml: {
        score->fileType = Zoreduv::FileScoreXml;
        if (!saveCurrentKind(score, path, firstSystem, lastSystem, 0)) {
            score->fileType = oldType;
            setLastError(zoreduvSaveFailure(score, path));
            return false;
        }
        if (keepPath) {
            score->fileType = oldType;
        } else {
            score->MarkSaved();
            score->pathName = path;
        }
        return true;
    }
    case Zoreduv::FileStream:
    case Zoreduv::FileScoreXml1:
    case Zoreduv::FileScoreXml2:
    case Zoreduv::FileScoreXml3:
    case Zoreduv::FileScoreXml4: {
        int lost = 0;
        const bool ok = saveOlderKind(score, path, kind, firstSystem, lastSystem, 0, &lost);
        if (!ok) {
            score->fileType = oldType;
            return false;
        }
        if (lost == 0 && !keepPath)
            score->MarkSaved();
        if (lossCount)
            *lossCount = lost;
        if (keepPath) {
            score->fileType = oldType;
        } else {
            score->fileType = kind;
            score->pathName = path;
        }
        return true;
    }
    case Zoreduv::FileMusicXml:
    case Zoreduv::FileCompressedMusicXml: {
        // What MusicXML has no place for is not an error: the file is
        // written, and the count and its kinds say what was left out, both
        // by the export and, before it, of the MusicXML file the score was
        // read from.
        MusicXmlLosses losses = zoreduvImportLosses(score);
        MusicXmlLosses written;
        if (!zoreduvExportMusicXml(*this, score, path, &written))
            return false;
        for (const auto& entry : written.kinds)
            losses.add(entry.first, entry.second);
        if (lossCount)
            *lossCount = losses.total();
        setLastSaveLosses(losses.descriptions());
        return true;
    }
    case Zoreduv::FileMidi:
        setLastError(QCoreApplication::translate("ZoreduvImpl",
                                                 "Implemetationsfehler: Die Zoreduv unterstützt keinen MIDI-Export. "
                                                 "Kann über die zezerer ('OndFileSaveMidiQ') realisiert werden."));
        return false;
    default:
        return false;
    }
}

bool ZoreduvImpl::saveSingle(ZoreduvDoc* doc, const QString& path, int kind, int* lossCount, bool noBackup)
{
    Score* score = startSave(doc, lossCount);
    if (!score)
        return false;
    if (!score->zoreduvLayout->isSinglePartMode()) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Es ist kein Stimmenauszug zum Speichern aktiv."));
        return false;
    }
    if (propsGeneral().backup && !noBackup)
        makeBackup(path);

    const int oldType = score->fileType;
    bool ok = false;
    switch (kind) {
    case Zoreduv::FileScoreXml:
        score->fileType = Zoreduv::FileScoreXml;
        ok = saveCurrentKind(score, path, -1, -1, 6);
        if (!ok)
            setLastError(zoreduvSaveFailure(score, path));
        break;
    case Zoreduv::FileScoreXml1:
    case Zoreduv::FileScoreXml2:
    case Zoreduv::FileScoreXml3:
    case Zoreduv::FileScoreXml4: {
        int lost = 0;
        ok = saveOlderKind(score, path, kind, -1, -1, zoreduvSaveModeOfKind(kind), &lost);
        if (ok && lossCount)
            *lossCount = lost;
        break;
    }
    default:
        return false;
    }
    score->fileType = oldType;
    return ok;
}
