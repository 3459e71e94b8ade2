#pragma once

#include "items/trackers/TrackerItem.h"

#include <QRect>

// The tracker of pictures (bitmaps, SVG pictures, vector pictures): eight
// handles clockwise from the top-left corner. The corners keep the picture's
// proportions and never flip it; the edges change them.
class ZOREDUV_EXPORT RectTracker : public TrackerItem
{
    Q_OBJECT

public:
    // The aspect of a rectangle without width (the width field then holds the height).
    static constexpr int ZeroWidthAspect = 2147483647;

    explicit RectTracker(DrawObj* obj);

    QPoint topLeft() const { return m_topLeft; }
    int width() const { return m_width; }
    // Height x 65536 / width.
    int aspect() const { return m_aspect; }
    // The rectangle of the fields (left, top, right, bottom as QRect(QPoint, QPoint) corners).
    void rect(int& left, int& top, int& right, int& bottom) const;
    QRect rect() const;

    int handleCount() const override { return 8; }
    QPointF anchorRelPos(int handle) const override;
    bool snapsHorizontally(int handle) const override { return handle != 2 && handle != 6; }
    bool snapsVertically(int handle) const override { return handle != 4 && handle != 8; }
    QPainterPath outlinePath() const override;
    QPoint handlePos(int handle) const override;
    void setHandlePos(int handle, const QPoint& point) override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    void setFields(int left, int top, int right, int bottom);

    QPoint m_topLeft;
    int m_width = 0;
    int m_aspect = 65536;
};
