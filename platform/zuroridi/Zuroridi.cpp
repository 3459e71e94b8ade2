#include "Zuroridi.h"
#include "ZuroridiMetafile.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>

#include <QPainter>
#include <QPicture>

namespace Zuroridi {

QPicture* createPictureFromEmf(const QByteArray& bytes, bool /*convert*/, QSize* size)
{
    // The picture is recorded with the painter's own operations, so it plays
    // on any painter whether or not a converted picture was asked for.
    return convertMetafile(bytes, size);
}

void playPictureNoScaling(QPainter* painter, const QPicture& picture, const QRectF& target)
{
    if (!painter || picture.isNull())
        return;
    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    const QRect bounds = picture.boundingRect();
    painter->drawPicture(target.topLeft() - QPointF(bounds.topLeft()), picture);
    painter->restore();
}

void drawContents(QPainter* painter, const QTextDocument& document, const QRectF& area, const QColor& textColor)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (!painter || !layout)
        return;
    QAbstractTextDocumentLayout::PaintContext context;
    if (area.isValid()) {
        context.clip = area;
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
    }
    if (textColor.isValid()) {
        context.palette.setColor(QPalette::Text, textColor);
        // Characters with a colour of their own take the given one too.
        QTextDocument* copy = document.clone();
        QTextCursor cursor(copy);
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(textColor);
        cursor.mergeCharFormat(format);
        copy->setTextWidth(document.textWidth());
        copy->documentLayout()->draw(painter, context);
        delete copy;
    } else {
        layout->draw(painter, context);
    }
    if (area.isValid())
        painter->restore();
}

} // namespace Zuroridi
