#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>

// Tight ink rectangles of strings (the outline drawn at the origin), per font
// and string, measured once. One instance per deliverable, created on first
// use; GUI thread only. Clean-up as FontMetrCache: at most every
// checkInterval seconds, all string tables are emptied when they hold more
// than maxStrings strings.
class FontRealMetrCache
{
public:
    using StringTable = QHash<QString, QRectF>;

    static FontRealMetrCache& instance();

    // A cache of its own (tests); the program and the library use instance().
    FontRealMetrCache();
    ~FontRealMetrCache();
    FontRealMetrCache(const FontRealMetrCache&) = delete;
    FontRealMetrCache& operator=(const FontRealMetrCache&) = delete;

    // The bounding rectangle of a painter path with the string added at (0, 0).
    QRectF boundingRect(const QString& text, const QFont& font);

    int maxStrings() const { return m_maxStrings; }
    int checkInterval() const { return m_checkInterval; }
    // Forgets every font and string (a cold cache).
    void clear();
    // 0 for either switches the clean-up off.
    void setCleanUp(int maxStrings, int checkIntervalSecs);
    double lastCheck() const { return m_lastCheck; }
    int fontCount() const { return m_fonts.size(); }
    int stringCount() const;

private:
    void checkCleanUp();

    QHash<QFont, StringTable*> m_fonts;
    // The tables of the fonts asked for last (see FontMetrCache).
    static constexpr int RecentFonts = 8;
    QFont m_recentFont[RecentFonts];
    StringTable* m_recentStrings[RecentFonts] = {};
    int m_nextRecent = 0;
    StringTable* strings(const QFont& font);
    int m_maxStrings = 10000;
    int m_checkInterval = 600;
    double m_lastCheck = 0.0;
};
