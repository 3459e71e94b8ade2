/*
 * Writes a document's analysis data, pitch and notes to files named after the document, and
 * computes features for the on-screen curves. Each saver first checks that a file name can be
 * formed. The spectrum and carpet savers then pass a write callback to researchSaveRecord, and the
 * pitch saver passes an edit callback to researchEditIni; both helpers replace the target only
 * once the new content is complete. Most failures come back as false with a message in error.
 */
#include "document/research/ResearchSavers.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "document/RecogDoc.h"
#include "document/research/MusicDataset.h"
#include "document/research/ResearchCurves.h"
#include "neural/NetInputFeatures.h"
#include "document/research/ResearchNotes.h"
#include "serializer/CSerializer.h"
#include "tools/Tools.h"

namespace {

// Writes one little-endian record through a temporary file beside path.
bool researchSaveRecord(const QString& path, const std::function<void(CSerializer&)>& write, QString& error)
{
    // Until commit succeeds the data exists only in the temporary file, so each early return
    // leaves an existing target as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Error opening file '%1': %2").arg(path, file.errorString());
        return false;
    }
    {
        QDataStream stream(&file);
        CSerializer ser(stream, true, true);
        // The callback runs within this call, so the pointers the savers capture need to live no
        // longer than that.
        write(ser);
        // The callback returns nothing, so write failures are noticed only through the stream's
        // status.
        if (stream.status() != QDataStream::Ok) {
            file.cancelWriting();
            error = QStringLiteral("Error writing file '%1': %2").arg(path, file.errorString());
            return false;
        }
    }
    if (!file.commit()) {
        error = QStringLiteral("Error writing file '%1': %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The common checks of the spectrum and carpet savers.
bool researchSaveMonoChecks(const RecogDoc& doc, const char* saver, QString& error)
{
    // The spectrum saver writes channel 0 alone, so a document with more channels would be stored
    // incompletely.
    if (doc.channelCount() != 1) {
        error = QStringLiteral("%1 - doc must be in mono format").arg(QLatin1String(saver));
        return false;
    }
    if (!doc.hasFilePath()) {
        error = QStringLiteral("%1 - doc has no real file name").arg(QLatin1String(saver));
        return false;
    }
    return true;
}

} // namespace

bool forsch_saveSpec(const RecogDoc& doc, QString& error)
{
    qDebug() << "forsch_saveSpec";
    if (!researchSaveMonoChecks(doc, "forsch_saveSpec", error))
        return false;
    CWaveSpectrum* spectrum = doc.spectrum(0);
    return researchSaveRecord(fileWithoutSuffix(doc.filePath()) + QStringLiteral(".spec"),
                              [spectrum](CSerializer& ser) { spectrum->serialize(ser, true, nullptr); }, error);
}

bool forsch_saveCarpet(const RecogDoc& doc, QString& error)
{
    qDebug() << "forsch_saveCarpet";
    if (!researchSaveMonoChecks(doc, "forsch_saveCarpet", error))
        return false;
    CToneCarpet* carpet = doc.toneCarpet();
    return researchSaveRecord(fileWithoutSuffix(doc.filePath()) + QStringLiteral(".carpet"),
                              [carpet](CSerializer& ser) { carpet->serialize(ser, nullptr); }, error);
}

// Applies edit to the INI file at path and keeps the entries that edit doesn't touch, since it
// starts from a copy of the present file.
bool researchEditIni(const QString& path, const std::function<void(QSettings&)>& edit, QString& error)
{
    // QSettings writes its file in place and creates missing folders: the
    // settings are edited in a copy in a temporary folder, whose bytes then
    // replace the file.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        error = QStringLiteral("Error writing file '%1': %2").arg(path, temp.errorString());
        return false;
    }
    const QString work = temp.filePath(QStringLiteral("item.ini"));
    // A missing file is no error: the edit then starts from empty settings. A file that exists but
    // can't be copied stops here, as going on would replace it and lose its entries.
    if (QFile::exists(path) && !QFile::copy(path, work)) {
        error = QStringLiteral("Error opening file '%1': %2").arg(path, QStringLiteral("cannot be read"));
        return false;
    }
    {
        // The block ends the settings object before its file is read back. sync writes the pending
        // changes and makes the status meaningful.
        QSettings ini(work, QSettings::IniFormat);
        edit(ini);
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            error = QStringLiteral("Error writing file '%1'").arg(path);
            return false;
        }
    }
    QFile written(work);
    if (!written.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Error writing file '%1': %2").arg(path, written.errorString());
        return false;
    }
    const QByteArray bytes = written.readAll();
    QSaveFile file(path);
    // Evaluated from left to right, so commit is reached only after a complete write; a short
    // write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Error writing file '%1': %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool forsch_saveStdPitchFrq(const RecogDoc& doc, QString& error)
{
    qDebug() << "forsch_saveStdPitchFrq";
    if (!doc.hasFilePath()) {
        error = QStringLiteral("forsch_saveStdPitchFrq - doc has no real file name");
        return false;
    }
    // Fixed notation with three decimals, stored as text: 442.5 becomes "442.500".
    const QString text = QStringLiteral("%1").arg(doc.stdPitch(), 0, 'f', 3);
    // In an INI file the part before the slash is the section, so the entry stdPitchFrq lands
    // under [info].
    return researchEditIni(
        fileWithoutSuffix(doc.filePath()) + QStringLiteral(".ini"),
        [&text](QSettings& ini) { ini.setValue(QStringLiteral("info/stdPitchFrq"), text); }, error);
}

bool forsch_saveSemitoneSampleColl(const RecogDoc& doc, const QString& selection, QString& error)
{
    qDebug() << "forsch_saveSemitoneSampleColl" << selection;
    if (!doc.hasFilePath()) {
        error = QStringLiteral("forsch_saveSemitoneSampleColl - doc has no real file name");
        return false;
    }
    const QString base = fileWithoutSuffix(doc.filePath());
    // A local object, so saving doesn't disturb the features held by ResearchCurves for the views.
    NetInputFeatures features;
    features.calc(doc.toneRecog(), selection, nullptr);
    if (!features.save(base)) {
        error = QStringLiteral("forsch_saveSemitoneSampleColl - error saving '%1'").arg(base);
        return false;
    }
    return true;
}

void forsch_userAction2(const RecogDoc& doc)
{
    qDebug() << "User-Aktion 2";
    qDebug() << "forsch_soundInit";
    ResearchCurves& curves = ResearchCurves::instance();
    // Filling the features through the reference emits nothing, so featuresChanged has to follow
    // for the views to notice.
    curves.features().calc(doc.toneRecog(), QStringLiteral("aAp"), nullptr);
    curves.featuresChanged();
}

// The document's own file path takes precedence over its data path; an empty result means that
// neither is set.
QString forsch_notesPath(const RecogDoc& doc)
{
    if (doc.hasFilePath())
        return fileWithoutSuffix(doc.filePath()) + QStringLiteral(".tones");
    if (!doc.dataPath().isEmpty())
        return doc.dataPath() + QStringLiteral(".tones");
    return QString();
}

bool forsch_saveNotes(const RecogDoc& doc, QString& error)
{
    qDebug() << "forsch_saveNotes";
    const QString path = forsch_notesPath(doc);
    if (path.isEmpty()) {
        error = QStringLiteral("forsch_saveNotes - doc has no valid file name");
        return false;
    }
    // Passing the address of error makes a failed save return false with a message; a null pointer
    // would make it fatal.
    return MusicDataset::saveNoteFile(path, forsch_notesFromDoc(doc), &error);
}
