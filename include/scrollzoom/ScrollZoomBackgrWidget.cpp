/*
 * Paints a view in two layers: a background cached in a pixmap and a foreground drawn afresh in
 * each paint event. Scrolling shifts the pixmap and adds the uncovered strip to the dirty region,
 * then the base class moves the widget's own pixels. The dirty parts are painted lazily, in the
 * next paint event, before the pixmap is copied to the widget.
 */
#include "scrollzoom/ScrollZoomBackgrWidget.h"

#include <QPaintEvent>
#include <QPainter>

ScrollZoomBackgrWidget::ScrollZoomBackgrWidget(ScrollZoomWidget* x, ScrollZoomWidget* y, QWidget* parent,
                                               Qt::WindowFlags flags)
    : ScrollZoomClientWidget(x, y, parent, flags)
{
}

void ScrollZoomBackgrWidget::invalidateBackgr()
{
    m_dirty = QRegion(m_pixmap.rect());
}

void ScrollZoomBackgrWidget::doScrZUpdate(bool bScroll, int dx, int dy)
{
    if (!bScroll) {
        invalidateBackgr();
        update();
        return;
    }
    if (!m_pixmap.isNull()) {
        const qreal r = m_pixmap.devicePixelRatio();
        const int ddx = qRound(-dx * r);
        const int ddy = qRound(-dy * r);
        // Areas still unpainted from earlier scrolls move along with the pixels; without this, two
        // scrolls before one paint would leave stale spots.
        m_dirty.translate(ddx, ddy);
        QRegion exposed;
        m_pixmap.scroll(ddx, ddy, m_pixmap.rect(), &exposed);
        m_dirty = (m_dirty + exposed) & QRegion(m_pixmap.rect());
    }
    ScrollZoomClientWidget::doScrZUpdate(true, dx, dy);
}

void ScrollZoomBackgrWidget::paintEvent(QPaintEvent* e)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = size() * ratio;
    if (m_pixmap.isNull() || m_pixmap.size() != deviceSize || m_pixmap.devicePixelRatio() != ratio) {
        m_pixmap = QPixmap(deviceSize);
        m_pixmap.setDevicePixelRatio(ratio);
        invalidateBackgr();
    }
    const QRect widgetRect = rect();
    if (!m_dirty.isEmpty()) {
        QPainter p(&m_pixmap);
        for (const QRect& dr : m_dirty) {
            // The dirty region is in device pixels, the painter in logical ones. Rounding outwards
            // covers partly touched pixels: at ratio 1.5, device pixel 1 spans 0.67 to 1.33 and
            // becomes logical pixels 0 and 1.
            const QRect logical =
                QRectF(dr.x() / ratio, dr.y() / ratio, dr.width() / ratio, dr.height() / ratio).toAlignedRect()
                & widgetRect;
            if (logical.isEmpty())
                continue;
            p.save();
            p.setClipRect(logical);
            paintBackgr(&p, logical);
            p.restore();
        }
        m_dirty = QRegion();
    }
    QPainter p(this);
    for (const QRect& r : e->region()) {
        const QRect rr = r & widgetRect;
        if (rr.isEmpty())
            continue;
        p.save();
        p.setClipRect(rr);
        p.drawPixmap(QRectF(rr), m_pixmap,
                     QRectF(rr.x() * ratio, rr.y() * ratio, rr.width() * ratio, rr.height() * ratio));
        paintForegr(&p, rr);
        p.restore();
    }
}

void ScrollZoomBackgrWidget::paintBackgr(QPainter*, const QRect&)
{
}

void ScrollZoomBackgrWidget::paintForegr(QPainter*, const QRect&)
{
}
