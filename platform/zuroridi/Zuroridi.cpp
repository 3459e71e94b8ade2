#include "Zuroridi.h"

#include <QPainter>
#include <QPicture>

namespace Zuroridi {

QPicture* createPictureFromEmf(const QByteArray& /*bytes*/, bool /*convert*/, QSize* /*size*/)
{
    // No WMF/EMF converter on this platform: nothing is converted.
    return nullptr;
}

void playPictureNoScaling(QPainter* painter, const QPicture& picture, const QRectF& target)
{
    if (!painter || picture.isNull())
        return;
    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    const QRect bounds = picture.boundingRect();
    painter->drawPicture(target.topLeft() - QPointF(bounds.topLeft()), picture);
    painter->restore();
}

} // namespace Zuroridi
