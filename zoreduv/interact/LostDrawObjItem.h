#pragma once

#include "zoreduv_global.h"
#include "items/MouseHandleItem.h"

class DrawObj;
class QGraphicsItem;
class TSelection;
class ZoreduvViewImpl;

// The warning marker a page shows above the anchor of a graphic object whose
// item lies outside the page: hovering it lights the object up, a click
// selects the object (Ctrl toggles it in the selection) and a right click
// reports the lost object to the host.
class ZOREDUV_EXPORT LostDrawObjItem : public MouseHandleItem
{
    Q_OBJECT

public:
    LostDrawObjItem(ZoreduvViewImpl* view, int page, DrawObj* obj, QGraphicsItem* parent);
    ~LostDrawObjItem() override;

    DrawObj* drawObj() const { return m_drawObj; }
    // The object's item on the marker's page; null when it has none. Looked
    // up at every use: a drag rebuilds the items of the objects it moves.
    QGraphicsItem* targetItem() const;

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // The selection of the lost object alone; false when it cannot be made.
    bool targetSelection(TSelection& sel) const;
    // True when the lost object (the first entry of sel) is in cur's list.
    static bool contains(const TSelection& cur, const TSelection& sel);

    ZoreduvViewImpl* m_view;              // not owned
    DrawObj* m_drawObj;                   // not owned
    int m_page;
};
