#pragma once

#include "zoreduv_global.h"

#include "items/MouseHandleItem.h"

class TSelection;

// The marker of a stave collision: a small warning sign between two staves of
// a page where the automatic placement found no room for all objects. A click
// asks the document to widen the distance between the two staves.
class ZOREDUV_EXPORT CollisionItem : public MouseHandleItem
{
    Q_OBJECT

public:
    CollisionItem(ZoreduvViewImpl* view, int upperSystem, int upperStave, QGraphicsItem* pageItem);
    ~CollisionItem() override;

    int upperSystem() const { return m_upperSystem; }
    int upperStave() const { return m_upperStave; }
    // The selection a click on the marker works on: the view's selection when
    // it is a plain cursor on the marker's stave, else a cursor at the start
    // of that stave.
    TSelection markerSelection() const;

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ZoreduvViewImpl* m_view;   // not owned
    int m_upperSystem;
    int m_upperStave;
};
