#pragma once

#include "items/DrawObjItem.h"

class CPolygonObj;
class CRectEllipseObj;
class QAbstractGraphicsShapeItem;

// A rectangle, a rectangle with curved corners or an ellipse between the
// object's two points: one child shape with the outline pen and the fill.
// Without a line width it has no pen but is still hit near its edges.
class ZOREDUV_EXPORT RectEllipseItem : public DrawObjItemS
{
public:
    RectEllipseItem(CRectEllipseObj* shape, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~RectEllipseItem() override;

    // Recolours the border only; the fill keeps its own colour.
    void setChildColor(const QColor& color, bool visible) override;
    CRectEllipseObj* shapeObj() const { return m_shape; }
    QAbstractGraphicsShapeItem* child() const;

private:
    CRectEllipseObj* m_shape;   // not owned
};

// A closed polygon with its outline pen (round joins) and fill.
class ZOREDUV_EXPORT PolygonItem : public DrawObjItemS
{
public:
    PolygonItem(CPolygonObj* polygon, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~PolygonItem() override;

    // Recolours the border only; the fill keeps its own colour.
    void setChildColor(const QColor& color, bool visible) override;
    CPolygonObj* polygon() const { return m_polygon; }
    QAbstractGraphicsShapeItem* child() const;

private:
    CPolygonObj* m_polygon;   // not owned
};
