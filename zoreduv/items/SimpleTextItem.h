#pragma once

#include "items/DrawObjItem.h"

class CSimpleTextObj;

// The item of a simple text: one glyph string per line in the text's font,
// colour and alignment, and the text's frame when it has one.
class ZOREDUV_EXPORT SimpleTextItem : public DrawObjItem
{
public:
    // topLevel is false for a member of a group.
    SimpleTextItem(CSimpleTextObj* text, const ItemBuildContext& context, bool topLevel);
    ~SimpleTextItem() override;

    CSimpleTextObj* text() const { return m_text; }
    // The frame child (rectangle, ellipse or rounded rectangle); null without a frame.
    QGraphicsItem* frameItem() const { return m_frame; }

private:
    CSimpleTextObj* m_text;   // not owned
    QGraphicsItem* m_frame = nullptr;
};
