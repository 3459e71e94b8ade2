#pragma once

#include "scrollzoom/ScrollZoomClientWidget.h"

#include <QPixmap>
#include <QRegion>

// A client view that keeps its expensive background in a pixmap (at device
// pixels) that scrolls with the content: a scroll costs one pixmap scroll
// plus painting the uncovered strip.
class ScrollZoomBackgrWidget : public ScrollZoomClientWidget
{
    Q_OBJECT

public:
    ScrollZoomBackgrWidget(ScrollZoomWidget* x, ScrollZoomWidget* y, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    // Marks the whole background for repainting (does not request a repaint).
    void invalidateBackgr();

    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    // Draw the background into the pixmap / the foreground onto the widget,
    // each clipped to rect (logical pixels).
    virtual void paintBackgr(QPainter* painter, const QRect& rect);
    virtual void paintForegr(QPainter* painter, const QRect& rect);

private:
    QPixmap m_pixmap;
    QRegion m_dirty; // device pixels
};
