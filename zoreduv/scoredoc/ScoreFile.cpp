// The score file: opening (LoadFile, OnOpenDocument and the zip branch),
// reading the zip container with "score.xml" and the embedded files, and
// saving it through a temporary file beside the target.
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "model/ScoreXmlContext.h"
#include "model/System.h"
#include "utility/SystemErrorText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <quazip/quazip.h>

#include <cerrno>
#include <cstring>

using namespace ScoreFileContainer;

namespace {

// Loads and saves a score as a zip archive, with xmlTree and embeddedFiles holding its content
// between the two. Opening runs from LoadFile through OnOpenDocument, which sends zip data to
// ReadZippedScore and other data to Serialize. Saving first brings xmlTree to the write mode that
// fits fileType, then WriteScoreFile packs it together with the embedded files. The write mode,
// the current score and the log device are set through free functions, so the order of those calls
// matters to the steps that follow.
bool scoreFileIsScoreXml(const QString& name)
{
    return name.compare(QLatin1String("score.xml"), Qt::CaseInsensitive) == 0;
}

bool scoreFileIsHtml(const QString& name)
{
    return name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

// Shows at most 999 bytes from the start of the log, or the fallback text.
void scoreFileShowLog(QIODevice& log, const QString& failedText)
{
    if (!log.seek(0)) {
        showMessage(failedText);
        return;
    }
    const QByteArray head = log.read(999);
    showMessage(QString::fromLatin1(head));
}

// Why a write failed, in the operating system's words: the file's own error
// when Qt recorded one, else the system error of the failing call, else the
// fallback text.
QString scoreFileSystemReason(const QFileDevice& file, int systemError, const QString& fallback)
{
    // "Unknown error" is Qt's default text and gives no reason, so the system error is tried
    // instead.
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty()
        && file.errorString() != QLatin1String("Unknown error"))
        return VezEdaviv::systemErrorText(file);
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return fallback;
}

} // namespace

bool Score::ReadScoreFile(const QString& path)
{
    nextEmbeddedNumber = 0;
    // The directory as recorded is checked before QuaZip reads any name or
    // inflates any entry.
    QString archiveError;
    if (!checkArchiveFile(path, &archiveError)) {
        lastError = archiveError;
        showMessage(path + QStringLiteral(": ") + archiveError);
        return false;
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        lastError = QStringLiteral("archive damaged or truncated");
        showMessage(path + QStringLiteral(": ") + lastError);
        return false;
    }
    // Has to come before getFileNameList, because QuaZip decodes the entry names with the codec
    // set at that moment.
    zip.setFileNameCodec("UTF-8");
    const QStringList names = zip.getFileNameList();
    QString scoreEntry;
    for (const QString& n : names) {
        // One refused name rejects the whole archive before any entry is read here.
        if (!isSafeEntryName(n)) {
            showMessage(QStringLiteral("Unsafe entry name %1 in %2").arg(n, path));
            return false;
        }
        // The first match wins, and since case is ignored "Score.XML" counts too. The name is kept
        // in the archive's own spelling for the case-sensitive lookup below.
        if (scoreEntry.isEmpty() && scoreFileIsScoreXml(n))
            scoreEntry = n;
    }
    if (scoreEntry.isEmpty()) {
        showMessage(QStringLiteral("score.xml not found in %1").arg(path));
        return false;
    }
    // One budget serves the whole archive: the read of score.xml and those of the embedded entries
    // all receive its address.
    qint64 budget = MaxArchiveBytes;
    QByteArray xml;
    QString entryError;
    if (!zip.setCurrentFile(scoreEntry, QuaZip::csSensitive) || !readCurrentEntry(zip, xml, &budget, &entryError)) {
        showMessage(QStringLiteral("Error reading %1 in %2: %3").arg(scoreEntry, path, entryError));
        return false;
    }
    xml.append("\r\n");
    if (guessEncoding(xml).isEmpty()) {
        showMessage(QStringLiteral("Encoding error reading file %1").arg(path));
        return false;
    }
    qDebug() << "Start creating DOM tree";
    QElapsedTimer timer;
    timer.start();
    XmlParseResult parse;
    XmlNode root = XmlNode::parseString(xml, "score", &parse);
    qDebug() << "DOM tree created:" << timer.elapsed() / 1000.0 << "s";
    if (root.isEmpty()) {
        const QString text = QStringLiteral("%1 in line %2 column %3 reading file %4")
                                 .arg(parse.errorText)
                                 .arg(parse.line)
                                 .arg(parse.column)
                                 .arg(path);
        lastError = text;
        showMessage(text);
        return false;
    }
    xmlTree = root;
    setCurrentXmlScore(this);
    setXmlWriteMode(6);
    CheckNamespace(root, true);

    // Embedded files: first every entry but the HTML companions, then those.
    if (names.size() > 1) {
        // An .html entry may stand before its .rtf partner in the archive, so companions are
        // matched only after the first pass has stored the other files.
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString& n : names) {
                if (scoreFileIsScoreXml(n) || scoreFileIsHtml(n) != (pass == 1))
                    continue;
                QByteArray data;
                // An entry that cannot be selected or opened does not end the load. In the first
                // pass it still gets its place in embeddedFiles, so the indexes of later entries
                // do not shift. Other read errors abandon the load.
                if (zip.setCurrentFile(n, QuaZip::csSensitive) && !readCurrentEntry(zip, data, &budget, &entryError)
                    && entryError != QLatin1String("cannot open entry")) {
                    showMessage(QStringLiteral("Error reading %1 in %2: %3").arg(n, path, entryError));
                    xmlTree = XmlNode();
                    embeddedFiles.clear();
                    return false;
                }
                if (pass == 0) {
                    // In modes up to 3 a .wmf file carries an extra zero byte in memory, which
                    // WriteScoreFile takes off again under the same condition.
                    if (xmlWriteMode() <= 3 && n.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive))
                        data.append('\0');
                    EmbeddedFile file;
                    file.name = n;
                    file.data = data;
                    embeddedFiles.append(file);
                } else {
                    // Dropping five characters removes ".html", so "7.html" looks for "7.rtf".
                    const QString partner = n.left(n.size() - 5) + QStringLiteral(".rtf");
                    int k = 0;
                    while (k < embeddedFiles.size() && embeddedFiles.at(k).name != partner
                           && embeddedFiles.at(k).htmlName != partner)
                        ++k;
                    // A companion without a partner gets an entry of its own with no name or data;
                    // on saving, only its HTML part can be written.
                    if (k == embeddedFiles.size())
                        embeddedFiles.append(EmbeddedFile());
                    embeddedFiles[k].htmlName = n;
                    embeddedFiles[k].htmlData = data;
                }
            }
        }
    }
    zip.close();

    QTemporaryFile log(QDir::tempPath() + QStringLiteral("/ondlog.XXXXXX"));
    if (!log.open()) {
        showMessage(QStringLiteral("Failed to prepare logging during read of %1").arg(path));
        return false;
    }
    // The log is a local object, so the device must be set back to null on each return after this
    // point, or it would point to a destroyed file.
    setXmlLogDevice(&log);
    const int result = ReadZRDX(xmlTree, nullptr, true);
    // A failed read can leave a partly filled score, so contents, staves and options are reset
    // before the error is reported.
    if (result != 0) {
        DeleteContents(false);
        RebuildZipIndex();
        layout.ClearStaves();
        ResetEditOptions();
        xmlLog("Error reading element 1: <score>\n");
        xmlLog("processing file %s\n", path.toLatin1().constData());
        scoreFileShowLog(log, QStringLiteral("Failed to read error log during read of %1").arg(path));
        // Showing the log moved its read position, hence the second seek to the start.
        lastError = QString::fromLatin1(log.seek(0) ? log.read(999) : QByteArray());
        setXmlLogDevice(nullptr);
        return false;
    }
    const LibraryContext* impl = LibraryContext::instance();
    // Warnings do not make the load fail; they are shown only when the library asks for them and
    // something was logged.
    if (impl && impl->readWarnings() && log.size() > 0) {
        xmlLog("processing file %s\n", path.toLatin1().constData());
        scoreFileShowLog(log, QStringLiteral("Failed to read warning log during read of %1").arg(path));
    }
    setXmlLogDevice(nullptr);
    return true;
}

bool Score::WriteScoreFile(const QString& path)
{
    const int mode = xmlWriteMode();
    saveError.clear();
    const QByteArray xml = xmlFileBytes(xmlTree, mode);
    if (xml.size() > MaxEntryBytes) {
        // It would be refused when opened again.
        saveError = QStringLiteral("the score is too large for a score file");
        return false;
    }
    // Unbuffered, so that every write reaches the system at once and a write
    // it refuses leaves its reason in errno (Qt reports a short write without one).
    QSaveFile file(path);
    // Clearing errno keeps a leftover value from an earlier call from being reported as the
    // reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        saveError = scoreFileSystemReason(file, errno, QStringLiteral("cannot create the file"));
        return false;
    }
    QuaZip zip(&file);
    // QuaZip must not close the device itself: a QSaveFile may not be closed directly and is ended
    // by commit().
    zip.setAutoClose(false);
    zip.setFileNameCodec("UTF-8");
    errno = 0;
    // The reason is taken before cancelWriting, which discards the temporary file and leaves an
    // existing target untouched.
    auto failed = [&](const QString& fallback) {
        saveError = scoreFileSystemReason(file, errno, fallback);
        file.cancelWriting();
        return false;
    };
    if (!zip.open(QuaZip::mdCreate))
        return failed(QStringLiteral("cannot create the archive"));
    bool ok = writeEntry(zip, QStringLiteral("score.xml"), xml);
    for (const EmbeddedFile& entry : qAsConst(embeddedFiles)) {
        if (!ok)
            break;
        if (!entry.data.isEmpty()) {
            QByteArray data = entry.data;
            // Only the local copy is shortened; the entry in memory keeps its extra byte.
            if (mode <= 3 && entry.name.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive))
                data.chop(1);
            ok = writeEntry(zip, entry.name, data);
        }
        if (ok && mode >= 4 && !entry.htmlData.isEmpty())
            ok = writeEntry(zip, entry.htmlName, entry.htmlData);
    }
    // Closing writes the archive's central directory, so the zip error is checked only afterwards.
    zip.close();
    if (!ok || zip.getZipError() != 0)
        return failed(QStringLiteral("write error"));
    // Only here does the new file replace the target; until then the old one stays intact.
    if (!file.commit()) {
        saveError = scoreFileSystemReason(file, errno, QStringLiteral("write error"));
        return false;
    }
    return true;
}

bool Score::SaveScoreFile(const QString& path, int firstSystem, int lastSystem)
{
    SetEncodingSoftware();
    setXmlWriteMode(2);
    setLostFeatureCount(0);
    // Types 8 to 11 give modes 3 to 6, so type 9 is written in mode 4. Other types stay at mode 2
    // and always take the UpdateScoreNode branch below.
    switch (fileType) {
    case 8: setXmlWriteMode(3); break;
    case 9: setXmlWriteMode(4); break;
    case 10: setXmlWriteMode(5); break;
    case 11: setXmlWriteMode(6); break;
    default: break;
    }
    const int mode = xmlWriteMode();
    // Embedded files stay as read: the drawing objects that refer to them are
    // kept as their XML, so their numbers must not change.
    if (firstSystem >= 0) {
        ScoreXml::setSystemRange(firstSystem, lastSystem);
        // A partial save builds its own tree for the range. The full tree waits in kept and
        // returns even when writing fails, so the score in memory does not shrink to the saved
        // systems.
        XmlNode kept = xmlTree;
        xmlTree = XmlNode();
        UpdateScoreNode(mode);
        const bool ok = WriteScoreFile(path);
        xmlTree = kept;
        setXmlWriteMode(6);
        return ok;
    }
    // Only an existing tree with target mode 6 can be written without an update; then just its
    // info element is renewed.
    if (xmlTree.isEmpty() || mode < 6) {
        UpdateScoreNode(mode);
    } else {
        setXmlWriteMode(6);
        setCurrentXmlScore(this);
        // The old element goes first, so that the tree does not end up with two.
        XmlNode info = xmlTree.child("info");
        if (!info.isEmpty())
            info.deleteNode();
        WriteInfo(xmlTree, 0);
        if (!modeSaveRunning)
            RebuildZipIndex();
    }
    const bool ok = WriteScoreFile(path);
    // After an older mode the tree in memory returns to mode 6, whether or not the file could be
    // written.
    if (mode < 6)
        UpdateScoreNode(6);
    return ok;
}

bool Score::SaveScoreFileInMode(const QString& path, int mode)
{
    modeSaveRunning = true;
    setXmlSinglePartWriting(true);
    UpdateScoreNode(mode);
    const int savedType = fileType;
    const bool ok = SaveScoreFile(path, -1, -1);
    fileType = savedType;
    setXmlSinglePartWriting(false);
    modeSaveRunning = false;
    // Comes after both flags are cleared, so the tree kept in memory is updated without the
    // single-part setting.
    UpdateScoreNode(6);
    return ok;
}

// ---- opening -----------------------------------------------------------------------

bool Score::OnOpenDocument(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        lastError = file.errorString();
        return false;
    }
    if (FileKind(path, name) < 2) {
        lastError = QCoreApplication::translate("Score", "Ungültiges Dateiformat");
        return false;
    }
    int result = -1;
    if (file.size() > 0) {
        // Zip files begin with "PK". Peeking leaves the position at 0, so Serialize still sees the
        // first byte. An empty file skips both branches and ends as a read error.
        const QByteArray head = file.peek(2);
        if (head == "PK") {
            file.close();
            result = ReadZippedScore(path);
        } else {
            StreamArchive ar(&file, StreamArchive::MODE_LOAD);
            result = Serialize(ar);
        }
    }
    file.close();
    if (result == 0)
        return true;
    // A more precise text set further down is kept, on the line below the general one.
    if (lastError.isEmpty())
        lastError = QCoreApplication::translate("Score", "Fehler beim Lesen");
    else
        lastError = QCoreApplication::translate("Score", "Fehler beim Lesen") + QStringLiteral("\n") + lastError;
    return false;
}

bool Score::LoadFile(const QString& path, const QString& name)
{
    const int kind = FileKind(path, name);
    if (kind == KindUnknown || kind == KindEmpty) {
        lastError = QCoreApplication::translate(
            "Score", "Diese alte zovadav-Datei kann mit dieser Programmversion nicht gelesen werden");
        return false;
    }
    // Cleared so that OnOpenDocument does not append an error from an earlier load to its own.
    lastError.clear();
    if (!OnOpenDocument(path, name))
        return false;
    CountStaveLayoutUsage();
    pathName = path;
    // Types below 5 and type 7 become 5, which SaveScoreFile later writes in mode 2; type 6 and
    // those from 8 up stay as they are.
    if (fileType < 5 || fileType == 7)
        fileType = 5;
    return true;
}

int Score::ReadZippedScore(const QString& path)
{
    setAutoSlursPending(false);
    fileType = 0;
    fileVersionText.clear();
    fileVersionNewer = false;
    const int result = ReadScoreFile(path) ? 0 : -1;
    // The first score file version counts note ranges over notes and rests
    // only; in memory they count explicit barlines as well.
    if (result == 0 && fileType == 6)
        RecountDrawObjRanges();
    // A type 11 tree that is not from a newer version stays as read; others are brought to mode 6
    // after loading.
    if (result == 0 && (fileType != 11 || fileVersionNewer))
        UpdateScoreNode(6);
    // Runs after a failed read as well, and then receives -1.
    return CompleteLoading(result);
}
