#pragma once

#include "zoreduv_global.h"
#include "items/MouseHandleItem.h"

class TrackerItem;

// A deformation handle of a tracker (counted from 1): a press, the moves and
// the release drive the tracker's handle drag. Made by the tracker only.
class ZOREDUV_EXPORT TrackerHandleItem : public MouseHandleItem
{
    Q_OBJECT

public:
    TrackerHandleItem(ZoreduvViewImpl* view, TrackerItem* tracker, int index);
    TrackerItem* tracker() const { return m_tracker; }
    int index() const { return m_index; }

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    TrackerItem* m_tracker;   // the parent item
    int m_index;
};

// The handle that shows the note object carrying a graphic object (index 0)
// or the end note of its note range (index 1); dragging it to another note
// proposes a new anchor.
class ZOREDUV_EXPORT TrackerAnchorItem : public MouseHandleItem
{
    Q_OBJECT

public:
    TrackerAnchorItem(TrackerItem* tracker, int index);
    TrackerItem* tracker() const { return m_tracker; }
    int index() const { return m_index; }

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    TrackerItem* m_tracker;   // the parent item
    int m_index;
};
