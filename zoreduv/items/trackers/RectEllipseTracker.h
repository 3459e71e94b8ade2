#pragma once

#include "items/trackers/TrackerItem.h"

// The tracker of rectangles and ellipses: four corners and four edge
// middles. A corner dragged with Ctrl makes a square, with Shift it keeps
// the proportions of the drag start.
class ZOREDUV_EXPORT RectEllipseTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit RectEllipseTracker(DrawObj* obj);

    QPoint p1() const { return m_p1; }
    QPoint p2() const { return m_p2; }
    int startWidth() const { return m_startWidth; }
    int startHeight() const { return m_startHeight; }

    int handleCount() const override { return 8; }
    bool isSecondaryHandle(int handle) const override;
    QPointF anchorRelPos(int handle) const override;
    bool snapsHorizontally(int handle) const override { return handle != 5 && handle != 6; }
    bool snapsVertically(int handle) const override { return handle != 7 && handle != 8; }
    QPainterPath outlinePath() const override;
    QPoint handlePos(int handle) const override;
    void setHandlePos(int handle, const QPoint& point) override;
    QString statusHint() const override;
    bool handleUsesCtrl() const override { return currentHandle() >= 1 && currentHandle() <= 4; }
    bool handleUsesShift() const override { return handleUsesCtrl(); }
    void beginDrag() override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    QPoint m_p1;
    QPoint m_p2;
    int m_startWidth = 0;
    int m_startHeight = 0;
};
