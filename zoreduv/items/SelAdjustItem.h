#pragma once

#include "items/BaseItem.h"
#include "zoreduv_global.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

// The flag-shaped marker at one end of a note selection ("Selektionsmarker"):
// the user grabs it and drags that end; the view's mouse handling does the
// dragging, the item only becomes the mouse grabber. It shows the voice
// number in a circle when it has one and clears its owner's slot when it
// dies.
class ZOREDUV_EXPORT SelAdjustItem : public BaseItem
{
public:
    // end: which end of the selection; downwards 0 stands the marker above
    // its anchor (the point its tip touches), else it hangs below; voice
    // negative shows no number.
    SelAdjustItem(int end, int downwards, int voice, const QPointF& anchor, SelAdjustItem** ownerSlot,
                  QGraphicsItem* parent);
    ~SelAdjustItem() override;

    int end() const { return m_end; }
    int voice() const { return m_voice; }
    bool isHovered() const { return m_hovered; }
    QPainterPath outline() const { return m_outline; }
    // Where the voice circle sits and its radius (scene units); no circle without a voice.
    bool voiceCircle(QPointF& centre, double& radius) const;

    QRectF boundingRect() const override { return m_bounds; }
    QPainterPath shape() const override { return m_hitShape; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_end;
    int m_downwards;
    int m_voice;
    QPointF m_anchor;
    SelAdjustItem** m_ownerSlot;   // not owned
    QPen m_pen;
    QBrush m_brush;
    QColor m_numberColor;
    QPainterPath m_outline;
    QPainterPath m_hitShape;
    QRectF m_bounds;
    bool m_hovered = false;
};
