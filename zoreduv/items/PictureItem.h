#pragma once

#include "items/DrawObjItem.h"

#include <QSizeF>

// The common part of the picture items: placed at the object's rectangle,
// framed by it with a margin, without a frame outline, and always showing
// its highlight when selected. The kinds draw their decoded picture into
// (0, 0, targetSize()) after the feedback.
class ZOREDUV_EXPORT PictureItem : public DrawObjItem
{
public:
    PictureItem(DrawObj* picture, const ItemBuildContext& context, const QRect& target);
    ~PictureItem() override;

    QSizeF targetSize() const { return m_size; }

protected:
    QSizeF m_size;
};
