/*
 * Turns a left-button drag into start, move and end signals, and shades itself while the mouse is
 * over it.
 */
#include "bars/SplitWidget.h"

#include <QMouseEvent>
#include <QPainter>

SplitWidget::SplitWidget(QWidget* parent)
    : QFrame(parent)
{
    setFixedHeight(5);
    setCursor(Qt::SplitVCursor);
    setMouseTracking(true);
}

SplitWidget::~SplitWidget() = default;

void SplitWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_pressY = event->globalPos().y();
    emit si_splitStart();
}

void SplitWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Global coordinates stay valid if the handle moves along with the drag. The distance counts
    // from the press, not from the last move: pressed at 300 and now at 280 gives -20.
    if (m_dragging)
        emit si_splitMove(event->globalPos().y() - m_pressY);
}

void SplitWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    emit si_splitEnd();
}

void SplitWidget::enterEvent(QEvent*)
{
    m_hovered = true;
    update();
}

void SplitWidget::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void SplitWidget::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x20));
}
