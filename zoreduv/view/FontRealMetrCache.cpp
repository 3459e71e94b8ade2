#include "view/FontRealMetrCache.h"

#include <QPainterPath>

QRectF FontRealMetrCache::boundingRect(const QString& text, const QFont& font)
{
    const QString key = font.key() + QChar(0) + text;
    auto it = m_rects.constFind(key);
    if (it != m_rects.constEnd())
        return *it;
    // The outline of the text gives its ink rectangle at any size, also for
    // pixel sizes beyond what the raster metrics report exactly.
    QPainterPath path;
    path.addText(0.0, 0.0, font, text);
    const QRectF rect = path.boundingRect();
    m_rects.insert(key, rect);
    return rect;
}
