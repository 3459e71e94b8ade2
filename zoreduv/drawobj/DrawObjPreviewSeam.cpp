// The preview widget of drawing objects is not built yet. Until it is,
// pictures paint themselves scaled to fit the preview, keeping their
// proportions and centred; every other kind leaves the preview empty.
#include "drawobj/DrawObjPreviewSeam.h"

#include "drawobj/CRectObj.h"

#include <QPainter>

void paintDrawObjPreview(DrawObj* obj, QPainter* painter, const QSize& size)
{
    auto* picture = dynamic_cast<CRectObj*>(obj);
    if (!picture || !painter || size.isEmpty())
        return;
    QSizeF natural = QSizeF(picture->PictureSize());
    if (natural.width() <= 0 || natural.height() <= 0)
        natural = QSizeF(size);
    natural.scale(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - natural.width()) / 2.0, (size.height() - natural.height()) / 2.0),
                        natural);
    picture->PaintPicture(painter, target);
}
