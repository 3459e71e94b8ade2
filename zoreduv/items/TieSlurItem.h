#pragma once

#include "zoreduv_global.h"

#include "items/BaseItem.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class NChord;
class SlurTieShape;

// The thicknesses of a tie or slur line style at a line distance ld (scene
// units): at the ends, in the middle, and whether the line is solid.
struct LineStyleWidths
{
    int endThickness = 1;
    int midThickness = 1;
    bool solid = true;
};
ZOREDUV_EXPORT LineStyleWidths lineStyleWidths(const SlurTieShape& style, int ld);
// The dash period of a style stretched so that whole dashes fit a curve of
// horizontal extent length (scene units).
ZOREDUV_EXPORT double stretchedDashPeriod(const SlurTieShape& style, int ld, double length);

// A filled Bézier band, thin at its ends and thick in the middle, optionally
// cut into dashes aligned to the item's origin.
class ZOREDUV_EXPORT TieSlurItem : public QGraphicsItem
{
public:
    TieSlurItem(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3, const QColor& color,
                int endThickness, int midThickness, bool dashed, double period, int dashPercent,
                QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override { return m_path; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isDashed() const { return m_dashed; }
    QPainterPath path() const { return m_path; }

    // The band's outline computed afresh: the item's path for these inputs.
    // Items whose outline needs path operations (a curve bent beyond its ends
    // is united with a second outline, a dashed one cut into dashes) share it
    // through a cache of this thread that holds each exact input once.
    static QPainterPath bandPath(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                                 int endThickness, int midThickness, bool dashed, double period, int dashPercent);
    static void clearBandCache();
    static int bandCacheSize();

private:
    QRectF m_rect;
    QPainterPath m_path;
    bool m_dashed;
    QColor m_color;
};

// The tie of one note head, a child of its chord item.
class ZOREDUV_EXPORT TieItem : public BaseItem
{
public:
    TieItem(NChord* note, int ld, int y, int x1, int x2, bool above, const QColor& color, const SlurTieShape& style,
            QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setColor(const QColor& color);
    TieSlurItem* curve() const { return m_curve; }
    bool isHovered() const { return m_hovered; }
    // The chord whose note head the tie starts at.
    NChord* note() const { return m_note; }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    NChord* m_note;   // not owned
    bool m_hovered = false;
    QRectF m_rect;
    TieSlurItem* m_curve = nullptr;
};
