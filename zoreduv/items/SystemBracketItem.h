#pragma once

#include "items/BaseItem.h"
#include "zoreduv_global.h"

#include <QColor>
#include <QPainterPath>

class System;
class TSelection;
class ZoreduvViewImpl;

// The bracket in front of a group of staves of a system: a curly brace, a
// square bracket (with hooked ends when the style has them) or a thin
// secondary bracket whose arms run to the system's start.
class ZOREDUV_EXPORT SystemBracketItem : public BaseItem
{
public:
    // x is the bracket's reference x, top and bottom the range it spans;
    // secondary counts only when curly is false.
    SystemBracketItem(System* system, ZoreduvViewImpl* key, int unit, int x, int top, int bottom, bool curly,
                      bool secondary, const QColor& color);
    ~SystemBracketItem() override;

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override { return m_path; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Ends the hover state; pops the status text only when the bracket was hovered.
    virtual void hoverOff();
    // The selection its context menu reports: the current one moved into the bracket's system.
    void buildSelection(TSelection& sel) const;

    System* system() const { return m_system; }
    ZoreduvViewImpl* key() const { return m_key; }
    QPainterPath path() const { return m_path; }
    QColor color() const { return m_color; }
    bool isHovered() const { return m_hovered; }
    // The colour the bracket is filled with in its current hover and selection state.
    QColor paintColor() const;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ZoreduvViewImpl* viewImpl() const;

    QPainterPath m_path;
    QRectF m_rect;
    QColor m_color;
    System* m_system;        // not owned
    ZoreduvViewImpl* m_key;  // not owned
    bool m_hovered = false;
    int m_penWidth = 0;
};
