#pragma once

#include "items/DrawObjItem.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

class CGuitarObj;

// A guitar chord grid: strings, fret lines and the optional thick nut as one
// path with finger dots and crosses, and open strings as child circles.
class ZOREDUV_EXPORT GuitarItem : public DrawObjItemS
{
public:
    GuitarItem(CGuitarObj* guitar, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~GuitarItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setChildColor(const QColor& color, bool visible) override;
    CGuitarObj* guitar() const { return m_guitar; }
    QPen pen() const { return m_pen; }
    QPainterPath gridPath() const { return m_gridPath; }

private:
    QPen m_pen;
    QBrush m_brush;
    QPainterPath m_gridPath;
    CGuitarObj* m_guitar;   // not owned
};
