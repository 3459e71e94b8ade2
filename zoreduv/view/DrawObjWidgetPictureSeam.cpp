// The scene items of raster and SVG pictures are not built yet. Until they
// are, the drawing-object preview shows such a picture through a plain item
// that paints it at its size.
#include "view/DrawObjWidgetPictureSeam.h"

#include "drawobj/CRectObj.h"

#include <QGraphicsItem>
#include <QPainter>

namespace {

class DrawObjWidgetPictureItem : public QGraphicsItem
{
public:
    DrawObjWidgetPictureItem(CRectObj* picture, const QSizeF& size) : m_picture(picture), m_size(size) {}

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        m_picture->PaintPicture(painter, boundingRect());
    }

private:
    CRectObj* m_picture;   // not owned
    QSizeF m_size;
};

} // namespace

QGraphicsItem* drawObjWidgetPictureItem(DrawObj* obj)
{
    auto* picture = dynamic_cast<CRectObj*>(obj);
    if (!picture)
        return nullptr;
    const QSize size = picture->PictureSize();
    if (size.isEmpty())
        return nullptr;
    return new DrawObjWidgetPictureItem(picture, QSizeF(size));
}
