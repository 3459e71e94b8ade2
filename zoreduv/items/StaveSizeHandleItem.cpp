/*
 * Turns mouse presses, moves and releases into a drag counted in whole steps. A press records the
 * scene position, moves emit si_trackMove only when the step count changes, and the release or
 * cancelTrack() closes the drag with si_trackEnd.
 */
#include "items/StaveSizeHandleItem.h"

#include <QGraphicsSceneMouseEvent>

StaveSizeHandleItem::StaveSizeHandleItem(QGraphicsItem* parent) : BaseItem(parent)
{
}

void StaveSizeHandleItem::cancelTrack()
{
    if (!m_tracking)
        return;
    if (m_steps != 0) {
        m_steps = 0;
        emit si_trackMove(0);
    }
    m_tracking = false;
    emit si_trackEnd(0);
}

void StaveSizeHandleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The press is always taken, so that the items below never see it.
    event->accept();
    if (!(trackFlags() & 4) || event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    m_pressY = event->scenePos().y();
    m_steps = 0;
    emit si_trackStart();
}

void StaveSizeHandleItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_tracking)
        return;
    // Counted from the press, not from the last move, and cut towards zero: with a step of 10 a
    // distance of -19 gives -1.
    const int n = int((event->scenePos().y() - m_pressY) / trackStep());
    if (n != m_steps) {
        m_steps = n;
        emit si_trackMove(n);
    }
}

void StaveSizeHandleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    emit si_trackEnd(m_steps);
}
