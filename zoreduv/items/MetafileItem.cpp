/*
 * Places a vector picture's item at the top left of its target rectangle and, on each paint,
 * stretches the stored picture to that rectangle's size.
 */
#include "items/MetafileItem.h"

#include "drawobj/CMetafileObj.h"

#include "Zuroridi.h"

#include <QPainter>
#include <QPicture>

MetafileItem::MetafileItem(CMetafileObj* picture, const ItemBuildContext& context, const QRect& target)
    : DrawObjItem(picture, context)
    , m_picture(picture)
    , m_size(target.size())
{
    setPos(target.topLeft());
    // The item's rectangle reaches 100 units past the picture on each side: a 400 x 200 target
    // gives a rectangle from (-100, -100) of 600 x 400.
    m_rect = QRectF(QPointF(0, 0), m_size).adjusted(-100, -100, 100, 100);
    setNoFrameOutline(true);
    // A selected picture always shows its highlight.
    setSelectionFollowsDisplayMode(false);
}

MetafileItem::~MetafileItem() = default;

void MetafileItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DrawObjItem::paint(painter, option, widget);
    const QPicture* picture = m_picture ? m_picture->Picture() : nullptr;
    if (!picture || picture->isNull())
        return;
    const QRect bounds = picture->boundingRect();
    // A picture without extent has no scale: it draws nothing.
    if (bounds.width() <= 0 || bounds.height() <= 0 || m_size.isEmpty())
        return;
    painter->save();
    // Each axis has its own factor, so the picture's proportions follow the target: 200 x 100
    // bounds on a 600 x 200 target scale by 3 and 2.
    painter->scale(m_size.width() / bounds.width(), m_size.height() / bounds.height());
    Zuroridi::playPictureNoScaling(painter, *picture, QRectF(QPointF(0, 0), QSizeF(bounds.size())));
    painter->restore();
}
