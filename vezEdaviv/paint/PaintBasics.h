#pragma once

#include <QColor>
#include <QString>

class QFont;

// Small paint helpers shared by the program's tools and the toolkit.

// Mixes a (t = 0) and b (t = 1) channel by channel, t limited to 0..1 (NaN
// gives 0), and sets the given alpha (0..255).
QColor blendColorsAlpha(double t, const QColor& a, const QColor& b, int alpha);

// Sets the largest pixel size from max(maxPixels, minPixels) down to minPixels
// (at least 1) at which text fits into width; false when none fits (the font
// then has minPixels).
bool fitFontPixelSize(QFont& font, const QString& text, int width, int maxPixels, int minPixels);
