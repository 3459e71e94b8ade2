/*
 * Paints a raster picture object, asking the object for its pixmap at each paint.
 */
#include "items/PixmapItem.h"

#include "drawobj/CPixmapObj.h"
#include "view/ItemSupport.h"

#include <QPainter>

PixmapItem::PixmapItem(CPixmapObj* picture, const ItemBuildContext& context, const QRect& target)
    : PictureItem(picture, context, target)
    , m_picture(picture)
{
}

PixmapItem::~PixmapItem() = default;

void PixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The base paints first, so the pixmap lies over its feedback.
    PictureItem::paint(painter, option, widget);
    if (!m_picture)
        return;
    const QPixmap& pixmap = m_picture->LoadPixmap(nullptr);
    if (pixmap.isNull())
        return;
    SmoothPixmapGuard smooth(painter, true);
    // Stretched to the target size, whatever the pixmap's own proportions.
    painter->drawPixmap(QRect(QPoint(0, 0), m_size.toSize()), pixmap);
}
