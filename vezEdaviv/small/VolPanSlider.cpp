/*
 * Draws a value wedge and area marks around the groove, then lets QSlider paint the groove and
 * handle on top. Both drawings take their place from the groove rectangle the current style
 * reports, so they follow a style sheet's margins. Their setters repaint only on a real change,
 * and a left double click becomes a signal without touching the value here.
 */
#include "small/VolPanSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace VezEdaviv {

VolPanSlider::VolPanSlider(QWidget* parent)
    : VolPanSlider(Qt::Horizontal, parent)
{
}

VolPanSlider::VolPanSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void VolPanSlider::setNumAreas(int areas)
{
    if (areas == m_numAreas)
        return;
    m_numAreas = areas;
    update();
}

void VolPanSlider::setColorTriangle(const QColor& color)
{
    if (color == m_colorTriangle)
        return;
    m_colorTriangle = color;
    update();
}

void VolPanSlider::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const bool horizontal = orientation() == Qt::Horizontal;
        // The colour is invalid until set, and then no wedge is drawn.
        if (m_colorTriangle.isValid()) {
            // The wedge: thin at the minimum, full height at the maximum.
            QPolygonF wedge;
            if (horizontal)
                wedge << QPointF(groove.left(), groove.bottom()) << QPointF(groove.right(), groove.bottom())
                      << QPointF(groove.right(), groove.top());
            else
                wedge << QPointF(groove.right(), groove.bottom()) << QPointF(groove.right(), groove.top())
                      << QPointF(groove.left(), groove.top());
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colorTriangle);
            painter.drawPolygon(wedge);
        }
        // Marks fill the strip between the groove and the widget's edge, at the inner borders
        // only. A groove from 10 with width 100 and 4 areas gets them at 35, 60 and 85; 0 or 1
        // area gets none.
        if (m_numAreas > 1) {
            painter.setPen(palette().color(QPalette::Mid));
            for (int i = 1; i < m_numAreas; ++i) {
                if (horizontal) {
                    const double x = groove.left() + groove.width() * double(i) / m_numAreas;
                    painter.drawLine(QPointF(x, groove.bottom() + 1), QPointF(x, rect().bottom()));
                } else {
                    const double y = groove.top() + groove.height() * double(i) / m_numAreas;
                    painter.drawLine(QPointF(groove.right() + 1, y), QPointF(rect().right(), y));
                }
            }
        }
    }
    // QSlider opens its own painter here, which is why the block above ends first.
    QSlider::paintEvent(event);
}

void VolPanSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class is skipped for the left button, since it would treat the double click as
    // another press and could move the handle.
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QSlider::mouseDoubleClickEvent(event);
}

} // namespace VezEdaviv
