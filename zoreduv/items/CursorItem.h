#pragma once

#include "zoreduv_global.h"

#include <QGraphicsRectItem>

// The small rectangle that marks the input cursor on a page. Its owner keeps
// a pointer to it in the owner slot, which the item clears when it dies (the
// scene may delete it with its page). It paints only while its view does not
// show its tiles (they would hide it), and never while suppressed.
class ZOREDUV_EXPORT CursorItem : public QGraphicsRectItem
{
public:
    CursorItem(const QRectF& rect, CursorItem** ownerSlot, QGraphicsItem* parent);
    ~CursorItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool isSuppressed() const { return m_suppressed; }
    void setSuppressed(bool on) { m_suppressed = on; }

private:
    CursorItem** m_ownerSlot;   // the owner's pointer to this item; may be null
    bool m_suppressed = false;
};
