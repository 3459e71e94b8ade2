#pragma once

#include "items/trackers/TrackerItem.h"

#include <QRect>

// The tracker of a rich-text field: two handles at the top corners change
// the width, and the height follows the text laid out at that width. The
// field is never narrower than 500 units.
class ZOREDUV_EXPORT TextTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit TextTracker(DrawObj* obj);

    int minimumWidth() const { return m_minWidth; }
    QRect rect() const { return m_rect; }

    int handleCount() const override { return 2; }
    QPointF anchorRelPos(int handle) const override { return handle == 1 ? QPointF(1, 0) : QPointF(0, 0); }
    bool snapsVertically(int) const override { return false; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    QPoint handlePos(int handle) const override;
    void setHandlePos(int handle, const QPoint& point) override;
    void beginDrag() override { m_startRect = m_rect; }

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    int textHeight(int width) const;

    int m_minWidth = 500;
    QRect m_rect;        // left, top and the corner right/bottom as QRect(QPoint(l, t), QSize(r - l, b - t))
    QRect m_startRect;
};
