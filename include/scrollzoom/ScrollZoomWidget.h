#pragma once

#include "tools/CPixelScale.h"

#include <QColor>
#include <QEasingCurve>
#include <QWidget>

class QPixmap;
class QPropertyAnimation;

// One scroll-and-zoom axis: a scroll bar whose bar shows the visible part
// [x1, x2] of the total range [totalX0, totalX1] and whose ends can be
// dragged to zoom. The total may run downwards (pitch axes); "before" and
// "beyond" always follow its direction. The axis owns the model (total and
// visible range, the client's pixels along it, the zoom limits); every change
// ends in si_update. Several client views may share one axis. The colours are
// properties that the application style sheet sets (qproperty-...).
class ScrollZoomWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double x1 READ x1 WRITE setX1 NOTIFY si_update)
    Q_PROPERTY(QColor backgrCol READ backgrCol WRITE setBackgrCol)
    Q_PROPERTY(QColor barNormalCol READ barNormalCol WRITE setBarNormalCol)
    Q_PROPERTY(QColor barUnderZoomCol READ barUnderZoomCol WRITE setBarUnderZoomCol)
    Q_PROPERTY(QColor areaBorderCol READ areaBorderCol WRITE setAreaBorderCol)
    Q_PROPERTY(QColor areaNormalCol READ areaNormalCol WRITE setAreaNormalCol)
    Q_PROPERTY(QColor areaHoverCol READ areaHoverCol WRITE setAreaHoverCol)
    Q_PROPERTY(QColor arrowCol READ arrowCol WRITE setArrowCol)
    Q_PROPERTY(QColor line0Col READ line0Col WRITE setLine0Col)
    Q_PROPERTY(QColor line1Col READ line1Col WRITE setLine1Col)

public:
    // Parts of the bar under the pointer.
    enum HoverPart { HoverNone = -1, HoverBar = 0, HoverStartEdge = 1, HoverEndEdge = 2 };

    explicit ScrollZoomWidget(QWidget* parent = nullptr);
    ~ScrollZoomWidget() override;

    // Range and zoom. Anchors: 0 keeps the start, 1 the end, 2 the centre.
    void setTotalX(double x0, double x1, int anchor);
    void setMaxZoomF(double z, int anchor);
    void setX1(double x);
    void setZoomF(double z);
    void setX1AndZoomF(double x, double z);
    // The client's pixels along this axis (written by the bound client when
    // it is resized): anchor 0 keeps x1 and the zoom factor, anchor 2 the
    // centre and the zoom factor. Always updates.
    void setClientPixels(int pixels, int anchor);

    void scrollToAnimated(double x, double seconds, const QEasingCurve& curve = QEasingCurve::InOutQuad);
    void stopAnimation();
    bool isAnimating() const;
    // The x1 at which the running animation ends; x1() when none runs.
    double animationTarget() const;

    // The x1 that brings [from, to] plus a margin into view with the least
    // movement, without applying it; false when nothing needs to move.
    bool ensureVisible(double from, double to, double& newX1, bool fromProposed, int marginPixels) const;

    double limitZoomF(double z) const;
    double limitZoomFactor(double factor) const;
    void clientPixelValues(int& start, int& end, int& total) const;
    void clientPixelRange(int& from, int& to) const;
    bool isOutOfTotal() const;
    bool canScroll() const;

    // While dragging: now (and stored); otherwise the time of the last
    // scroll or zoom by the user. On the program's clock
    // (VezEdaviv::elapsedSecs), which tests can replace.
    double lastInteractionTime() const;
    // Stores now as the time of the user's last scroll or zoom.
    void recordInteraction();

    void forceNewBackground();

    double x1() const { return m_x1; }
    double x2() const { return m_x2; }
    double totalX0() const { return m_totalX0; }
    double totalX1() const { return m_totalX1; }
    int clientPixels() const { return m_clientPixels; }
    // Pixels per unit, positive.
    double zoomF() const;
    // Pixels per unit carrying the direction of x2 - x1.
    double signedZoomF() const;
    double minZoomF() const { return m_minZoomF; }
    double maxZoomF() const { return m_maxZoomF; }
    int overZoomAlign() const { return m_overZoomAlign; }
    double pageFactor() const { return m_pageFactor; }
    double wheelScrollFactor() const { return m_wheelScrollFactor; }
    double wheelZoomBase() const { return m_wheelZoomBase; }
    bool zoomable() const { return m_zoomable; }
    bool dragging() const { return m_dragging; }
    int orientation() const { return m_orientation; }
    int barMargin() const { return m_barMargin; }
    int barThickness() const { return m_barThickness; }
    int thickness() const { return m_thickness; }
    int barStart() const { return m_barStart; }
    int barEnd() const { return m_barEnd; }
    int hoverPart() const { return m_hoverPart; }
    const QPixmap* background() const { return m_background; }

    void setBarMargin(int margin);
    void setBarThickness(int thickness);
    void setOrientation(int orientation);
    void setZoomable(bool zoomable);
    void setOverZoomAlign(int align);
    void setPageFactor(double factor) { m_pageFactor = factor; }
    void setWheelScrollFactor(double factor);
    void setWheelZoomBase(double base);

    QColor backgrCol() const { return m_backgrCol; }
    QColor barNormalCol() const { return m_barNormalCol; }
    QColor barUnderZoomCol() const { return m_barUnderZoomCol; }
    QColor areaBorderCol() const { return m_areaBorderCol; }
    QColor areaNormalCol() const { return m_areaNormalCol; }
    QColor areaHoverCol() const { return m_areaHoverCol; }
    QColor arrowCol() const { return m_arrowCol; }
    QColor line0Col() const { return m_line0Col; }
    QColor line1Col() const { return m_line1Col; }
    void setBackgrCol(const QColor& c);
    void setBarNormalCol(const QColor& c);
    void setBarUnderZoomCol(const QColor& c);
    void setAreaBorderCol(const QColor& c);
    void setAreaNormalCol(const QColor& c);
    void setAreaHoverCol(const QColor& c);
    void setArrowCol(const QColor& c);
    void setLine0Col(const QColor& c);
    void setLine1Col(const QColor& c);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The visible range, the total range or the geometry changed.
    void si_update();
    // Asks the owner for a background of the bar: a pixmap exactly length
    // pixels long along the axis, stored in pPixmap (the axis takes it over).
    void si_getBackgrPixmap(int length, QPixmap*& pPixmap);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    double direction() const { return m_totalX1 > m_totalX0 ? 1.0 : -1.0; }
    void normalize(double& a, double& b, int anchor) const;
    // Stores a normalised pair; true when the visible range changed.
    bool applyRange(double a, double b, int anchor);
    void updateAll();
    // Returns true when it fetched a new background (the overhang changed).
    bool computeLayout();
    int axisPos(const QPoint& p) const;
    int hitPart(int pos) const;
    void updateHover(int pos);
    void setColor(QColor& member, const QColor& c);

    double m_totalX0 = 0.0;
    double m_totalX1 = 300.0;
    double m_x1 = 0.0;
    double m_x2 = 300.0;
    int m_clientPixels = 100;
    double m_minZoomF = 1e-6;
    double m_maxZoomF = 1000.0;
    int m_overZoomAlign = 0;
    double m_pageFactor = 0.9;
    double m_wheelScrollFactor = 0.0;
    double m_wheelZoomBase = 1.0;
    bool m_zoomable = false;
    mutable double m_lastInteractionTime = 0.0;
    int m_barMargin = 3;
    int m_barThickness = 25;
    int m_minBarLength = 15;
    int m_orientation = Qt::Horizontal;
    int m_thickness = 25;
    QPixmap* m_background = nullptr;
    double m_overhangStart = 0.0; // at the last background request
    double m_overhangEnd = 0.0;
    double m_layoutOverhangStart = 0.0; // of the current layout
    double m_layoutOverhangEnd = 0.0;
    int m_length = 2;
    CPixelScale m_pixelScale;
    int m_barStart = 0;
    int m_barEnd = 1;
    double m_pixelsPerTotalUnit = 1.0;
    bool m_hover = false;
    int m_hoverPart = HoverNone;
    bool m_dragging = false;
    int m_dragPos = 0;
    double m_dragX1 = 0.0;
    double m_dragX2 = 0.0;
    QPropertyAnimation* m_animation = nullptr;

    QColor m_backgrCol = Qt::transparent;
    QColor m_barNormalCol = Qt::transparent;
    QColor m_barUnderZoomCol = QColor(0, 0, 0, 50);
    QColor m_areaBorderCol = QColor(0, 0, 0, 128);
    QColor m_areaNormalCol = QColor(0, 0, 255, 50);
    QColor m_areaHoverCol = QColor(0, 128, 255, 50);
    QColor m_arrowCol = QColor(0, 0, 255, 200);
    QColor m_line0Col = Qt::transparent;
    QColor m_line1Col = Qt::transparent;
};
