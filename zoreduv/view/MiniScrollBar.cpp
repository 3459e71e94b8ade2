/*
 * Draws a thin position bar for a scroll bar it does not own. Range and value signals of that bar
 * and the setters all end in adapt(), which decides visibility and requests a repaint;
 * paintEvent() then fills indicatorRect(). The scroll bar is read afresh each time, so no copy of
 * its position can go stale.
 */
#include "view/MiniScrollBar.h"

#include <QAbstractSlider>
#include <QPainter>

MiniScrollBar::MiniScrollBar(QAbstractSlider* scrollBar, QWidget* parent)
    : QWidget(parent)
    , m_scrollBar(scrollBar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
    connect(scrollBar, &QAbstractSlider::rangeChanged, this, &MiniScrollBar::adapt);
    connect(scrollBar, &QAbstractSlider::valueChanged, this, &MiniScrollBar::adapt);
}

void MiniScrollBar::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    adapt();
}

void MiniScrollBar::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    adapt();
}

void MiniScrollBar::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    adapt();
}

void MiniScrollBar::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    adapt();
}

void MiniScrollBar::adapt()
{
    // Activity is left out here: in mode 2 an inactive indicator stays a visible widget and
    // isDrawn() leaves it empty.
    const bool visible = m_mode != 0 && m_scrollBar->maximum() != m_scrollBar->minimum();
    if (visible != m_visible) {
        m_visible = visible;
        setVisible(visible);
    }
    if (m_visible)
        update();
}

bool MiniScrollBar::isDrawn() const
{
    return m_visible && (m_mode != 2 || m_active) && m_scrollBar->maximum() - m_scrollBar->minimum() > 0;
}

QRectF MiniScrollBar::indicatorRect() const
{
    if (!isDrawn())
        return QRectF();
    const double min = m_scrollBar->minimum();
    const double total = m_scrollBar->maximum() + m_scrollBar->pageStep() - min;
    // The page step counts into the total, so the indicator ends exactly at the edge: range 0 to
    // 300, page step 100, value 150 and height 200 give 0.375 to 0.625, or 75 to 125.
    const double from = (m_scrollBar->value() - min) / total;
    const double to = (m_scrollBar->value() - min + m_scrollBar->pageStep()) / total;
    if (m_scrollBar->orientation() == Qt::Horizontal)
        return QRectF(QPointF(width() * from, 0), QPointF(width() * to, height()));
    return QRectF(QPointF(0, height() * from), QPointF(width(), height() * to));
}

void MiniScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    const QRectF r = indicatorRect();
    if (!r.isEmpty())
        painter.fillRect(r, m_color);
}
