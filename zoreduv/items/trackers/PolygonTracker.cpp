/*
 * Keeps a scaled copy of a polygon's points and moves one of them, or all with handle 0. Handles
 * count from 1, so handle n belongs to point n - 1.
 */
#include "items/trackers/PolygonTracker.h"

#include "drawobj/CPolygonObj.h"

#include <QPolygon>

PolygonTracker::PolygonTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    // Must precede syncFrom, which fills existing entries but never adds any; the number of
    // handles is fixed from here on.
    if (const auto* polygon = dynamic_cast<const CPolygonObj*>(obj))
        m_points.resize(polygon->points.size());
    syncFrom(obj);
    if (m_points.isEmpty())
        return;
    qint64 sx = 0, sy = 0;
    for (const QPoint& p : qAsConst(m_points)) {
        sx += p.x();
        sy += p.y();
    }
    const QPoint centroid(int(sx / m_points.size()), int(sy / m_points.size()));
    // With the middle at (50, 50) a point at (0, 0) gets the anchor (1, 1), one at (100, 100) gets
    // (0, 0).
    for (const QPoint& p : qAsConst(m_points))
        m_anchors.append(QPointF(p.x() < centroid.x() ? 1.0 : 0.0, p.y() < centroid.y() ? 1.0 : 0.0));
}

void PolygonTracker::syncFrom(const DrawObj* obj)
{
    const auto* polygon = dynamic_cast<const CPolygonObj*>(obj);
    if (!polygon)
        return;
    const int n = qMin(m_points.size(), polygon->points.size());
    for (int i = 0; i < n; ++i)
        m_points[i] = scaledPoint(obj, polygon->points.at(i), false);
}

QPointF PolygonTracker::anchorRelPos(int handle) const
{
    // A handle without a point is centred.
    return m_anchors.value(handle - 1, QPointF(0.5, 0.5));
}

QPainterPath PolygonTracker::outlinePath() const
{
    QPainterPath path;
    if (!m_points.isEmpty()) {
        path.addPolygon(QPolygonF(QPolygon(m_points)));
        path.closeSubpath();
    }
    return path;
}

QPoint PolygonTracker::handlePos(int handle) const
{
    return m_points.value(handle - 1);
}

void PolygonTracker::setHandlePos(int handle, const QPoint& point)
{
    const QPoint delta = point - lastPoint();
    if (handle == 0) {
        for (QPoint& p : m_points)
            p += delta;
    } else if (handle >= 1 && handle <= m_points.size()) {
        // Numbers beyond the points move nothing.
        m_points[handle - 1] += delta;
    }
    setLastPoint(point);
}
