#include "items/PixmapItem.h"

#include "drawobj/CPixmapObj.h"
#include "view/ItemSupport.h"

#include <QPainter>

PixmapItem::PixmapItem(CPixmapObj* picture, const ItemBuildContext& context, const QRect& target)
    : DrawObjItem(picture, context)
    , m_picture(picture)
    , m_size(target.size())
{
    setPos(target.topLeft());
    addRect(QRectF(QPointF(0, 0), m_size));
    m_rect.adjust(-100, -100, 100, 100);
    setNoFrameOutline(true);
    // A selected picture always shows its highlight.
    setSelectionFollowsDisplayMode(false);
}

PixmapItem::~PixmapItem() = default;

void PixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DrawObjItem::paint(painter, option, widget);
    if (!m_picture)
        return;
    const QPixmap& pixmap = m_picture->LoadPixmap(nullptr);
    if (pixmap.isNull())
        return;
    SmoothPixmapGuard smooth(painter, true);
    painter->drawPixmap(QRect(QPoint(0, 0), m_size.toSize()), pixmap);
}
