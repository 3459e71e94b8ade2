/*
 * Holds a horizontal span as two x positions and one shared y, and draws it in a different way for
 * each kind. beginDrag copies the three values, and setHandlePos computes each new position from
 * that copy and the press point, so beginDrag has to run first. The derived classes supply a
 * handle rise, a minimum length and an outline.
 */
#include "items/trackers/SpanTrackers.h"

#include "drawobj/CHorizontalRangeObj.h"

#include <QPainter>

// ---- SpanTracker

SpanTracker::SpanTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    SpanTracker::syncFrom(obj);
}

void SpanTracker::syncFrom(const DrawObj* obj)
{
    const QPoint a1 = obj->AnchorPoint(false);
    const QPoint a2 = obj->AnchorPoint(true);
    const QPoint p1 = obj->GetPos1();
    m_x1 = obj->ScaleValue(p1.x()) + a1.x();
    // Each end is placed from the anchor of its own note, but y comes from the first position
    // alone, which keeps the span level.
    m_x2 = obj->ScaleValue(obj->GetPos2().x()) + a2.x();
    const auto* range = dynamic_cast<const CHorizontalRangeObj*>(obj);
    m_y = obj->ScaleValue(p1.y()) + (range ? range->LineReferenceY(a1.y()) : a1.y());
}

QPointF SpanTracker::anchorRelPos(int handle) const
{
    return handle == 1 ? QPointF(1, 0.5) : QPointF(0, 0.5);
}

QPoint SpanTracker::handlePos(int handle) const
{
    return QPoint(handle == 1 ? m_x1 : m_x2, m_y - handleRise());
}

void SpanTracker::beginDrag()
{
    m_startX1 = m_x1;
    m_startX2 = m_x2;
    m_startY = m_y;
}

void SpanTracker::setHandlePos(int handle, const QPoint& point)
{
    // Measuring from the press, not from the last step, keeps the length limit from adding up:
    // after an overshoot the end rejoins the pointer on its way back.
    const QPoint d = point - pressPoint();
    if (handle == 0) {
        m_x1 = m_startX1 + d.x();
        m_x2 = m_startX2 + d.x();
        m_y = m_startY + d.y();
    } else if (handle == 1) {
        m_x1 = m_startX1 + d.x();
        // With m_x2 at 1000 and a minimum of 200, the left end stops at 800.
        if (minimumLength() > 0)
            m_x1 = qMin(m_x1, m_x2 - minimumLength());
    } else if (handle == 2) {
        m_x2 = m_startX2 + d.x();
        if (minimumLength() > 0)
            m_x2 = qMax(m_x2, m_x1 + minimumLength());
    }
    setLastPoint(point);
}

// ---- NotelinesTracker

NotelinesTracker::NotelinesTracker(DrawObj* obj, int topOffset, int bottomOffset)
    : SpanTracker(obj)
    , m_topOffset(topOffset)
    , m_bottomOffset(bottomOffset)
{
}

QPainterPath NotelinesTracker::outlinePath() const
{
    QPainterPath path;
    // This kind sets no minimum length, so the ends may cross; normalized() keeps the rectangle
    // valid then.
    path.addRect(QRectF(QPointF(m_x1, m_y + m_topOffset), QPointF(m_x2, m_y + m_bottomOffset)).normalized());
    return path;
}

void NotelinesTracker::paintOutline(QPainter* painter, int mode)
{
    if (mode == 2)
        painter->drawPath(outlinePath());
}

// ---- TrillTracker

TrillTracker::TrillTracker(DrawObj* obj, int lineDist, int minLength)
    : SpanTracker(obj)
    , m_lineDist(lineDist)
    , m_minLength(minLength)
{
}

QPointF TrillTracker::anchorRelPos(int handle) const
{
    return handle == 1 ? QPointF(1, 1) : QPointF(0, 1);
}

QPainterPath TrillTracker::outlinePath() const
{
    QPainterPath path;
    // The rectangle rises from y to the height at which handlePos puts the handles.
    path.addRect(QRectF(QPointF(m_x1, m_y - m_lineDist), QPointF(m_x2, m_y)).normalized());
    return path;
}

void TrillTracker::paintOutline(QPainter* painter, int mode)
{
    if (mode == 2)
        painter->drawPath(outlinePath());
}

// ---- VoltaTracker

VoltaTracker::VoltaTracker(DrawObj* obj, int lineDist, int minLength)
    : SpanTracker(obj)
    , m_lineDist(lineDist)
    , m_minLength(minLength)
{
}

QPainterPath VoltaTracker::outlinePath() const
{
    QPainterPath path;
    // The line itself has no height, so the outline takes 50 units on either side of it.
    path.addRect(QRectF(QPointF(m_x1, m_y - 50), QPointF(m_x2, m_y + 50)).normalized());
    return path;
}

void VoltaTracker::paintOutline(QPainter* painter, int)
{
    painter->drawLine(QPoint(m_x1, m_y), QPoint(m_x2, m_y));
}
