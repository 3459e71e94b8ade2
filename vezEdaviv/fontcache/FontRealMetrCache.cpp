/*
 * Keeps the ink rectangle of each measured string, per font, so that a repeated request need not
 * build the outline again. boundingRect runs the clean-up check, gets the font's table from
 * strings(), which creates it on first use, and builds a painter path only for a string not found
 * there. Recent fonts are found by comparison before the hash is asked; their table pointers must
 * be dropped when the tables are deleted, as clear() does.
 */
#include "fontcache/FontRealMetrCache.h"

#include "utility/TimeFunctions.h"

#include <QDebug>
#include <QPainterPath>

FontRealMetrCache& FontRealMetrCache::instance()
{
    // A local static of a function that is not inline: each deliverable that
    // carries this code has its own cache.
    static FontRealMetrCache cache;
    return cache;
}

FontRealMetrCache::FontRealMetrCache()
    : m_lastCheck(VezEdaviv::elapsedSecs())
{
}

FontRealMetrCache::~FontRealMetrCache()
{
    qDeleteAll(m_fonts);
}

void FontRealMetrCache::clear()
{
    qDeleteAll(m_fonts);
    m_fonts.clear();
    for (int i = 0; i < RecentFonts; ++i)
        m_recentStrings[i] = nullptr;
}

void FontRealMetrCache::setCleanUp(int maxStrings, int checkIntervalSecs)
{
    m_maxStrings = maxStrings;
    m_checkInterval = checkIntervalSecs;
}

int FontRealMetrCache::stringCount() const
{
    int count = 0;
    for (const StringTable* strings : m_fonts)
        count += strings ? strings->size() : 0;
    return count;
}

void FontRealMetrCache::checkCleanUp()
{
    if (m_maxStrings == 0 || m_checkInterval == 0)
        return;
    const double now = VezEdaviv::elapsedSecsCoarse();
    if (!(now > m_lastCheck + m_checkInterval))
        return;
    if (stringCount() > m_maxStrings) {
        // The tables stay allocated because m_recentStrings may still point to them.
        for (StringTable* strings : qAsConst(m_fonts)) {
            if (strings)
                strings->clear();
        }
        qDebug() << "FontRealMetrCache: cleaning up";
    }
    m_lastCheck = now;
}

FontRealMetrCache::StringTable* FontRealMetrCache::strings(const QFont& font)
{
    for (int i = 0; i < RecentFonts; ++i) {
        if (m_recentStrings[i] && m_recentFont[i] == font)
            return m_recentStrings[i];
    }
    // operator[] inserts a null pointer for an unknown font; the reference lets the new table be
    // stored without a second lookup.
    StringTable*& entry = m_fonts[font];
    if (!entry)
        entry = new StringTable;
    m_recentFont[m_nextRecent] = font;
    m_recentStrings[m_nextRecent] = entry;
    m_nextRecent = (m_nextRecent + 1) % RecentFonts;
    return entry;
}

QRectF FontRealMetrCache::boundingRect(const QString& text, const QFont& font)
{
    checkCleanUp();
    StringTable* strings = this->strings(font);
    QRectF rect(0, 0, -1, -1); // a negative width: not cached yet
    auto it = strings->constFind(text);
    if (it != strings->constEnd())
        rect = *it;
    if (rect.width() >= 0)
        return rect;
    // Text without ink, such as a single space, leaves the path empty; its zero width still passes
    // the cached test above.
    QPainterPath path;
    path.addText(0.0, 0.0, font, text);
    rect = path.boundingRect();
    strings->insert(text, rect);
    return rect;
}
