/*
 * Paints the bare surroundings of a time view and hands back the rectangle in which the caller
 * still has content to draw.
 */
#include "views/ViewBackgrFrame.h"

#include "scrollzoom/ScrollZoomClientWidget.h"

#include <QColor>
#include <QPainter>
#include <QPen>

QRect paintViewBackgrFrame(QPainter* p, const ScrollZoomClientWidget& view, const QRect& rect)
{
    p->fillRect(rect, QColor(QStringLiteral("#f7f7f7")));
    const QRect client = view.clientRect();
    p->setPen(QPen(QColor(QStringLiteral("#666666")), 1));
    if (view.xTotal() < view.xEnd())
        p->drawLine(QPointF(client.right() + 0.5, client.top() - 0.5),
                    QPointF(client.right() + 0.5, client.bottom() + 0.5));
    if (view.yStart() < 0)
        p->drawLine(QPointF(client.left() - 0.5, client.top() - 0.5),
                    QPointF(client.right() + 0.5, client.top() - 0.5));
    // QRect's & yields an empty rectangle when the two do not overlap.
    return client & rect;
}
