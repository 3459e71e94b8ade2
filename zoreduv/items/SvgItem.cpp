#include "items/SvgItem.h"

#include "drawobj/CSvgObj.h"

#include <QPainter>
#include <QSvgRenderer>

SvgItem::SvgItem(CSvgObj* picture, const ItemBuildContext& context, const QRect& target)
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

SvgItem::~SvgItem() = default;

void SvgItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DrawObjItem::paint(painter, option, widget);
    QSvgRenderer* renderer = m_picture ? m_picture->LoadRenderer(nullptr) : nullptr;
    if (renderer && renderer->isValid())
        renderer->render(painter, QRectF(QPointF(0, 0), m_size));
}
