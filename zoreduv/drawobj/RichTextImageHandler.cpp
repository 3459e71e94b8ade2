/*
 * Sizes and draws the inline images of a text document. The layout asks intrinsicSize while
 * arranging text and drawObject while painting; both fetch the image through imageOf, and nothing
 * is cached between the calls.
 */
#include "drawobj/RichTextImageHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace richtextimages {

QImage imageOf(QTextDocument* doc, const QTextImageFormat& format)
{
    if (!doc)
        return QImage();
    const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image;
    // The resource may be an image, a pixmap or encoded bytes; anything else, or bytes that do not
    // decode, leaves the image null.
    if (data.userType() == QMetaType::QImage)
        image = qvariant_cast<QImage>(data);
    else if (data.userType() == QMetaType::QPixmap)
        image = qvariant_cast<QPixmap>(data).toImage();
    else if (data.userType() == QMetaType::QByteArray)
        image.loadFromData(data.toByteArray());
    return image;
}

} // namespace richtextimages

RichTextImageHandler::RichTextImageHandler(QObject* parent)
    : QObject(parent)
{
}

QSizeF RichTextImageHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    const QTextImageFormat imageFormat = format.toImageFormat();
    const QImage image = richtextimages::imageOf(doc, imageFormat);
    QSizeF size = image.isNull() ? QSizeF(0, 0) : QSizeF(image.size());
    const bool hasWidth = imageFormat.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = imageFormat.hasProperty(QTextFormat::ImageHeight);
    // With both sides given, the image's own proportions are ignored.
    if (hasWidth && hasHeight)
        return QSizeF(imageFormat.width(), imageFormat.height());
    if (hasWidth) {
        // The missing side keeps the proportions: a 200 by 100 image with width 50 gets height 100
        // * 50 / 200 = 25. The test avoids dividing by zero when there is no image.
        const qreal h = size.width() > 0 ? size.height() * imageFormat.width() / size.width() : 0;
        return QSizeF(imageFormat.width(), h);
    }
    if (hasHeight) {
        const qreal w = size.height() > 0 ? size.width() * imageFormat.height() / size.height() : 0;
        return QSizeF(w, imageFormat.height());
    }
    return size;
}

void RichTextImageHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                      const QTextFormat& format)
{
    const QImage image = richtextimages::imageOf(doc, format.toImageFormat());
    if (painter && !image.isNull())
        painter->drawImage(rect, image);
}

void RichTextImageHandler::installOn(QTextDocument* doc)
{
    if (!doc)
        return;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // Registering replaces the handler for image objects. The layout is the parent and deletes the
    // handler with itself, so a document given a new layout needs installOn again.
    layout->registerHandler(QTextFormat::ImageObject, new RichTextImageHandler(layout));
}
