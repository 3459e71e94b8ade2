/*
 * Measures text once per font and string and answers later requests from hash tables. Both extent
 * queries go through metrics(), which runs the clean-up check, then looks in the small array of
 * recent fonts, then in m_fonts, and measures the font's line metrics only if both fail. The
 * recent array holds pointers into m_fonts, so the two must be emptied together.
 */
#include "fontcache/FontMetrCache.h"

#include "utility/TimeFunctions.h"

#include <QDebug>
#include <QFontMetrics>
#include <QFontMetricsF>

FontMetrCache& FontMetrCache::instance()
{
    // A local static of a function that is not inline: each deliverable that
    // carries this code has its own cache.
    static FontMetrCache cache;
    return cache;
}

// Starting from the present time puts the first clean-up check a full interval after construction.
FontMetrCache::FontMetrCache()
    : m_lastCheck(VezEdaviv::elapsedSecs())
{
}

FontMetrCache::~FontMetrCache()
{
    for (Metrics& entry : m_fonts) {
        delete entry.strings;
        delete entry.advances;
    }
}

void FontMetrCache::clear()
{
    for (Metrics& entry : m_fonts) {
        delete entry.strings;
        delete entry.advances;
    }
    m_fonts.clear();
    for (int i = 0; i < RecentFonts; ++i)
        m_recentEntry[i] = nullptr;
}

const FontMetrCache::Metrics& FontMetrCache::remember(const QFont& font, Metrics& entry)
{
    // Slots are reused in turn: with 8 of them, the ninth font overwrites slot 0.
    m_recentFont[m_nextRecent] = font;
    m_recentEntry[m_nextRecent] = &entry;
    m_nextRecent = (m_nextRecent + 1) % RecentFonts;
    return entry;
}

void FontMetrCache::setCleanUp(int maxStrings, int checkIntervalSecs)
{
    m_maxStrings = maxStrings;
    m_checkInterval = checkIntervalSecs;
}

int FontMetrCache::stringCount() const
{
    // A string with both a box and an advance counts twice.
    int count = 0;
    for (const Metrics& entry : m_fonts)
        count += (entry.strings ? entry.strings->size() : 0) + (entry.advances ? entry.advances->size() : 0);
    return count;
}

void FontMetrCache::checkCleanUp()
{
    if (m_maxStrings == 0 || m_checkInterval == 0)
        return;
    const double now = VezEdaviv::elapsedSecsCoarse();
    // With a last check at 100 s and an interval of 600 s, nothing happens until the clock passes
    // 700 s.
    if (!(now > m_lastCheck + m_checkInterval))
        return;
    if (stringCount() > m_maxStrings) {
        // The tables are emptied, not deleted, so the table pointers in the entries stay valid and
        // the line metrics need no new measurement.
        for (Metrics& entry : m_fonts) {
            if (entry.strings)
                entry.strings->clear();
            if (entry.advances)
                entry.advances->clear();
        }
        qDebug() << "FontMetrCache: cleaning up";
    }
    // Also set when nothing was emptied, so this check counts the strings at most once per
    // interval.
    m_lastCheck = now;
}

const FontMetrCache::Metrics& FontMetrCache::metrics(const QFont& font)
{
    checkCleanUp();
    for (int i = 0; i < RecentFonts; ++i) {
        if (m_recentEntry[i] && m_recentFont[i] == font)
            return *m_recentEntry[i];
    }
    auto it = m_fonts.find(font);
    if (it != m_fonts.end() && it->strings)
        return remember(font, *it);
    const QFontMetricsF fm(font);
    Metrics entry;
    entry.height = fm.height();
    entry.ascent = fm.ascent();
    entry.descent = fm.descent();
    entry.strings = new StringTable;
    entry.advances = new AdvanceTable;
    if (it == m_fonts.end())
        it = m_fonts.insert(font, entry);
    else
        *it = entry;
    return remember(font, *it);
}

QRectF FontMetrCache::boundingRect(const QString& text, const QFont& font)
{
    StringTable* strings = metrics(font).strings; // runs the clean-up check
    QRectF rect(0, 0, -1, -1); // a negative width: not cached yet
    auto it = strings->constFind(text);
    if (it != strings->constEnd())
        rect = *it;
    // A width of 0, as for an empty string, counts as cached.
    if (rect.width() >= 0)
        return rect;
    rect = QFontMetricsF(font).boundingRect(text);
    strings->insert(text, rect);
    return rect;
}

int FontMetrCache::horizontalAdvance(const QString& text, const QFont& font)
{
    AdvanceTable* advances = metrics(font).advances; // runs the clean-up check
    auto it = advances->constFind(text);
    if (it != advances->constEnd())
        return *it;
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    advances->insert(text, advance);
    return advance;
}
