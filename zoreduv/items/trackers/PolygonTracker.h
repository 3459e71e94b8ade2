#pragma once

#include "items/trackers/TrackerItem.h"

#include <QVector>

// The tracker of a polygon: a handle per point, each square pointing away
// from the middle the polygon had when the tracker was made.
class ZOREDUV_EXPORT PolygonTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit PolygonTracker(DrawObj* obj);

    const QVector<QPoint>& points() const { return m_points; }

    int handleCount() const override { return m_points.size(); }
    QPointF anchorRelPos(int handle) const override;
    QPainterPath outlinePath() const override;
    QPoint handlePos(int handle) const override;
    void setHandlePos(int handle, const QPoint& point) override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    QVector<QPoint> m_points;
    QVector<QPointF> m_anchors;
};
