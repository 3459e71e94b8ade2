/*
 * Draws a row of equal circles whose geometry follows from margin, radius, spacing and count.
 * sizeHint and circleRect use the same measures and must be changed together, or circles would be
 * clipped or leave a gap.
 */
#include "bars/RecordBeatsDisplay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

RecordBeatsDisplay::RecordBeatsDisplay(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

RecordBeatsDisplay::~RecordBeatsDisplay() = default;

void RecordBeatsDisplay::setCount(int count)
{
    count = std::max(0, count);
    // Done before the early return, so a stale index is dropped even when the count stays the
    // same. A negative count has become 0 by now, which clears the highlight.
    if (m_current >= count)
        m_current = -1;
    if (count == m_count)
        return;
    m_count = count;
    // The size policy is fixed, so the layout must be told that the size hint has changed.
    updateGeometry();
    update();
}

void RecordBeatsDisplay::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

QRect RecordBeatsDisplay::circleRect(int i) const
{
    // With margin 2, radius 10 and spacing 5 the step is 25 pixels: circle 0 starts at x 2, circle
    // 1 at 27.
    return QRect(m_margin + i * (2 * m_radius + m_spacing), m_margin, 2 * m_radius, 2 * m_radius);
}

QSize RecordBeatsDisplay::sizeHint() const
{
    // Four circles give 4 + 80 + 15 = 99 pixels; the max keeps an empty row from subtracting a
    // gap.
    const int width = 2 * m_margin + 2 * m_radius * m_count + std::max(0, m_count - 1) * m_spacing;
    return QSize(width, 2 * (m_radius + m_margin));
}

void RecordBeatsDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    // Scales the digits with the circle: radius 10 gives 12 pixels.
    font.setPixelSize(int(std::lround(m_radius * 1.2)));
    p.setFont(font);
    const QColor outline(0x66, 0x66, 0x66);
    const QColor currentFill(0x00, 0x4d, 0x33);
    for (int i = 0; i < m_count; ++i) {
        const QRect r = circleRect(i);
        const bool current = i == m_current;
        p.setPen(QPen(outline, 1));
        p.setBrush(current ? currentFill : QColor(Qt::white));
        p.drawEllipse(r);
        if (i + 1 <= 9) {
            p.setPen(current ? QColor(Qt::white) : outline);
            p.drawText(r, Qt::AlignCenter, QString::number(i + 1));
        }
    }
}
