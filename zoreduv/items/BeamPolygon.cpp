/*
 * Computes a slanted band, optionally cut to a horizontal range.
 */
#include "items/BeamPolygon.h"

QPolygonF beamPolygon(double x1, double y1, double x2, double y2, double thickness, double lo, double hi)
{
    if (lo < hi && x1 <= lo && x2 >= hi && x2 > x1) {
        const double d = y2 - y1;
        const double w = x2 - x1;
        // Both ends are interpolated before x1 and x2 change, so the slope is kept.
        y2 -= (x2 - hi) * d / w;
        y1 += (lo - x1) * d / w;
        x1 = lo;
        x2 = hi;
    }
    QPolygonF polygon;
    polygon << QPointF(x1, y1) << QPointF(x2, y2) << QPointF(x2, y2 + thickness) << QPointF(x1, y1 + thickness);
    return polygon;
}
