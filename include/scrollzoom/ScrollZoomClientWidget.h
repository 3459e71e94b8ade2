#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;
#include "scrollzoom/ScrollZoomWidget.h"

// Base of the views that show content along ScrollZoomWidget axes (x and y,
// either may be absent). Turns the axes' visible ranges into pixel offsets,
// scrolls (moving the painted pixels) or repaints when they change, passes
// wheel and pinch input to the axes and scrolls automatically while the mouse
// is dragged near an edge.
class ScrollZoomClientWidget : public QWidget
{
    Q_OBJECT

public:
    ScrollZoomClientWidget(ScrollZoomWidget* x, ScrollZoomWidget* y, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    ~ScrollZoomClientWidget() override;

    // The part of the client that shows content.
    QRect clientRect() const;
    // (xStart, yStart): the content pixel at the client's top-left corner.
    QPoint scrollPos() const;
    // The bound y axis, and the bound x axis.
    ScrollZoomWidget* scrollZoomWidget() const { return m_y; }
    ScrollZoomWidget* xScrollZoomWidget() const { return m_x; }

    int xStart() const { return m_xStart; }
    int xEnd() const { return m_xEnd; }
    int xTotal() const { return m_xTotal; }
    int yStart() const { return m_yStart; }
    int yEnd() const { return m_yEnd; }
    int yTotal() const { return m_yTotal; }

    // Mouse-button mask during which automatic scrolling runs.
    void setAutoScrollMode(int buttons) { m_autoScrollButtons = buttons; }
    void setAutoScrollParams(int margin, double speed);
    // Receiver of the synthetic mouse moves during automatic scrolling (null:
    // the client itself).
    void setMouseEventTarget(QWidget* target) { m_mouseEventTarget = target; }
    void setScrollChildren(bool on) { m_scrollChildren = on; }
    void startAutoScroll();
    void stopAutoScroll();
    bool isAutoScrollRunning() const;

    // Scrolls the painted contents by (-dx, -dy) when bScroll, else repaints.
    virtual void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0);
    // Wheel zoom by steps of the axes' wheel zoom base; false without axes.
    virtual bool zoomSteps(double steps);
    // Zoom of the zoomable axes by factor; false when none is zoomable.
    virtual bool zoomFactor(double factor);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

protected slots:
    void on_xScrZUpdate();
    void on_yScrZUpdate();
    void on_autoScrollTimer();

private:
    void computeX();
    void computeY();
    void updateTimer();

    QPointer<ScrollZoomWidget> m_x;
    QPointer<ScrollZoomWidget> m_y;
    int m_xStart = 0;
    int m_xEnd = 0;
    int m_xTotal = 0;
    int m_yStart = 0;
    int m_yEnd = 0;
    int m_yTotal = 0;
    int m_autoScrollButtons = 0;
    int m_autoScrollMargin = 10;
    double m_autoScrollSpeed = 0.5;
    QPointer<QWidget> m_mouseEventTarget;
    bool m_autoScrollForced = false;
    QTimer* m_timer;
    int m_buttons = 0;
    int m_modifiers = 0;
    int m_tickModifiers = 0;
    bool m_scrollChildren = true;
};

// The scroll position of a view: a client's scrollPos, a scroll area's
// (horizontal value - minimum, vertical value - minimum), otherwise (0, 0).
QPoint scrollPosOf(QObject* view);
