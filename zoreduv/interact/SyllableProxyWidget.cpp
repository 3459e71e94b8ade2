/*
 * Paints the embedded editor by rendering it into an off-screen pixmap and drawing that into the
 * item's rectangle. Nothing is cached between calls, so the pixmap's size follows the painter's
 * current transform.
 */
#include "interact/SyllableProxyWidget.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

SyllableProxyWidget::SyllableProxyWidget(QGraphicsItem* parent)
    : QGraphicsProxyWidget(parent)
{
}

void SyllableProxyWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    QWidget* editor = this->widget();
    const QRectF rect = subWidgetRect(editor).isValid() ? QRectF(QPointF(0, 0), size()) : QRectF();
    if (!editor || rect.isEmpty())
        return;
    // The editor is laid out in score units; it is rendered at the size the
    // rectangle has on the device, then drawn back into the rectangle.
    const QRect device = painter->worldTransform().mapRect(rect).toAlignedRect();
    if (device.isEmpty())
        return;
    const qreal ratio = widget ? widget->devicePixelRatioF() : painter->device()->devicePixelRatioF();
    // With a 60 by 20 device rectangle and a ratio of 2 the pixmap holds 120 by 40 pixels, while
    // the painter below still counts in 60 by 20.
    QPixmap pixmap(device.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.scale(device.width() / rect.width(), device.height() / rect.height());
        editor->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.resetTransform();
        p.setPen(QColor(0, 0, 0, 64));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel frame on whole pixels: at width 60 it runs from
        // 0.5 to 59.5.
        p.drawRect(QRectF(0.5, 0.5, device.width() - 1, device.height() - 1));
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    painter->restore();
}
