/*
 * Holds a raster picture as its file bytes and decodes them on demand. Reading XML or a script
 * dictionary and setting an image drop the cached pixmap, and LoadPixmap rebuilds it from
 * file.bytes and file.format when a paint or a size request needs it. The file member does the XML
 * and script work, while this class adds placement, naming and the natural size. Code that changes
 * file directly must also get the cache renewed, because a plain LoadPixmap(nullptr) returns
 * whatever is cached.
 */
#include "drawobj/CPixmapObj.h"

#include "basics/Rounding.h"
#include "drawobj/PictureEntries.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/links/PictureItemLinks.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/EmbeddedFile.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

namespace {

// Scales size, keeping its proportions, so that its larger side is exactly side.
QSize pixmapFitLarger(const QSize& size, int side)
{
    // Works in both directions: 400 x 200 fitted to 1000 grows to 1000 x 500, and 40000 x 10000
    // fitted to 20000 shrinks to 20000 x 5000.
    QSize s = size;
    s.scale(side, side, Qt::KeepAspectRatio);
    return s;
}

} // namespace

CPixmapObj::CPixmapObj(NoteObj* note)
{
    owner = note;
    file.format = QStringLiteral("png");
}

CPixmapObj::~CPixmapObj() = default;

void CPixmapObj::Serialize(StreamArchive&)
{
    // Not part of the legacy record (IsStorable keeps it out).
}

int CPixmapObj::ReadZRDX(XmlNode element, ZipIndex* archive)
{
    // The bytes are about to be replaced, so a pixmap decoded from the old ones must not survive.
    // The result is 0 for success and 1 for failure.
    cache.reset();
    return file.read(*this, element, archive) ? 0 : 1;
}

bool CPixmapObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    XmlNode element = drawObj.addChild("pixmap");
    file.write(*this, element, archive);
    CountScopeLoss();
    return true;
}

bool CPixmapObj::ReadPyDict(PyObject* dict)
{
    cache.reset();
    return file.readDict(*this, dict, ZoreduvDrawObj::supportedPixmapFormats(), QStringLiteral("png"));
}

PyObject* CPixmapObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    file.writeDict(*this, dict, "pixmap");
    return dict;
}

DrawObj* CPixmapObj::Clone() const
{
    // The cache is not copied; the clone decodes its own bytes when it is first drawn.
    auto* copy = new CPixmapObj(owner);
    copy->CopyRect(*this);
    copy->file.format = file.format;
    copy->file.bytes = file.bytes;
    return copy;
}

QString CPixmapObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Rastergrafik");
}

QString CPixmapObj::extraDescription() const
{
    return QLatin1Char('(') + file.format.toUpper() + QLatin1Char(')');
}

void CPixmapObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    pixmapObjCreateItem(this, context, ItemRect(offset));
}

void CPixmapObj::AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element)
{
    embeddedFileIndex = index;
    // The index counts from 0 but the name from 1. The same name goes into the table entry and the
    // "pixmap" element that WriteZRDX added, since the two must agree for the picture to be found
    // again.
    entry.name = embeddedObjName(index + 1, file.format);
    entry.owner = this;
    PictureEntries::setFileAttribute(element.child("pixmap"), entry.name);
}

bool CPixmapObj::IsStorable(bool xml, int writeMode) const
{
    return xml && writeMode > 3;
}

void CPixmapObj::ToMimeData(QMimeData* mime) const
{
    if (!mime || file.bytes.isEmpty())
        return;
    const QImage image = QImage::fromData(file.bytes, file.format.toLatin1().constData());
    if (!image.isNull())
        mime->setImageData(image);
}

void CPixmapObj::SetImage(const QString& fileFormat, const QByteArray& data)
{
    file.format = fileFormat.toLower();
    file.bytes = data;
    cache.reset();
    if (owner) {
        QSize size;
        // Asking for the size also decodes the new bytes, so the cache is already filled for the
        // next paint.
        LoadPixmap(&size);
        const QPoint anchor = AnchorPoint(false);
        SetSceneRect(QRect(anchor, anchor + QPoint(size.width(), size.height())));
    }
}

const QPixmap& CPixmapObj::LoadPixmap(QSize* naturalSize)
{
    // The natural size needs the image's resolution, which is taken from the QImage and not from
    // the cached pixmap, so a size request decodes again.
    if (naturalSize)
        cache.reset();
    if (cache)
        return *cache;
    QImage image;
    if (!file.bytes.isEmpty()) {
        // The declared size first: an image too large to decode counts as undecodable.
        QBuffer buffer(&file.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, file.format.toLatin1());
        const QSize declared = reader.size();
        if (declared.isValid() && declared.width() <= MaxDecodedSide && declared.height() <= MaxDecodedSide)
            reader.read(&image);
    }
    // A failed decode is cached as a null pixmap, so that repainting does not try the same bytes
    // again.
    cache.reset(new QPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image)));
    if (naturalSize) {
        if (image.isNull()) {
            *naturalSize = QSize(1000, 1000);
        } else {
            int w = image.width() * 10;
            int h = image.height() * 10;
            if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
                // Pixels divided by dots per metre give metres, and 100000 units make a metre: 600
                // pixels at 11811 dots per metre become 5080 units.
                w = qMax(1, roundHalfUp(double(image.width()) / image.dotsPerMeterX() * 100000.0));
                h = qMax(1, roundHalfUp(double(image.height()) / image.dotsPerMeterY() * 100000.0));
            }
            QSize size(w, h);
            // An image of 50 x 20 pixels without a resolution starts as 500 x 200 and is fitted to
            // 1000 x 400. Fitting a very long strip can truncate its short side to 0, which
            // expandedTo lifts to 1.
            if (qMax(w, h) < 1000)
                size = pixmapFitLarger(size, 1000);
            else if (qMax(w, h) > 20000)
                size = pixmapFitLarger(size, 20000);
            *naturalSize = size.expandedTo(QSize(1, 1));
        }
    }
    return *cache;
}

void CPixmapObj::PaintPicture(QPainter* painter, const QRectF& target)
{
    const QPixmap& pixmap = LoadPixmap(nullptr);
    if (!painter || pixmap.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter->restore();
}
