/*
 * Paints a drag handle in two layers: first the panel, with square or cut corners, then up to
 * three grips as nested light and dark outlines that look engraved. The grip rectangles are worked
 * out before the panel, because the cut corners shorten the grips they reach. The brush chosen for
 * the panel is also the base from which the groove colours are mixed.
 */
#include "view/PaintDragHandle.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

// Weighted mix per channel in integers, alpha 255 (the toolkit's colour mix).
static QColor paintDragHandleMix(int a, const QColor& colorA, int b, const QColor& colorB)
{
    const int sum = a + b;
    // Two zero weights would divide by zero, so the second colour is returned unmixed.
    if (sum == 0)
        return QColor(colorB.red(), colorB.green(), colorB.blue());
    return QColor((a * colorA.red() + b * colorB.red()) / sum,
                  (a * colorA.green() + b * colorB.green()) / sum,
                  (a * colorA.blue() + b * colorB.blue()) / sum, 255);
}

// x of a 45-degree corner cut of depth `cut` at height y, measured inwards
// from the side; negative where the cut does not reach y.
static double paintDragHandleCutDepth(double y, double top, double bottom, double cut)
{
    if (cut <= 0)
        return -1;
    // With top 0 and a cut of 10, y 4 lies 6 units deep in the cut, and from y 10 on the side is
    // straight. The bottom corner mirrors this.
    if (y < top + cut)
        return top + cut - y;
    if (y > bottom - cut)
        return y - (bottom - cut);
    return -1;
}

void paintDragHandle(QPainter* painter, const QRectF& r, int cutSides, bool pressed, double gripCentreY,
                     double gripPitch, double gripHeight, double gripInset, bool active, bool noFrame)
{
    if (!painter)
        return;
    painter->save();

    // 1. Number of grips.
    const double step = gripPitch + gripHeight;
    // A panel 50 high with pitch 6 and grip height 3 has room for 5 steps, which the next line
    // limits to 3. A step of 0 or less gives one grip.
    int n = step > 0 ? int(std::floor(r.height() / step)) : 1;
    n = std::max(1, std::min(3, n));

    // 2. Grip rectangles.
    struct Grip { QRectF rect; bool cutRight; };
    QVector<Grip> grips;
    for (int i = 0; i < n; ++i) {
        // Centres the group and rounds once, so the spacing stays even. Centre 50, height 3, pitch
        // 6 and three grips give tops of 43, 49 and 55.
        const double top = std::floor(gripCentreY - gripHeight / 2 - (n - 1) * gripPitch / 2 + 0.5)
                           + i * gripPitch;
        const double left = r.left() + gripInset;
        const double right = r.left() + r.width() - gripInset;
        grips.append({ QRectF(QPointF(left, top), QPointF(right, top + gripHeight)), false });
    }

    // 3. Brush and pen.
    painter->setBrush(pressed ? QColor(210, 210, 210) : QColor(240, 240, 240));
    painter->setPen(QPen(active ? QColor(Qt::black) : QColor(192, 192, 192), 0));

    // 4. Panel.
    const double left = r.left();
    const double top = r.top();
    const double right = left + r.width();
    const double bottom = top + r.height();
    if (cutSides != 0) {
        // The cut is half the width, rounded down. At width 20 with both sides cut, the two top
        // points meet in the middle and the panel ends in a tip. A side without a cut has depth 0,
        // so its corner stays square.
        const double u = std::floor(r.width() / 2);
        const double c1 = (cutSides & 1) ? u : 0;
        const double c2 = (cutSides & 2) ? u : 0;
        const QPolygonF panel({ QPointF(left, top + c2), QPointF(left + u, top), QPointF(right - u, top),
                                QPointF(right, top + c1), QPointF(right, bottom - c1),
                                QPointF(right - u, bottom), QPointF(left + u, bottom),
                                QPointF(left, bottom - c2) });
        if (!noFrame)
            painter->drawPolygon(panel);
        // Grips the cut reaches end on the cut, minus the inset.
        for (Grip& grip : grips) {
            // The depth at the grip's middle height stands for the whole grip. A depth of 4 with
            // inset 2 moves the left end to 6 units inside the panel.
            const double centre = grip.rect.center().y();
            const double depthLeft = paintDragHandleCutDepth(centre, top, bottom, c2);
            if (depthLeft >= 0)
                grip.rect.setLeft(std::max(grip.rect.left(), left + depthLeft + gripInset));
            const double depthRight = paintDragHandleCutDepth(centre, top, bottom, c1);
            if (depthRight >= 0 && right - depthRight - gripInset < grip.rect.right()) {
                grip.rect.setRight(right - depthRight - gripInset);
                // Remembered so that the inner outlines below keep this right end instead of
                // stepping inwards.
                grip.cutRight = true;
            }
        }
    } else if (active) {
        if (!noFrame)
            painter->drawRect(QRectF(r.left(), r.top(), r.width(), r.height() - 1));
    } else if (!noFrame) {
        // The inactive panel gets only its side lines and stays open at the top and bottom.
        painter->fillRect(r, painter->brush());
        painter->drawLine(QPointF(left, top), QPointF(left, bottom));
        painter->drawLine(QPointF(right, top), QPointF(right, bottom));
    }

    // 5.
    if (gripPitch == 0 || gripHeight == 0) {
        // This early exit needs its own restore to match the save at the start.
        painter->restore();
        return;
    }

    // 6. Groove colours.
    const QColor base = painter->brush().color();
    // On a base of 240 the dark tone is 180 when inactive (1 part black to 3 base) and 102 when
    // active (4 to 3). The light tone is 250.
    const QColor dark = paintDragHandleMix((active ? 3 : 0) + 1, QColor(Qt::black), 3, base);
    const QColor light = paintDragHandleMix(2, QColor(Qt::white), 1, base);

    // 7. Grooves, outline by outline from the grip rectangle inwards.
    painter->setBrush(Qt::NoBrush);
    for (const Grip& grip : qAsConst(grips)) {
        // Grips run from top to bottom, so one above the panel is skipped, while the first one
        // below it ends the loop.
        if (r.top() >= grip.rect.bottom() - 1)
            continue;
        if (r.bottom() <= grip.rect.top() + 1)
            break;
        // The level counts outlines in tenths. Grip height 3 gives 13: one outline at full
        // strength, then a last one at level 3, mixed from 3 parts groove colour and 7 parts base.
        // Grip height 2 gives 10, a single full outline.
        int level = std::max(10, int((gripHeight + 1) * 10 / 3));
        QRectF g = grip.rect;
        // Stops a narrow grip before its rectangle turns inside out.
        while (g.width() >= 0 && g.height() >= 0) {
            QColor darkColor = dark;
            QColor lightColor = light;
            const bool last = level <= 10;
            if (level < 10) {
                darkColor = paintDragHandleMix(level, dark, 10 - level, base);
                lightColor = paintDragHandleMix(level, light, 10 - level, base);
            }
            painter->setPen(QPen(darkColor, 0));
            painter->drawPolyline(QPolygonF({ g.bottomLeft(), g.topLeft(), g.topRight() }));
            painter->setPen(QPen(lightColor, 0));
            painter->drawPolyline(QPolygonF({ g.bottomLeft(), g.bottomRight(), g.topRight() }));
            if (last)
                break;
            g.setLeft(g.left() + 1);
            g.setTop(g.top() + 1);
            g.setBottom(g.bottom() - 1);
            if (!grip.cutRight)
                g.setRight(g.right() - 1);
            level -= 10;
        }
    }
    painter->restore();
}

} // namespace VezEdaviv
