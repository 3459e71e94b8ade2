/*
 * Paints a text field's laid-out document as a scene item. The constructor places the item at the
 * field's corner plus the content rectangle's corner, so local (0, 0) is where the content begins.
 * paint() then converts back to document coordinates before it hands over to the document drawing.
 */
#include "items/RichTextItem.h"

#include "base/LibraryContext.h"
#include "drawobj/CTextObj.h"
#include "items/ItemBuildFlags.h"
#include "view/ItemBuildContext.h"

#include "Zuroridi.h"

#include <QPainter>
#include <QTextDocument>

RichTextItem::RichTextItem(CTextObj* text, const ItemBuildContext& context, const QRect& placed, const QRect& content,
                           bool topLevel)
    : DrawObjItem(text, context)
    , m_text(text)
    , m_contentRect(content)
{
    m_fgColor = QColor();
    LibraryContext* impl = LibraryContext::instance();
    m_bgColor = context.colorMode && impl ? impl->colors()[3] : m_fgColor;
    // Text of another voice takes the background colour; otherwise m_textColor stays an invalid
    // QColor until setChildColor() sets one.
    if (context.colorMode && !ItemBuildFlags::isCurrentVoice(context))
        m_textColor = m_bgColor;
    setPos(m_contentRect.topLeft() + QPointF(placed.topLeft()));
    m_rect = QRectF(QPointF(0, 0), m_contentRect.size()).adjusted(-20, -20, 20, 20);
    if (topLevel && text) {
        const QRect margins = text->PlacementMargins();
        // The margins are symmetric: the horizontal one is the left, the vertical one the top.
        m_rect.adjust(-margins.left(), -margins.top(), margins.left(), margins.top());
    }
    setNoFrameOutline(true);
}

RichTextItem::~RichTextItem() = default;

void RichTextItem::setChildColor(const QColor& color, bool /*visible*/)
{
    m_textColor = color;
    update();
}

void RichTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DrawObjItem::paint(painter, option, widget);
    const QTextDocument* document = m_text ? m_text->Document() : nullptr;
    if (!document)
        return;
    const QGraphicsItem* top = topLevelItem();
    // Limits a group member to the area of its top-level item.
    QRectF area = top ? mapRectFromItem(top, top->boundingRect()) : m_rect;
    area = area.intersected(m_rect);
    painter->save();
    painter->translate(-m_contentRect.topLeft());
    // The area moves against the painter: with content at (30, 10) the painter shifts by (-30,
    // -10) and the area by (30, 10).
    area.translate(m_contentRect.topLeft());
    Zuroridi::drawContents(painter, *document, area, m_textColor);
    painter->restore();
}
