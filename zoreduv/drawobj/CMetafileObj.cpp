/*
 * Embeds a metafile picture in a score, with the raw bytes as the master copy and a decoded
 * QPicture as a cache. Picture() decodes on demand, so code that replaces the bytes must also
 * reset the cache. In XML the bytes travel either as an entry of a zip archive or through the
 * score's table of embedded files, and the element carries just the file name. The binary archive
 * and the script dictionary hold the bytes themselves.
 */
#include "drawobj/CMetafileObj.h"

#include "Zuroridi.h"
#include "base/PyDict.h"
#include "base/ScriptRunContext.h"
#include "drawobj/CFilePicture.h"
#include "drawobj/PictureEntries.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/PictureItemLinks.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPicture>

namespace {

const QString kMetafileExtension = QStringLiteral("wmf");

} // namespace

CMetafileObj::CMetafileObj() = default;

CMetafileObj::CMetafileObj(NoteObj* note, const QByteArray& data) : bytes(data)
{
    owner = note;
    QSize size(1000, 1000);
    picture.reset(makePicture(bytes, &size));
    // Placing the rectangle needs the owner's anchor, so without an owner the decoded size is not
    // applied.
    if (owner) {
        const QPoint anchor = AnchorPoint(false);
        SetSceneRect(QRect(anchor, anchor + QPoint(size.width(), size.height())));
    }
}

CMetafileObj::~CMetafileObj() = default;

// Returns a new picture that the caller must own, and does not return null: empty or unconvertible
// data gives a picture without content, with bounds of 100 by 100 and a reported size of 1000 by
// 1000.
QPicture* CMetafileObj::makePicture(const QByteArray& data, QSize* size)
{
    QPicture* converted = data.isEmpty() ? nullptr : Zuroridi::createPictureFromEmf(data, true, size);
    if (converted)
        return converted;
    auto* empty = new QPicture(-1);
    empty->setBoundingRect(QRect(0, 0, 100, 100));
    if (size)
        *size = QSize(1000, 1000);
    return empty;
}

QPicture* CMetafileObj::Picture()
{
    if (!picture)
        picture.reset(makePicture(bytes, nullptr));
    return picture.get();
}

void CMetafileObj::PaintPicture(QPainter* painter, const QRectF& target)
{
    QPicture* pic = Picture();
    if (!painter || !pic || pic->isNull())
        return;
    const QRect bounds = pic->boundingRect();
    if (bounds.isEmpty())
        return;
    painter->save();
    // Moving to the target's corner before scaling keeps that corner fixed. A 200 by 100 target
    // for 100 by 100 bounds gives factors 2 and 1, so the picture is stretched to fill it.
    painter->translate(target.topLeft());
    painter->scale(target.width() / bounds.width(), target.height() / bounds.height());
    Zuroridi::playPictureNoScaling(painter, *pic, QRectF(QPointF(0, 0), QSizeF(bounds.size())));
    painter->restore();
}

// Gives the object a table entry without data, so that its index stays usable. The result tells
// whether a size had to be made up: a width of 0 becomes 320, ten units in the file at 32 each,
// while an existing width is kept.
bool CMetafileObj::AddPlaceholderEntry(Score* score)
{
    embeddedFileIndex = PictureEntries::appendEntry(score, kMetafileExtension, this);
    bytes.clear();
    picture.reset();
    if (width != 0)
        return false;
    width = 320;
    ratio = RatioOne;
    return true;
}

int CMetafileObj::ReadZRDX(XmlNode element, ZipIndex* archive)
{
    Score* score = currentXmlScore();
    if (!score)
        return 0;
    ReadGeometry(element);
    const QString file = QString::fromLatin1(element.getAttribute("file"));
    bool sizeSet = false;
    if (archive && archive->zip) {
        QByteArray data;
        const PictureEntries::ZipRead read = PictureEntries::readZipEntry(archive, file, data);
        // Leaves before an entry is appended, so a refused file adds nothing to the score's table.
        if (read == PictureEntries::ZipEntryRefused)
            return 1;
        if (read == PictureEntries::ZipEntryRead) {
            embeddedFileIndex = PictureEntries::appendEntry(score, kMetafileExtension, this);
            score->embeddedFiles[embeddedFileIndex].data = data;
            bytes = data;
            ++score->nextEmbeddedNumber;
        } else {
            sizeSet = AddPlaceholderEntry(score);
        }
    } else {
        const int index = PictureEntries::takeTableEntry(score, file);
        if (index >= 0) {
            embeddedFileIndex = index;
            score->embeddedFiles[index].owner = this;
            bytes = score->embeddedFiles.at(index).data;
        } else {
            sizeSet = AddPlaceholderEntry(score);
        }
    }
    // Writes the made-up size back into the element so that the XML agrees with the object.
    if (sizeSet) {
        const QSize size = PictureSize();
        XmlAttr::setAttribute(element, "width", formatScaled(size.width(), 32).c_str());
        XmlAttr::setAttribute(element, "height", formatScaled(size.height(), 32).c_str());
    }
    const QString name = score->embeddedFiles.at(embeddedFileIndex).name;
    // Appending may have assigned a different name from the one read, and the element must follow
    // the table.
    if (name != file)
        PictureEntries::setFileAttribute(element, name);
    // Drops a picture decoded from earlier bytes, so the next Picture() call uses the new ones.
    picture.reset();
    return 0;
}

bool CMetafileObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    XmlNode element = drawObj.addChild("metafile");
    QString name;
    if (archive) {
        name = archive->AddEntry(kMetafileExtension, bytes.constData(), bytes.size(), false);
    } else {
        // The owner's score comes first, then the one being handled as XML. With neither, the name
        // stays empty and the element is written without a file attribute.
        Score* score = OwnerScore();
        if (!score)
            score = currentXmlScore();
        if (score) {
            QVector<EmbeddedFile>& table = score->embeddedFiles;
            if (embeddedFileIndex < 0 || embeddedFileIndex >= table.size())
                embeddedFileIndex = PictureEntries::appendEntry(score, kMetafileExtension, this);
            // This reference is taken after the possible append, since growing the vector can move
            // its entries.
            EmbeddedFile& entry = table[embeddedFileIndex];
            entry.data = bytes;
            entry.owner = this;
            name = entry.name;
        }
    }
    if (!name.isEmpty())
        PictureEntries::setFileAttribute(element, name);
    WriteGeometry(element);
    CountScopeLoss();
    return true;
}

bool CMetafileObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    bytes.clear();
    picture.reset();
    ReadGeometryDict(dict);
    QString file;
    // A file key takes precedence over data. If the file cannot be read the result is false, even
    // when data is present, and the bytes stay empty.
    if (scriptDictText(dict, "file", file)) {
        QByteArray data;
        if (!readScriptPictureFile(file, data))
            return false;
        bytes = data;
        return true;
    }
    QByteArray data;
    if (scriptDictBytes(dict, "data", data)) {
        bytes = data;
        return true;
    }
    return false;
}

PyObject* CMetafileObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("metafile"));
    WriteBasicDict(dict);
    WriteGeometryDict(dict);
    pyDictSetVariant(dict, "data", bytes);
    return dict;
}

DrawObj* CMetafileObj::Clone() const
{
    auto* copy = new CMetafileObj();
    // The decoded picture is not copied; the clone decodes its own bytes on first use.
    copy->CopyRect(*this);
    copy->bytes = bytes;
    return copy;
}

QString CMetafileObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Vektorgrafik");
}

QString CMetafileObj::extraDescription() const
{
    return QStringLiteral("(WMF)");
}

void CMetafileObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    // Fills the cache before the item is built.
    Picture();
    metafileObjCreateItem(this, context, ItemRect(offset));
}

void CMetafileObj::AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element)
{
    embeddedFileIndex = index;
    // The index counts from 0 and the number in the name from 1, so entry 0 is named with 1. The
    // table entry and the element get the same name.
    entry.name = embeddedObjName(index + 1, kMetafileExtension);
    entry.owner = this;
    PictureEntries::setFileAttribute(element.child("metafile"), entry.name);
}

void CMetafileObj::Serialize(StreamArchive& ar)
{
    CRectObj::Serialize(ar);
    if (ar.isStoring()) {
        CountScopeLoss();
        quint32 count = quint32(bytes.size());
        // The length goes before the raw bytes because loading needs it to know how much to read.
        archiveWriteCompactUInt(count, ar);
        ar.writeRaw(bytes.constData(), bytes.size());
        return;
    }
    quint32 count = 0;
    archiveReadCompactUInt(count, ar);
    bytes.clear();
    picture.reset();
    // The count comes from the stream, so it is checked before memory is reserved for it. An
    // implausible one leaves the object without bytes.
    if (count == 0 || !ar.plausibleCount(qint64(count)))
        return;
    bytes.resize(int(count));
    const int got = ar.readRaw(bytes.data(), int(count));
    // A short read discards the whole block, so a partly filled buffer is not passed on for
    // decoding.
    if (got != int(count))
        bytes.clear();
}
