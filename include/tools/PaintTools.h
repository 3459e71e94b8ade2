#pragma once

// blendColorsAlpha and fitFontPixelSize live with the toolkit.
#include "paint/PaintBasics.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QFont;
class QPainter;

// A colour swatch: a filled, antialiased circle of radius 48 on a transparent
// 128 x 128 pixmap. Icons are kept in one process-wide map by ARGB value: a
// colour found there is answered from it; a new icon is stored only when
// cache is true. GUI thread only.
QIcon colorIcon(const QColor& color, bool cache = true);

// Mixes a (t = 0) and b (t = 1), t limited to 0..1 (NaN gives 0). The alpha
// mixes linearly; the colour channels by the alpha-weighted share of b, so a
// transparent colour contributes no hue.
QColor blendColors(double t, const QColor& a, const QColor& b);

// Scales a point-size font by its point size, otherwise its pixel size
// (rounded, at least 1).
void scaleFont(QFont& font, double factor);

// Draws one line through the painter's line-list drawing.
void drawLine(QPainter* painter, double x1, double y1, double x2, double y2);
