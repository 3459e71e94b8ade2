#pragma once

#include "items/trackers/TrackerItem.h"

// The common ground of the trackers of horizontal spans (note lines, trills,
// voltas and octave lines): a left and a right end at one height, moved
// from the state of the press.
class ZOREDUV_EXPORT SpanTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit SpanTracker(DrawObj* obj);

    int x1() const { return m_x1; }
    int x2() const { return m_x2; }
    int y() const { return m_y; }

    int handleCount() const override { return 2; }
    bool isSecondaryHandle(int handle) const override { return handle == 2; }
    QPointF anchorRelPos(int handle) const override;
    bool snapsVertically(int) const override { return false; }
    QPoint handlePos(int handle) const override;
    void setHandlePos(int handle, const QPoint& point) override;
    void beginDrag() override;

protected:
    void syncFrom(const DrawObj* obj) override;
    // The height of the handles above y (the trill's line distance).
    virtual int handleRise() const { return 0; }
    // The shortest length the ends keep (0: none).
    virtual int minimumLength() const { return 0; }

    int m_x1 = 0;
    int m_x2 = 0;
    int m_y = 0;
    int m_startX1 = 0;
    int m_startX2 = 0;
    int m_startY = 0;
};

// Note lines: outlined only when flagged, from the top to the bottom offset.
class ZOREDUV_EXPORT NotelinesTracker : public SpanTracker
{
    Q_OBJECT

public:
    // Offsets of the outline's top and bottom from y, set by the creator.
    NotelinesTracker(DrawObj* obj, int topOffset, int bottomOffset);
    int topOffset() const { return m_topOffset; }
    int bottomOffset() const { return m_bottomOffset; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;

private:
    int m_topOffset;
    int m_bottomOffset;
};

// Trills: the handles stand a line distance above y; half a line distance is
// the shortest length.
class ZOREDUV_EXPORT TrillTracker : public SpanTracker
{
    Q_OBJECT

public:
    TrillTracker(DrawObj* obj, int lineDist, int minLength);
    int lineDist() const { return m_lineDist; }
    QPointF anchorRelPos(int handle) const override;
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;

protected:
    int handleRise() const override { return m_lineDist; }
    int minimumLength() const override { return m_minLength; }

private:
    int m_lineDist;
    int m_minLength;
};

// Voltas and octave lines: y is the bracket line's height; the line is
// always drawn.
class ZOREDUV_EXPORT VoltaTracker : public SpanTracker
{
    Q_OBJECT

public:
    VoltaTracker(DrawObj* obj, int lineDist, int minLength);
    int lineDist() const { return m_lineDist; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;

protected:
    int minimumLength() const override { return m_minLength; }

private:
    int m_lineDist;
    int m_minLength;
};
