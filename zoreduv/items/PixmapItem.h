#pragma once

#include "items/PictureItem.h"

class CPixmapObj;

// The item of a raster picture: the decoded pixmap drawn smoothly into the object's rectangle.
class ZOREDUV_EXPORT PixmapItem : public PictureItem
{
public:
    PixmapItem(CPixmapObj* picture, const ItemBuildContext& context, const QRect& target);
    ~PixmapItem() override;

    CPixmapObj* picture() const { return m_picture; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    CPixmapObj* m_picture;   // not owned
};
