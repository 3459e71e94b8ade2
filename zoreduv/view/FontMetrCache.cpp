/*
 * Measures a font or a text on first request and answers repeats from two hashes, which grow until
 * clear().
 */
#include "view/FontMetrCache.h"

#include <QFontMetrics>

FontMetrCache::Metrics FontMetrCache::metrics(const QFont& font)
{
    const QString key = font.key();
    auto it = m_metrics.constFind(key);
    if (it != m_metrics.constEnd())
        return *it;
    const QFontMetrics fm(font);
    Metrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m_metrics.insert(key, m);
    return m;
}

QRect FontMetrCache::boundingRect(const QString& text, const QFont& font)
{
    // The null character keeps the font key and the text apart, so different pairs do not run
    // together into one key.
    const QString key = font.key() + QChar(0) + text;
    auto it = m_rects.constFind(key);
    if (it != m_rects.constEnd())
        return *it;
    const QFontMetrics fm(font);
    // With ascent 12 and height 15 the rectangle runs from -12 to 3 around the baseline.
    const QRect rect(0, -fm.ascent(), fm.horizontalAdvance(text), fm.height());
    m_rects.insert(key, rect);
    return rect;
}

void FontMetrCache::clear()
{
    m_metrics.clear();
    m_rects.clear();
}
