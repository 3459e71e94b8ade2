/*
 * Thin helpers over QTextDocument: HTML in and out, access to the layout, the extent of the drawn
 * lines and a font change over the whole text. The functions that take a pointer accept null and
 * then do nothing or answer an empty result.
 */
#include "ZuroridiText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace Zuroridi {

QString textDocToHtml(const QTextDocument& document, const QByteArray& encoding)
{
    return document.toHtml(encoding);
}

void textDocSetHtml(QTextDocument* document, const QString& html)
{
    if (document)
        document->setHtml(html);
}

QAbstractTextDocumentLayout* createTextDocumentLayoutX(QTextDocument* document)
{
    if (!document)
        return nullptr;
    // Qt's own document layout, made by the document on first request and
    // owned by it.
    return document->documentLayout();
}

QRectF niceBoundingRect(QTextDocument* document)
{
    QRectF united;
    if (!document)
        return united;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines)
            continue;
        // Asked for before the lines are counted, because Qt lays text out lazily and this call
        // brings the layout up to this block.
        const QRectF blockRect = layout->blockBoundingRect(block);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // A block's length includes its separator, so 1 means an empty paragraph.
            if (line.textLength() == 0 && block.length() <= 1)
                continue;
            // Line positions are relative to the block: top 20 and y 15 give 35. The natural width
            // leaves out unused space.
            const QRectF lineRect(blockRect.left() + line.x(), blockRect.top() + line.y(), line.naturalTextWidth(),
                line.height());
            united = united.isNull() ? lineRect : united.united(lineRect);
        }
    }
    return united;
}

void setFontFamily(QTextDocument* document, const QString& family)
{
    if (!document)
        return;
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontFamily(family);
    // Merging changes the family alone; size, weight and colour of each run stay.
    cursor.mergeCharFormat(format);
}

} // namespace Zuroridi
