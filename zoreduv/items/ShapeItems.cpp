/*
 * Turns a drawing object into one Qt shape child, with a separate, wider path around it. Both
 * constructors first find the points in the scene, then move them by the given offset or by the
 * object's own minimum-distance rule, and place the item at the first point with the shape
 * relative to it. The child is not stored but looked up again among the child items, which is how
 * the border is recoloured later.
 */
#include "items/ShapeItems.h"

#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "items/GraphicItemSupport.h"
#include "items/MusicGlyphs.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPen>

namespace {

QAbstractGraphicsShapeItem* firstShapeChild(const QGraphicsItem* item)
{
    // Children of other kinds are skipped; the result is null when no shape is found, so callers
    // must test it.
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(child))
            return shape;
    }
    return nullptr;
}

void recolourBorder(const QGraphicsItem* item, const QColor& color)
{
    QAbstractGraphicsShapeItem* shape = firstShapeChild(item);
    if (!shape || shape->pen().style() == Qt::NoPen)
        return;
    // Changing a copy of the pen keeps its width, style and joins.
    QPen pen = shape->pen();
    pen.setColor(color);
    shape->setPen(pen);
}

} // namespace

// ---- rectangle and ellipse ----------------------------------------------------------------------

RectEllipseItem::RectEllipseItem(CRectEllipseObj* shape, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(shape, context), m_shape(shape)
{
    QPoint p1 = shape->ScenePos1();
    QPoint p2 = shape->ScenePos2();
    // A given offset is applied as it is, without the minimum-distance adjustment.
    if (offset) {
        p1 += *offset;
        p2 += *offset;
    } else {
        const QRect bounds = QRect(p1, p2).normalized();
        QRect fitted = bounds;
        // The last argument is true when the middle of the shape lies above the anchor. Just the
        // change of the top edge is used: if it goes from 300 to 250, both points move up by 50
        // and the size stays.
        shape->ApplyMinDistY(fitted, (p1.y() + p2.y()) / 2 < shape->AnchorPoint(false).y());
        const QPoint shift(0, fitted.top() - bounds.top());
        p1 += shift;
        p2 += shift;
    }
    // Placed at the corner of the first point.
    setPos(p1);
    // The second point may lie left of or above the first. With p1 (500, 300) and p2 (200, 700)
    // the item sits at p1 and the rectangle runs from (-300, 0) to (0, 400).
    const QRectF rect = QRectF(QPointF(0, 0), QPointF(p2 - p1)).normalized();

    graphicitem::objectColors(quint32(shape->color), context, m_fgColor, m_bgColor);
    const int l = graphicitem::lineDistance(shape);
    const int w = shape->lineWidth > 0 ? shape->ScaleLength(shape->lineWidth) : 0;
    // Width 0 needs an explicit NoPen, because Qt draws a zero-width pen as a hairline.
    const QPen pen = w > 0 ? QPen(childColor(), w) : QPen(Qt::NoPen);
    const QBrush brush = shape->filled ? QBrush(objectColor(quint32(shape->fillColor))) : QBrush(Qt::NoBrush);

    // Half the line plus 100 units of margin; the halving is in integers, so w 25 gives 112.
    const double c = w / 2 + 100;
    const QRectF grown = rect.adjusted(-c, -c, c, c);
    QAbstractGraphicsShapeItem* child = nullptr;
    if (shape->type == CRectEllipseObj::TypeEllipse) {
        child = new QGraphicsEllipseItem(rect, this);
        m_path.addEllipse(grown);
    } else if (shape->type == CRectEllipseObj::TypeRoundRect) {
        auto* rounded = new RoundedRectItem(rect, this);
        // The stored radius counts 64ths of the line distance: l 256 and radius 32 give about 128.
        const double radius = (l * shape->radius + 16) / 64;
        rounded->setRadius(radius);
        child = rounded;
        m_path.addRoundedRect(grown, radius, radius);
    } else {
        child = new QGraphicsRectItem(rect, this);
        m_path.addRect(grown);
    }
    child->setPen(pen);
    child->setBrush(brush);
    m_rect = child->boundingRect().adjusted(-100, -100, 100, 100);
    setFlag(ItemClipsToShape, true);
}

RectEllipseItem::~RectEllipseItem() = default;

QAbstractGraphicsShapeItem* RectEllipseItem::child() const
{
    return firstShapeChild(this);
}

void RectEllipseItem::setChildColor(const QColor& color, bool)
{
    recolourBorder(this, color);
}

// ---- polygon ------------------------------------------------------------------------------------

PolygonItem::PolygonItem(CPolygonObj* polygon, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(polygon, context), m_polygon(polygon)
{
    const QPoint anchor = polygon->AnchorPoint(false);
    QVector<QPoint> points;
    points.reserve(polygon->points.size());
    // The stored points are offsets from the anchor in stave-relative units.
    for (const QPoint& p : polygon->points)
        points.append(anchor + polygon->ScaleToStave(p));
    if (offset) {
        for (QPoint& p : points)
            p += *offset;
    } else if (!points.isEmpty()) {
        // The average height decides whether the polygon counts as above the anchor: y values 100,
        // 200 and 600 average 300, which is above an anchor at 400. The 64-bit sum avoids
        // overflow, and the check for an empty list avoids dividing by zero.
        qint64 sum = 0;
        for (const QPoint& p : points)
            sum += p.y();
        polygon->ApplyMinDistY(points.data(), points.size(), sum / points.size() < anchor.y());
    }
    // An empty polygon has no first point and is placed at the anchor.
    const QPoint origin = points.isEmpty() ? anchor : points.first();
    setPos(origin);
    QPolygonF shape;
    for (const QPoint& p : points)
        shape.append(QPointF(p - origin));

    graphicitem::objectColors(quint32(polygon->lineColor), context, m_fgColor, m_bgColor);
    const int w = polygon->lineWidth > 0 ? polygon->ScaleLength(polygon->lineWidth) : 0;
    const QPen pen = w > 0 ? QPen(childColor(), w, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin) : QPen(Qt::NoPen);
    auto* child = new QGraphicsPolygonItem(shape, this);
    child->setPen(pen);
    child->setBrush(polygon->filled ? QBrush(objectColor(quint32(polygon->fillColor))) : QBrush(Qt::NoBrush));

    QPainterPath closed;
    closed.addPolygon(shape);
    // Adding the polygon does not close it; without this the stroke would miss the edge from the
    // last point to the first.
    closed.closeSubpath();
    // The stroke is centred on the edge, so w 30 gives a width of 230 and reaches 115 outwards.
    // Uniting it with the closed path covers the inside even when there is no fill.
    const QPen wide(Qt::black, w + 200, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
    m_path = closed.united(graphicitem::strokeOf(closed, wide));
    m_rect = m_path.boundingRect();
    setFlag(ItemClipsToShape, true);
}

PolygonItem::~PolygonItem() = default;

QAbstractGraphicsShapeItem* PolygonItem::child() const
{
    return firstShapeChild(this);
}

void PolygonItem::setChildColor(const QColor& color, bool)
{
    recolourBorder(this, color);
}
