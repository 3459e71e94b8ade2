/*
 * Holds one SVG picture as its raw bytes plus a format name, and carries both through the score
 * XML, script dictionaries, the clipboard and drawing. Parsing is put off: LoadRenderer builds a
 * QSvgRenderer from the bytes when a drawing or a natural size is wanted and keeps it in the
 * cache. The cache mirrors the bytes, so code that replaces them has to drop it, as both readers
 * and SetImage do.
 */
#include "drawobj/CSvgObj.h"

#include "drawobj/PictureEntries.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/links/PictureItemLinks.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/EmbeddedFile.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>

CSvgObj::CSvgObj(NoteObj* note)
{
    owner = note;
    file.format = QStringLiteral("svg");
}

CSvgObj::~CSvgObj() = default;

void CSvgObj::Serialize(StreamArchive&)
{
    // Not part of the legacy record (IsStorable keeps it out).
}

int CSvgObj::ReadZRDX(XmlNode element, ZipIndex* archive)
{
    cache.reset();
    // The result is an error code, not a success flag: 0 for a picture read, 1 for a failure.
    return file.read(*this, element, archive) ? 0 : 1;
}

bool CSvgObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    XmlNode element = drawObj.addChild("svg");
    file.write(*this, element, archive);
    CountScopeLoss();
    return true;
}

bool CSvgObj::ReadPyDict(PyObject* dict)
{
    cache.reset();
    return file.readDict(*this, dict, ZoreduvDrawObj::supportedSvgFormats(), QStringLiteral("svg"));
}

PyObject* CSvgObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    file.writeDict(*this, dict, "svg");
    return dict;
}

// The renderer is not shared: the copy starts with an empty cache and parses the bytes itself when
// first drawn.
DrawObj* CSvgObj::Clone() const
{
    auto* copy = new CSvgObj(owner);
    copy->CopyRect(*this);
    copy->file.format = file.format;
    copy->file.bytes = file.bytes;
    return copy;
}

QString CSvgObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Vektorgrafik");
}

QString CSvgObj::extraDescription() const
{
    return QLatin1Char('(') + file.format.toUpper() + QLatin1Char(')');
}

void CSvgObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    svgObjCreateItem(this, context, ItemRect(offset));
}

void CSvgObj::AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element)
{
    embeddedFileIndex = index;
    // The index counts from 0 and the names from 1, so index 0 gives the name with number 1.
    entry.name = embeddedObjName(index + 1, file.format);
    entry.owner = this;
    PictureEntries::setFileAttribute(element.child("svg"), entry.name);
}

bool CSvgObj::IsStorable(bool xml, int writeMode) const
{
    return xml && writeMode > 3;
}

void CSvgObj::ToMimeData(QMimeData* mime) const
{
    if (!mime || file.bytes.isEmpty())
        return;
    if (file.format == QLatin1String("svg"))
        mime->setData(QStringLiteral("image/svg+xml"), file.bytes);
    else if (file.format == QLatin1String("svgz"))
        mime->setData(QStringLiteral("image/svg+xml-compressed"), file.bytes);
}

// With an owner the rectangle is reset to the picture's natural size at the anchor point. Without
// one there is no anchor to place it at, so the rectangle stays as it was.
void CSvgObj::SetImage(const QString& fileFormat, const QByteArray& data)
{
    file.format = fileFormat.toLower();
    file.bytes = data;
    cache.reset();
    if (owner) {
        QSize size;
        LoadRenderer(&size);
        const QPoint anchor = AnchorPoint(false);
        SetSceneRect(QRect(anchor, anchor + QPoint(size.width(), size.height())));
    }
}

QSvgRenderer* CSvgObj::LoadRenderer(QSize* naturalSize)
{
    // A caller asking for the size gets a fresh parse even when a renderer is cached.
    if (naturalSize)
        cache.reset();
    if (cache)
        return cache.get();
    cache.reset(new QSvgRenderer());
    if (!file.bytes.isEmpty())
        cache->load(file.bytes);
    if (naturalSize) {
        if (cache->isValid()) {
            QSizeF box = cache->viewBoxF().size();
            // The longer side becomes 5000: a view box of 200 x 100 gives 5000 x 2500. One of
            // 100000 x 1 would round to a height of 0, which expandedTo lifts to 1.
            box.scale(5000.0, 5000.0, Qt::KeepAspectRatio);
            *naturalSize = box.toSize().expandedTo(QSize(1, 1));
        } else {
            *naturalSize = QSize(1000, 1000);
        }
    }
    return cache.get();
}

void CSvgObj::PaintPicture(QPainter* painter, const QRectF& target)
{
    QSvgRenderer* renderer = LoadRenderer(nullptr);
    if (painter && renderer && renderer->isValid())
        renderer->render(painter, target);
}
