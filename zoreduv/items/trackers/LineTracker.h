#pragma once

#include "items/trackers/TrackerItem.h"

// The tracker of a straight line and of everything drawn between two points
// (brackets, wavy lines, hairpins): a handle per end. With Alt (or, in level
// mode, without it) a dragged end makes the line horizontal or vertical.
class ZOREDUV_EXPORT LineTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit LineTracker(DrawObj* obj);

    // Hairpins drag level by default and freely with Alt.
    void setLevelMode(bool on) { m_levelMode = on; }
    bool levelMode() const { return m_levelMode; }
    QPoint p1() const { return m_p1; }
    QPoint p2() const { return m_p2; }

    int handleCount() const override { return 2; }
    bool isSecondaryHandle(int handle) const override { return handle == 2; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    QPoint handlePos(int handle) const override { return handle == 1 ? m_p1 : m_p2; }
    void setHandlePos(int handle, const QPoint& point) override;
    QString statusHint() const override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    QPoint m_p1;
    QPoint m_p2;
    bool m_levelMode = false;
};
