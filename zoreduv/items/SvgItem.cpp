/*
 * Paints the base picture item first and then the SVG drawing over it, scaled into the rectangle
 * from the origin to m_size; without a valid renderer only the base painting remains.
 */
#include "items/SvgItem.h"

#include "drawobj/CSvgObj.h"

#include <QPainter>
#include <QSvgRenderer>

SvgItem::SvgItem(CSvgObj* picture, const ItemBuildContext& context, const QRect& target)
    : PictureItem(picture, context, target)
    , m_picture(picture)
{
}

SvgItem::~SvgItem() = default;

void SvgItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    PictureItem::paint(painter, option, widget);
    QSvgRenderer* renderer = m_picture ? m_picture->LoadRenderer(nullptr) : nullptr;
    if (renderer && renderer->isValid())
        renderer->render(painter, QRectF(QPointF(0, 0), m_size));
}
