#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QWidget>

class QAbstractSlider;

// A thin scroll position indicator along the bottom or right edge of the
// view, mirroring one of the view's scroll bars.
class ZOREDUV_EXPORT MiniScrollBar : public QWidget
{
    Q_OBJECT

public:
    MiniScrollBar(QAbstractSlider* scrollBar, QWidget* parent);

    // 0 never shown; 1 shown while the bar can scroll; 2 like 1 but drawn only while active.
    int mode() const { return m_mode; }
    void setMode(int mode);
    bool isActive() const { return m_active; }
    void setActive(bool on);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // The last visibility decision.
    bool isShownBar() const { return m_visible; }
    // Whether the indicator is drawn (visible, and active unless mode 1).
    bool isDrawn() const;
    // The filled rectangle of the indicator in widget coordinates (empty when not drawn).
    QRectF indicatorRect() const;

public slots:
    void adapt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractSlider* m_scrollBar;   // not owned
    int m_mode = 0;
    bool m_active = false;
    QColor m_color = QColor(0, 0, 0, 128);
    double m_opacity = 1.0;
    bool m_visible = false;
};
