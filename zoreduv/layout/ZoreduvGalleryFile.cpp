// Gallery files: the XML kind (a zip archive with "zrgx.xml" and the embedded
// files) and the legacy binary kind, read into the gallery and written from it,
// and the file-dialog lists of both.
#include "layout/ZoreduvGallery.h"

#include "base/LibraryContext.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/FontTable.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVersionNumber>

#include <cstring>

namespace {

const char kGalleryXmlEntry[] = "zrgx.xml";
const char kGalleryXmlRoot[] = "zrgx";
// Only decides whether addXmlFile gives a warning; a file with a higher version is still read.
const char kNewestGalleryVersion[] = "5.2";
// The first bytes of a legacy gallery file, without length or terminator.
const char kLegacyGalleryMagic[] = "zrd3-zrg";
const int kLegacyGalleryMagicSize = 8;

// Reads objects into lists of their own, in the given score's context; the
// score's embedded-file table is put back when the read does not succeed.
class GalleryImport
{
public:
    // Construct it only once the file has passed its format checks, because it takes the copies
    // for the rollback here, before the read can add embedded files to the score. It also makes
    // the score the current one for the reading code and resets the font table's export indices,
    // if a library context exists.
    explicit GalleryImport(Score* score)
        : m_score(score)
        , m_files(score->embeddedFiles)
        , m_nextNumber(score->nextEmbeddedNumber)
    {
        setCurrentXmlScore(score);
        if (const LibraryContext* impl = LibraryContext::instance())
            impl->fontTable().ResetExportIndices();
    }
    ~GalleryImport()
    {
        // After take() the objects live on in the gallery, and the embedded files read with them
        // must stay in the score's table.
        if (m_taken)
            return;
        // Without take() the objects read so far are deleted, and table and number counter go back
        // together, so that a failed read leaves no entries and no used-up numbers behind.
        objects.Clear(true);
        m_score->embeddedFiles = m_files;
        m_score->nextEmbeddedNumber = m_nextNumber;
    }
    // A copy would delete the same objects and restore the table a second time.
    GalleryImport(const GalleryImport&) = delete;
    GalleryImport& operator=(const GalleryImport&) = delete;

    // The objects now belong to the gallery.
    void take() { m_taken = true; }

    DrawObjList objects;
    QStringList names;

private:
    Score* m_score;
    const QVector<EmbeddedFile> m_files;
    const int m_nextNumber;
    bool m_taken = false;
};

} // namespace

void ZoreduvGallery::getFormats(QStringList& extensions, QStringList& descriptions)
{
    // Both lists must keep the order of SaveType. The first three entries share one suffix, so the
    // position of the chosen entry, not the file's suffix, gives the type: entry 1 is SaveXml40.
    extensions = QStringList({QStringLiteral("zrgx"), QStringLiteral("zrgx"), QStringLiteral("zrgx"), QStringLiteral("zrg")});
    descriptions = QStringList({QStringLiteral("Zovadav") + tr(" - Galerie (ZrgXML 5) (*.zrgx)"),
                                QStringLiteral("Zovadav") + tr(" - Galerie (ZrgXML 4) (*.zrgx)"),
                                QStringLiteral("Zovadav") + tr(" - Galerie (ZrgXML 3) (*.zrgx)"),
                                QStringLiteral("Zovadav") + tr(" - Galerie (binär) (*.zrg)")});
}

void ZoreduvGallery::getFormatsShort(QStringList& extensions, QStringList& descriptions)
{
    extensions = QStringList({QStringLiteral("zrgx"), QStringLiteral("zrg")});
    descriptions = QStringList({tr("Zovadav-Galerie (*.zrgx)"), tr("Ältere Zovadav-Galerie (*.zrg)")});
}

void ZoreduvGallery::appendAsStep(const DrawObjList& objects, const QStringList& names)
{
    // A file without objects is no error: addFile still returns true, but no undo step appears.
    if (objects.isEmpty())
        return;
    runStep(tr("Galerie-Datei anfügen"), [&]() {
        // Names belong to objects by index, so the names list must be filled up before anything is
        // appended. With 3 objects and 1 name, the first new name would otherwise land at index 1
        // instead of 3. Done inside the step, the filling up is undone with it.
        completeNames();
        for (int i = 0; i < objects.size(); ++i) {
            m_score->galleryObjects.append(objects.at(i));
            // value() gives an empty name when the file holds fewer names than objects.
            m_score->galleryNames.append(names.value(i));
        }
    });
}

bool ZoreduvGallery::addFile(const QString& path, QString& error, QString* warning)
{
    if (warning)
        warning->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("Fehler beim Zugriff auf Galerie-Datei '%1'.").arg(path);
        return false;
    }
    // The suffix alone picks the reader, in any letter case; each reader then checks the content
    // itself.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("zrgx"))
        return addXmlFile(file, error, warning);
    return addLegacyFile(file, error);
}

// Checks run from the archive to the root, the namespace, the version and the gallery node, and
// each failure returns before the score is touched. Only then does GalleryImport start, which
// rolls back by itself on a later return.
bool ZoreduvGallery::addXmlFile(QFile& file, QString& error, QString* warning)
{
    ZipIndex context;
    const XmlNode root = readZippedXmlFragment(context, &file, kGalleryXmlRoot, QString::fromLatin1(kGalleryXmlEntry));
    if (root.isEmpty()) {
        error = tr("Fehler beim Enpacken/Parsen der Galerie-Datei.");
        return false;
    }
    const QString prefix = Score::GalleryNamespacePrefix();
    const char* ns = root.getAttribute("xmlns");
    const QString value = ns ? QString::fromUtf8(ns) : QString();
    if (!value.startsWith(prefix, Qt::CaseInsensitive)) {
        error = tr("Ungültiges zrgx-Dateiformat.");
        return false;
    }
    // The version is what follows the prefix in the namespace, less one closing slash: a rest of
    // "5.2/" becomes "5.2".
    QString versionText = value.mid(prefix.size());
    if (versionText.endsWith(QLatin1Char('/')))
        versionText.chop(1);
    const QVersionNumber version = QVersionNumber::fromString(versionText);
    // Major 3, 4 and 5 map to modes 4, 5 and 6, and later majors are read as mode 6 too. An
    // unreadable version counts as 0 and, like 1 and 2, leaves mode 0, which is refused.
    const int major = version.isNull() ? 0 : version.majorVersion();
    int mode = 0;
    if (major >= 5)
        mode = 6;
    else if (major == 4)
        mode = 5;
    else if (major == 3)
        mode = 4;
    if (mode == 0) {
        error = tr("Ungültige zrgx-Version.");
        return false;
    }
    // normalized() drops trailing zeros, so "5.2.0" equals 5.2 and gives no warning, while "5.3"
    // does.
    const bool newer = major >= 5 && version.normalized() > QVersionNumber::fromString(QLatin1String(kNewestGalleryVersion));

    const XmlNode gallery = root.child("gallery");
    if (gallery.isEmpty()) {
        error = tr("Fehler: 'gallery'-Knoten nicht gefunden.");
        return false;
    }
    GalleryImport import(m_score);
    setXmlWriteMode(mode);
    const bool failed = import.objects.ReadZRDX(gallery, &context, nullptr, &import.names);
    // The mode is global state; it goes back to 6 before the result is tested, so that the failing
    // path leaves it right as well.
    setXmlWriteMode(6);
    if (failed) {
        error = tr("Fehler beim Lesen des 'gallery'-Knotens.");
        return false;
    }
    if (newer && warning) {
        *warning = tr("<p>Diese Galerie-Datei basiert auf einer neueren Version (ZrgXML %1), als diese "
                      "Programmversion verarbeiten kann (ZrgXML %2).</p><p>Sie wird möglicherweise nicht "
                      "korrekt importiert.</p>")
                       .arg(versionText, QLatin1String(kNewestGalleryVersion));
    }
    import.take();
    // take() has to come first: from here on the gallery holds the objects, and the import's
    // destructor must not delete them.
    appendAsStep(import.objects, import.names);
    return true;
}

bool ZoreduvGallery::saveAsFile(const QString& path, int type, QString& error, int* lost)
{
    if (type < SaveXml52 || type > SaveLegacy) {
        error = tr("Ungültiges Galerie-Format");
        return false;
    }
    // Saving can append names for unnamed objects. The count before it lets namesCompleted notice
    // this, and it is called even after a failed save, because the names stay.
    const int namesBefore = m_score->galleryNames.size();
    bool saved = false;
    if (type == SaveLegacy) {
        saved = saveLegacyFile(path, error, lost);
    } else {
        // Indexed by SaveType, so SaveXml52, SaveXml40 and SaveXml30 write in modes 6, 5 and 4,
        // the same modes addXmlFile reads them with.
        static const int kModes[3] = {6, 5, 4};
        saved = saveXmlFile(path, kModes[type], error, lost);
    }
    namesCompleted(namesBefore);
    return saved;
}

bool ZoreduvGallery::saveXmlFile(const QString& path, int mode, QString& error, int* lost)
{
    setXmlWriteMode(mode);
    setLostFeatureCount(0);
    XmlNode root = XmlNode::createTopNode(kGalleryXmlRoot);
    ZipIndex archive;
    m_score->WriteGalleryFile(root, &archive);
    // The counter was set to 0 before the gallery was written and is read right after it, so it
    // covers this save only. The caller receives it only if the file is written too.
    const int count = lostFeatureCount();
    setXmlWriteMode(6);
    // The archive is written beside the target and replaces it only when complete.
    if (!archive.WriteToFile(path, root, QString::fromLatin1(kGalleryXmlEntry))) {
        error = tr("Fehler beim Speichern der Galerie.");
        return false;
    }
    if (lost)
        *lost = count;
    return true;
}

void ZoreduvGallery::namesCompleted(int namesBefore)
{
    // Naming only ever lengthens the list, so an equal size means nothing was added and nobody
    // needs telling.
    if (m_score->galleryNames.size() == namesBefore)
        return;
    m_score->UpdateGalleryNode(nullptr);
    emit si_changed();
}

bool ZoreduvGallery::addLegacyFile(QFile& file, QString& error)
{
    char magic[kLegacyGalleryMagicSize];
    // The read also moves the file past the magic, to where the archive begins. A file shorter
    // than 8 bytes fails here.
    if (file.read(magic, kLegacyGalleryMagicSize) != kLegacyGalleryMagicSize
        || std::memcmp(magic, kLegacyGalleryMagic, kLegacyGalleryMagicSize) != 0) {
        error = tr("Fehler: Die Datei ist keine gültige Galerie-Datei.");
        return false;
    }
    GalleryImport import(m_score);
    bool damaged = false;
    {
        StreamArchive ar(&file, StreamArchive::MODE_LOAD);
        setXmlWriteMode(2);
        import.objects.Serialize(ar, nullptr);
        // The names follow the objects in the stream; after a damaged object list their position
        // is unknown, so they are not read.
        if (!ar.isDamaged())
            archiveStringList(import.names, ar);
        setXmlWriteMode(6);
        damaged = ar.isDamaged();
    }
    // A file cut short or announcing more than it holds adds nothing.
    if (damaged) {
        error = tr("Fehler: Die Datei ist keine gültige Galerie-Datei.");
        return false;
    }
    import.take();
    appendAsStep(import.objects, import.names);
    return true;
}

bool ZoreduvGallery::saveLegacyFile(const QString& path, QString& error, int* lost)
{
    setCurrentXmlScore(m_score);
    if (const LibraryContext* impl = LibraryContext::instance())
        impl->fontTable().ResetExportIndices();
    // Must precede the loop below, which takes names.at(i) for each storable object and so needs a
    // name for every index.
    completeNames();
    const DrawObjList& objects = m_score->galleryObjects;
    const QStringList& names = m_score->galleryNames;
    QByteArray bytes(kLegacyGalleryMagic, kLegacyGalleryMagicSize);
    setXmlWriteMode(2);
    setLostFeatureCount(0);
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::Append);
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        DrawObjList stored = objects;
        stored.Serialize(ar, nullptr);
        QStringList storedNames;
        for (int i = 0; i < objects.size(); ++i) {
            // Objects that cannot be stored lose their names here too, so that names and objects
            // still pair up when the file is read.
            if (objects.at(i)->IsStorable(false, -1))
                storedNames.append(names.at(i));
        }
        archiveStringList(storedNames, ar);
        // Each object left out counts as one lost feature: 5 objects with 4 stored names add 1.
        addLostFeature(objects.size() - storedNames.size());
    }
    const int count = lostFeatureCount();
    setXmlWriteMode(6);
    // Written beside the target and put in its place only when complete.
    QSaveFile file(path);
    // The tests stop at the first failure, so a short write never reaches commit(), and the file
    // already at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = tr("Fehler beim Zugriff auf Datei '%1'.").arg(path);
        return false;
    }
    if (lost)
        *lost = count;
    return true;
}
