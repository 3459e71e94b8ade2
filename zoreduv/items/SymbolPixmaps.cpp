// The music symbols of the property dialogs' lists and buttons as pixmaps.
#include "items/ChordItem.h"
#include "scoreedit/props/ScorePropsChords.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace symbolpixmaps {

// The size is given in logical pixels: 20 by 10 at a ratio of 1.5 allocates 30 by 15 device
// pixels. Without a widget the ratio is 1. The fill is needed because a new pixmap's content is
// undefined.
QPixmap transparentPixmap(int width, int height, const QWidget* widget)
{
    const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap pixmap(qRound(width * ratio), qRound(height * ratio));
    pixmap.fill(Qt::transparent);
    if (widget)
        pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace symbolpixmaps

QPixmap ScorePropsChordsHeads::headPixmap(int shape, int size, const QWidget* widget)
{
    QPixmap pixmap = symbolpixmaps::transparentPixmap(2 * size, size, widget);
    // The side of one square in device pixels: size 16 at ratio 2 gives 32, so the two heads take
    // x from 0 to 32 and from 32 to 64.
    const double s = widget ? size * widget->devicePixelRatioF() : size;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted in device pixels: the ratio only tells the widget how to show it.
    painter.scale(1.0 / pixmap.devicePixelRatioF(), 1.0 / pixmap.devicePixelRatioF());
    drawHeadIcon(shape, true, &painter, QRectF(0, 0, s, s));
    drawHeadIcon(shape, false, &painter, QRectF(s, 0, s, s));
    return pixmap;
}

QPixmap ScorePropsChordsNotes::articulPixmap(int articulation, int size, const QWidget* widget)
{
    QPixmap pixmap = symbolpixmaps::transparentPixmap(size, size, widget);
    const double s = widget ? size * widget->devicePixelRatioF() : size;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Cancels the scaling that the pixmap's ratio gives the painter, as s already includes it.
    painter.scale(1.0 / pixmap.devicePixelRatioF(), 1.0 / pixmap.devicePixelRatioF());
    drawArticulationIcon(articulation, &painter, QRectF(0, 0, s, s));
    return pixmap;
}
