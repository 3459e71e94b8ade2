/*
 * Mixes two colours and finds the largest font size at which a text fits a width.
 */
#include "paint/PaintBasics.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

QColor blendColorsAlpha(double t, const QColor& a, const QColor& b, int alpha)
{
    t = std::isnan(t) ? 0.0 : std::max(0.0, std::min(t, 1.0));
    QColor c = QColor::fromRgbF((1.0 - t) * a.redF() + t * b.redF(), (1.0 - t) * a.greenF() + t * b.greenF(),
                                (1.0 - t) * a.blueF() + t * b.blueF());
    // Replaces the opaque default; the alpha values of a and b play no part.
    c.setAlpha(std::max(0, std::min(alpha, 255)));
    return c;
}

bool fitFontPixelSize(QFont& font, const QString& text, int width, int maxPixels, int minPixels)
{
    minPixels = std::max(minPixels, 1);
    // Counting down makes the first fit the largest one. Raising the start to minPixels guarantees
    // at least one try.
    for (int px = std::max(maxPixels, minPixels); px >= minPixels; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return true;
    }
    return false;
}
