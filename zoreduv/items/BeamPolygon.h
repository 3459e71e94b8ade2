#pragma once

#include "zoreduv_global.h"

#include <QPolygonF>

// The band from (x1, y1) to (x2, y2) with vertical thickness t, clipped to
// [lo, hi] when lo < hi and the band reaches over both ends of that range.
ZOREDUV_EXPORT QPolygonF beamPolygon(double x1, double y1, double x2, double y2, double thickness, double lo = 0,
                                     double hi = 0);
