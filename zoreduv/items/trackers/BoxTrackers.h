#pragma once

#include "items/trackers/TrackerItem.h"

#include <QRect>
#include <QSize>

// The trackers of objects that are only moved, never deformed: no handles;
// the outline shows only when the object is flagged.

// What these trackers share: the outline is one rectangle, drawn only when
// flagged, and a drag of any handle moves the whole object with the pointer.
class ZOREDUV_EXPORT BoxTracker : public TrackerItem
{
    Q_OBJECT

public:
    using TrackerItem::TrackerItem;
    QPainterPath outlinePath() const override;
    void paintOutline(QPainter* painter, int mode) override;
    void setHandlePos(int handle, const QPoint& point) override;

protected:
    // The outlined rectangle in page coordinates.
    virtual QRect box() const = 0;
    // Moves the kept geometry by delta.
    virtual void moveBy(const QPoint& delta) = 0;
};

// Groups: the group's bounding rectangle.
class ZOREDUV_EXPORT GroupTracker : public BoxTracker
{
    Q_OBJECT

public:
    explicit GroupTracker(DrawObj* obj);
    QRect rect() const { return m_rect; }

protected:
    void syncFrom(const DrawObj* obj) override;
    QRect box() const override { return m_rect; }
    void moveBy(const QPoint& delta) override { m_rect.translate(delta); }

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
class ZOREDUV_EXPORT GuitarTracker : public BoxTracker
{
    Q_OBJECT

public:
    explicit GuitarTracker(DrawObj* obj);
    QPoint position() const { return m_pos; }
    QSize gridSize() const { return m_size; }

protected:
    void syncFrom(const DrawObj* obj) override;
    QRect box() const override { return QRect(m_pos, m_size); }
    void moveBy(const QPoint& delta) override { m_pos += delta; }

private:
    QPoint m_pos;
    QSize m_size;
};

// Simple texts: the reference point and the text's rectangle relative to it;
// a centred text always shows ticks at its middle.
class ZOREDUV_EXPORT SimpleTextTracker : public BoxTracker
{
    Q_OBJECT

public:
    explicit SimpleTextTracker(DrawObj* obj);
    QPoint refPoint() const { return m_ref; }
    QRect textRect() const { return m_textRect; }
    void paintOutline(QPainter* painter, int mode) override;

protected:
    void syncFrom(const DrawObj* obj) override;
    QRect box() const override { return m_textRect.translated(m_ref); }
    void moveBy(const QPoint& delta) override { m_ref += delta; }

private:
    QPoint m_ref;
    QRect m_textRect;
    bool m_centred = false;
};
