#pragma once

#include "items/trackers/TrackerItem.h"

// The tracker of a free slur: handles at the start, the two control points
// and the end. The control points are kept relative to the chord between the
// ends, so that moving an end carries the curve's shape along.
class ZOREDUV_EXPORT SlurTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit SlurTracker(DrawObj* obj);

    // The four points of the curve (0 start, 1 and 2 the control points, 3 the end).
    QPoint point(int i) const;

    int handleCount() const override { return 4; }
    bool isSecondaryHandle(int handle) const override { return handle == 3 || handle == 4; }
    bool snapsHorizontally(int handle) const override { return handle == 1 || handle == 4; }
    bool snapsVertically(int handle) const override { return handle == 1 || handle == 4; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    QPoint handlePos(int handle) const override { return point(handle - 1); }
    void setHandlePos(int handle, const QPoint& point) override;
    QString statusHint() const override;
    QRectF boundingRect() const override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    struct Relative
    {
        double angle = 0.0;
        double ratio = 1.0;
    };
    static Relative relativeOf(const QPoint& c, const QPoint& a, const QPoint& b);
    static QPoint pointOf(const Relative& r, const QPoint& a, const QPoint& b);

    QPoint m_start;
    QPoint m_end;
    Relative m_control1;   // relative to the chord from start to end
    Relative m_control2;   // relative to the chord from end to start
};
