#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QWidget>

class QAbstractSlider;

// Darkens one edge of the viewport towards which the content can still be scrolled.
class ZOREDUV_EXPORT ScrollShadow : public QWidget
{
    Q_OBJECT

public:
    // (sideX, sideY): (-1, 0) left, (1, 0) right, (0, -1) top, (0, 1) bottom.
    ScrollShadow(int sideX, int sideY, QAbstractSlider* scrollBar, QWidget* parent);

    int sideX() const { return m_sideX; }
    int sideY() const { return m_sideY; }
    bool isShadowEnabled() const { return m_enabled; }
    void setShadowEnabled(bool on);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // The last visibility decision.
    bool isShownShadow() const { return m_visible; }

public slots:
    void adapt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_sideX;
    int m_sideY;
    QAbstractSlider* m_scrollBar;   // not owned
    bool m_enabled = false;
    QColor m_color = QColor(128, 128, 128);
    double m_opacity = 1.0;
    bool m_visible = false;
};
