/*
 * Places a picture object's item at the target's top left, leaving its content in local
 * coordinates.
 */
#include "items/PictureItem.h"

PictureItem::PictureItem(DrawObj* picture, const ItemBuildContext& context, const QRect& target)
    : DrawObjItem(picture, context)
    , m_size(target.size())
{
    setPos(target.topLeft());
    addRect(QRectF(QPointF(0, 0), m_size));
    // Widens only the item's rectangle; m_size stays the bare picture size.
    m_rect.adjust(-100, -100, 100, 100);
    setNoFrameOutline(true);
    // A selected picture always shows its highlight.
    setSelectionFollowsDisplayMode(false);
}

PictureItem::~PictureItem() = default;
