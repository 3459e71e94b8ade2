/*
 * Paints colour swatches, mixes colours and fits fonts to a given space. Both blend functions pass
 * their factor through one clamp, so a factor outside 0..1 cannot extrapolate a channel. Swatches
 * share a function-local map from which nothing is removed. Font changes are written into the
 * caller's QFont, which must still be set on a painter or widget to show.
 */
#include "tools/PaintTools.h"

#include "tools/Tools.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

QHash<QRgb, QIcon>& paintToolsIconCache()
{
    static QHash<QRgb, QIcon> cache;
    return cache;
}

double paintToolsClampT(double t)
{
    // NaN compares false with everything, so what min and max return for it hinges on argument
    // order; this test settles it.
    if (std::isnan(t))
        return 0.0;
    return std::max(0.0, std::min(t, 1.0));
}

} // namespace

QIcon colorIcon(const QColor& color, bool cache)
{
    QHash<QRgb, QIcon>& icons = paintToolsIconCache();
    const QRgb key = color.rgba();
    const auto it = icons.constFind(key);
    if (it != icons.constEnd())
        return it.value();

    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    {
        // Scoped so that painting has ended before QIcon takes the pixmap.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(64, 64), 48, 48);
    }
    QIcon icon(pixmap);
    if (cache)
        icons.insert(key, icon);
    return icon;
}

QColor blendColors(double t, const QColor& a, const QColor& b)
{
    t = paintToolsClampT(t);
    const double alpha = t * b.alphaF() + (1.0 - t) * a.alphaF();
    // Transparent a, opaque b, t = 0.5: alpha is 0.5 and d = 0.5 / 0.5 = 1, so the result is b's
    // pure colour at half opacity. With alpha 0 the division would be 0 / 0, hence plain t.
    const double d = alpha > 0.0 ? t * b.alphaF() / alpha : t;
    return QColor::fromRgbF(d * b.redF() + (1.0 - d) * a.redF(), d * b.greenF() + (1.0 - d) * a.greenF(),
                            d * b.blueF() + (1.0 - d) * a.blueF(), alpha);
}

QColor blendColorsAlpha(double t, const QColor& a, const QColor& b, int alpha)
{
    t = paintToolsClampT(t);
    QColor c = QColor::fromRgbF((1.0 - t) * a.redF() + t * b.redF(), (1.0 - t) * a.greenF() + t * b.greenF(),
                                (1.0 - t) * a.blueF() + t * b.blueF());
    c.setAlpha(std::max(0, std::min(alpha, 255)));
    return c;
}

void scaleFont(QFont& font, double factor)
{
    // pointSizeF() is -1 for a font whose size was set in pixels.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(std::max(1, roundToInt(font.pixelSize() * factor)));
}

bool fitFontPixelSize(QFont& font, const QString& text, int width, int maxPixels, int minPixels)
{
    minPixels = std::max(minPixels, 1);
    // Searching downward makes the first size that fits the largest one.
    for (int px = std::max(maxPixels, minPixels); px >= minPixels; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return true;
    }
    return false;
}

void drawLine(QPainter* painter, double x1, double y1, double x2, double y2)
{
    const QLineF line(x1, y1, x2, y2);
    painter->drawLines(&line, 1);
}
