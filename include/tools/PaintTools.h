#pragma once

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
// Mixes the channels linearly and sets the given alpha (0..255).
QColor blendColorsAlpha(double t, const QColor& a, const QColor& b, int alpha);

// Scales a point-size font by its point size, otherwise its pixel size
// (rounded, at least 1).
void scaleFont(QFont& font, double factor);
// Sets the largest pixel size from max(maxPixels, minPixels) down to minPixels
// (at least 1) at which text fits into width; false when none fits (the font
// then has minPixels).
bool fitFontPixelSize(QFont& font, const QString& text, int width, int maxPixels, int minPixels);

// Draws one line through the painter's line-list drawing.
void drawLine(QPainter* painter, double x1, double y1, double x2, double y2);
