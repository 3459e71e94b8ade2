#pragma once

#include "items/DrawObjItem.h"

#include <QSizeF>

class CMetafileObj;

// The item of a vector picture: plays the stored picture scaled to the
// object's rectangle.
class ZOREDUV_EXPORT MetafileItem : public DrawObjItem
{
public:
    MetafileItem(CMetafileObj* picture, const ItemBuildContext& context, const QRect& target);
    ~MetafileItem() override;

    CMetafileObj* picture() const { return m_picture; }
    QSizeF targetSize() const { return m_size; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    CMetafileObj* m_picture;   // not owned
    QSizeF m_size;
};
