#pragma once

#include "items/PictureItem.h"

class CSvgObj;

// The item of an SVG picture: the drawing rendered into the object's rectangle.
class ZOREDUV_EXPORT SvgItem : public PictureItem
{
public:
    SvgItem(CSvgObj* picture, const ItemBuildContext& context, const QRect& target);
    ~SvgItem() override;

    CSvgObj* picture() const { return m_picture; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    CSvgObj* m_picture;   // not owned
};
