#pragma once

#include "zoreduv_global.h"

class QPainter;
class QRectF;

namespace VezEdaviv {

// Paints the handle with which a stave distance is dragged in the score view:
// a panel in `rect` with up to three grooved grips around `gripCentreY`.
// cutSides: bit 1 cuts the right corners, bit 2 the left ones (45 degrees).
// The grip pitch, height and inset are in the painter's units; with a pitch
// or a grip height of 0 only the panel is painted. The painter's state is
// restored afterwards.
ZOREDUV_EXPORT void paintDragHandle(QPainter* painter, const QRectF& rect, int cutSides, bool pressed,
                                    double gripCentreY, double gripPitch, double gripHeight,
                                    double gripInset, bool active, bool noFrame);

} // namespace VezEdaviv
