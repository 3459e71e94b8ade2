/*
 * Builds a chord grid once, in the constructor; afterwards the item is merely painted or
 * recoloured. The constructor turns the stored spacing codes into scene points, moves the item to
 * the grid's top left corner and gathers lines, nut, dots and crosses in m_gridPath. Open-string
 * circles become child items instead, since paint fills the path with m_brush and would fill them
 * too. The path and the circles use the same pen settings, so a colour change has to reach both.
 */
#include "items/GuitarItem.h"

#include "drawobj/CGuitarObj.h"
#include "items/GraphicItemSupport.h"
#include "items/MusicGlyphs.h"
#include "view/ItemBuildContext.h"
#include "view/ItemSupport.h"

#include <QGraphicsEllipseItem>
#include <QPainter>
#include <QVector>

#include <algorithm>

GuitarItem::GuitarItem(CGuitarObj* guitar, const ItemBuildContext& context, const QPoint* offset)
    : DrawObjItemS(guitar, context), m_guitar(guitar)
{
    graphicitem::objectColors(quint32(guitar->color), context, m_fgColor, m_bgColor);
    const QColor colour = childColor();
    const int l = graphicitem::lineDistance(guitar);

    QPoint origin = guitar->AnchorPoint(false);
    if (offset) {
        origin += *offset;
    } else {
        // Without an offset, ApplyMinDistY may move the bounding rectangle vertically, and the
        // origin takes over the same shift. A given offset is added as it is, with no such
        // fitting.
        QRect bounds;
        guitar->BoundingRect(bounds, context.host);
        QRect fitted = bounds;
        guitar->ApplyMinDistY(fitted, bounds.center().y() < guitar->AnchorPoint(false).y());
        origin.ry() += fitted.top() - bounds.top();
    }

    const int n = guitar->StringCount();
    const int f = guitar->FretCount();
    const bool vertical = guitar->Vertical();
    // With both gap codes 0, s is 16 and F is (32 + 1) / 2 = 16, giving square cells; a fret code
    // of 1 gives F = 24. These are stored units until ScaleToStave converts the points.
    const int s = 16 + 8 * guitar->StringGapCode();
    const int F = (s * (guitar->FretGapCode() + 2) + 1) / 2;
    // One grid point per string and per fret line, at least two.
    const int count = std::max({n, f + 1, 2});
    QVector<QPoint> P(count);
    // A vertical grid reads string positions from x and fret positions from y. A horizontal one
    // swaps them and counts strings upwards, so P[n - 1] holds the top string.
    for (int i = 0; i < count; ++i) {
        const QPoint stored = vertical ? QPoint(guitar->pos.x() + i * s, guitar->pos.y() + i * F)
                                       : QPoint(guitar->pos.x() + i * F, guitar->pos.y() + (n - 1 - i) * s);
        P[i] = guitar->ScaleToStave(stored) + origin;
    }
    // The n == 0 test keeps P[n - 1] from being indexed at -1.
    const QPoint at = vertical || n == 0 ? P[0] : QPoint(P[0].x(), P[n - 1].y());
    setPos(at);
    for (QPoint& p : P)
        p -= at;

    const int S = guitar->ScaleValue(s);
    const int r = qMax(1, (S + 2) / 3);
    const int half = (S + 1) / 2;
    const int t = guitar->ScaleValue(8);
    const int w1 = qMax(1, l / 10);
    m_pen = QPen(colour, w1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_brush = QBrush(colour);

    if (n > 0) {
        const auto line = [this](double x1, double y1, double x2, double y2) {
            m_gridPath.moveTo(x1, y1);
            m_gridPath.lineTo(x2, y2);
        };
        const auto openCircle = [this](double cx, double cy, int radius) {
            auto* circle = new QGraphicsEllipseItem(cx - radius, cy - radius, 2 * radius, 2 * radius, this);
            circle->setPen(m_pen);
            circle->setBrush(Qt::NoBrush);
            addRect(circle->boundingRect());
        };
        const auto cross = [this, line, r, w1](double cx, double cy) {
            const double g = (3 * r) / 4 - w1 / 2;
            line(cx - g, cy - g, cx + g, cy + g);
            line(cx - g, cy + g, cx + g, cy - g);
        };
        if (vertical) {
            // Open strings run on half a fret gap past the last fret line. P[1] exists even
            // without frets, as count is at least 2.
            const int B = P[f].y() + (guitar->OpenStrings() ? (P[1].y() - P[0].y()) / 2 : 0);
            for (int i = 0; i < n; ++i)
                line(P[i].x(), P[0].y(), P[i].x(), B);
            for (int i = 0; i <= f; ++i)
                line(P[0].x(), P[i].y(), P[n - 1].x(), P[i].y());
            if (guitar->ThickNut())
                m_gridPath.addRect(P[0].x(), P[0].y() - t, P[n - 1].x() - P[0].x(), t);
            const int m = P[0].y() - r - w1 - (guitar->ThickNut() ? t : 0);
            for (int j = 0; j < n; ++j) {
                // Mark 1 is a circle outside the grid, 2 to f + 1 a dot half a string gap before
                // fret line v - 1, and 15 a cross. With four frets, mark 3 lands just before P[2].
                const int v = guitar->marks[j];
                if (v == 1)
                    openCircle(P[j].x(), m, r);
                else if (v >= 2 && v <= f + 1)
                    m_gridPath.addEllipse(QPointF(P[j].x(), P[v - 1].y() - half), r, r);
                else if (v == 15)
                    cross(P[j].x(), m);
            }
        } else {
            const int B = P[f].x() + (guitar->OpenStrings() ? (P[1].x() - P[0].x()) / 2 : 0);
            for (int i = 0; i < n; ++i)
                line(P[0].x(), P[i].y(), B, P[i].y());
            for (int i = 0; i <= f; ++i)
                line(P[i].x(), P[0].y(), P[i].x(), P[n - 1].y());
            if (guitar->ThickNut())
                m_gridPath.addRect(P[0].x() - t, P[n - 1].y(), t, P[0].y() - P[n - 1].y());
            const int m = P[0].x() - r - w1 - (guitar->ThickNut() ? t : 0);
            for (int j = 0; j < n; ++j) {
                const int v = guitar->marks[j];
                if (v == 1)
                    openCircle(m, P[j].y(), r);
                else if (v >= 2 && v <= f + 1)
                    m_gridPath.addEllipse(QPointF(P[v - 1].x() - half, P[j].y()), r, r);
                else if (v == 15)
                    cross(m, P[j].y());
            }
        }
    }
    const QRectF grid = m_gridPath.boundingRect();
    QRectF rect = m_rect.isEmpty() ? grid : (grid.isEmpty() ? m_rect : m_rect.united(grid));
    m_rect = rect.adjusted(-50, -50, 50, 50);
    m_path = QPainterPath();
    m_path.addRect(m_rect);
}

GuitarItem::~GuitarItem() = default;

void GuitarItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    DrawObjItemS::paint(painter, option, widget);
    PenGuard pen(painter, m_pen);
    BrushGuard brush(painter, m_brush);
    painter->drawPath(m_gridPath);
}

void GuitarItem::setChildColor(const QColor& color, bool)
{
    m_pen.setColor(color);
    m_brush.setColor(color);
    // Each circle holds its own copy of the pen, so changing m_pen alone would leave it in the old
    // colour.
    for (QGraphicsItem* child : childItems()) {
        if (auto* circle = dynamic_cast<QGraphicsEllipseItem*>(child))
            circle->setPen(m_pen);
    }
    update();
}
