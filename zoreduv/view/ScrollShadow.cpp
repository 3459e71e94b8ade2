/*
 * Shows a gradient along one edge of a scrolled area while its slider can still move towards that
 * edge. Slider signals and changed settings lead to adapt(), which decides visibility and asks for
 * a repaint; paintEvent() only draws. The slider is read on each pass, so it must outlive those
 * calls.
 */
#include "view/ScrollShadow.h"

#include <QAbstractSlider>
#include <QLinearGradient>
#include <QPainter>

ScrollShadow::ScrollShadow(int sideX, int sideY, QAbstractSlider* scrollBar, QWidget* parent)
    : QWidget(parent)
    , m_sideX(sideX)
    , m_sideY(sideY)
    , m_scrollBar(scrollBar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Matches m_visible = false; adapt() calls setVisible() only when the decision changes, so
    // both must start out alike.
    hide();
    connect(scrollBar, &QAbstractSlider::rangeChanged, this, &ScrollShadow::adapt);
    connect(scrollBar, &QAbstractSlider::valueChanged, this, &ScrollShadow::adapt);
}

void ScrollShadow::setShadowEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    adapt();
}

void ScrollShadow::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    adapt();
}

void ScrollShadow::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    adapt();
}

void ScrollShadow::adapt()
{
    const int min = m_scrollBar->minimum();
    const int max = m_scrollBar->maximum();
    const int value = m_scrollBar->value();
    const bool before = m_sideX < 0 || m_sideY < 0;
    // With a range of 0 to 100 and value 100, a top shadow shows (100 > 0) and a bottom one hides
    // (100 < 100 fails).
    const bool visible = m_enabled && max > min && (before ? value > min : value < max);
    if (visible != m_visible) {
        m_visible = visible;
        setVisible(visible);
    }
    if (m_visible)
        update();
}

void ScrollShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    QPointF from;
    QPointF to;
    if (m_sideX < 0) {
        from = QPointF(0, 0);
        to = QPointF(width(), 0);
    } else if (m_sideX > 0) {
        from = QPointF(width(), 0);
        to = QPointF(0, 0);
    } else if (m_sideY < 0) {
        from = QPointF(0, 0);
        to = QPointF(0, height());
    } else {
        from = QPointF(0, height());
        to = QPointF(0, 0);
    }
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0.0, m_color);
    // Full colour holds for the first tenth, 2 of 20 pixels, before fading.
    gradient.setColorAt(0.1, m_color);
    gradient.setColorAt(1.0, Qt::transparent);
    painter.fillRect(rect(), gradient);
}
