/*
 * Paints a rectangle only when it has a view and that view shows no tiles.
 */
#include "items/CursorItem.h"

#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

CursorItem::CursorItem(const QRectF& rect, CursorItem** ownerSlot, QGraphicsItem* parent)
    : QGraphicsRectItem(rect, parent), m_ownerSlot(ownerSlot)
{
}

CursorItem::~CursorItem()
{
    // The slot may already point to a newer cursor item, which must stay, so it is cleared only
    // while it still names this one.
    if (m_ownerSlot && *m_ownerSlot == this)
        *m_ownerSlot = nullptr;
}

void CursorItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (m_suppressed)
        return;
    const ZoreduvViewImpl* view = viewImplOfItem(this);
    if (view && !view->isTilesShown())
        QGraphicsRectItem::paint(painter, option, widget);
}
