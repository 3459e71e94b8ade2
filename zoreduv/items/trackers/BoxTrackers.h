#pragma once

#include "items/trackers/TrackerItem.h"

#include <QRect>
#include <QSize>

// The trackers of objects that are only moved, never deformed: no handles;
// the outline shows only when the object is flagged.

// Groups: the group's bounding rectangle.
class ZOREDUV_EXPORT GroupTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit GroupTracker(DrawObj* obj);
    QRect rect() const { return m_rect; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    void setHandlePos(int handle, const QPoint& point) override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    QRect m_rect;
};

// Transposable objects (chord symbols): the shown variant's rectangle.
class ZOREDUV_EXPORT TransposableTracker : public GroupTracker
{
    Q_OBJECT

public:
    explicit TransposableTracker(DrawObj* obj) : GroupTracker(obj) {}
};

// Guitar grids: the grid's top-left point and its size.
class ZOREDUV_EXPORT GuitarTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit GuitarTracker(DrawObj* obj);
    QPoint position() const { return m_pos; }
    QSize gridSize() const { return m_size; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    void setHandlePos(int handle, const QPoint& point) override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    QPoint m_pos;
    QSize m_size;
};

// Simple texts: the reference point and the text's rectangle relative to it;
// a centred text always shows ticks at its middle.
class ZOREDUV_EXPORT SimpleTextTracker : public TrackerItem
{
    Q_OBJECT

public:
    explicit SimpleTextTracker(DrawObj* obj);
    QPoint refPoint() const { return m_ref; }
    QRect textRect() const { return m_textRect; }
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    void setHandlePos(int handle, const QPoint& point) override;

protected:
    void syncFrom(const DrawObj* obj) override;

private:
    QPoint m_ref;
    QRect m_textRect;
    bool m_centred = false;
};
