#pragma once

#include "items/DrawObjItem.h"

class CTextObj;

// The item of a rich-text field: paints the field's laid-out document. It
// loads no resource of its own.
class ZOREDUV_EXPORT RichTextItem : public DrawObjItem
{
public:
    // placed is the field's rectangle, content the document's content rectangle inside it;
    // topLevel is false for a member of a group.
    RichTextItem(CTextObj* text, const ItemBuildContext& context, const QRect& placed, const QRect& content,
                 bool topLevel);
    ~RichTextItem() override;

    CTextObj* text() const { return m_text; }
    QColor textColor() const { return m_textColor; }
    QRectF contentRect() const { return m_contentRect; }
    void setChildColor(const QColor& color, bool visible) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    CTextObj* m_text;   // not owned
    QRectF m_contentRect;
    QColor m_textColor;
};
