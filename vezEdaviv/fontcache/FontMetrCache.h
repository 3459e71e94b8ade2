#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>

class TLogFont;

// Text extents per font and string, remembered so that each extent is
// measured once: the font's line metrics and the layout box of strings
// (QFontMetricsF) and the whole-pixel advance of strings (QFontMetrics). One instance per deliverable (the program and the score
// library each carry their own), created on first use; GUI thread only.
// The string tables grow without limit between clean-up checks; a check (at
// most every checkInterval seconds of the toolkit clock) empties all of them
// when they hold more than maxStrings strings; the line metrics stay.
class FontMetrCache
{
public:
    using StringTable = QHash<QString, QRectF>;
    using AdvanceTable = QHash<QString, int>;
    struct Metrics
    {
        double height = 0.0;
        double ascent = 0.0;
        double descent = 0.0;
        StringTable* strings = nullptr; // owned by the cache
        AdvanceTable* advances = nullptr; // owned by the cache

        // Whole pixels for callers that lay out in ints.
        int heightPx() const { return qRound(height); }
        int ascentPx() const { return qRound(ascent); }
        int descentPx() const { return qRound(descent); }
    };

    static constexpr int DefaultMaxStrings = 10000;
    static constexpr int DefaultCheckInterval = 600; // seconds

    static FontMetrCache& instance();

    // A cache of its own (tests); the program and the library use instance().
    FontMetrCache();
    ~FontMetrCache();
    FontMetrCache(const FontMetrCache&) = delete;
    FontMetrCache& operator=(const FontMetrCache&) = delete;

    const Metrics& metrics(const QFont& font);
    // The string's box as QFontMetricsF::boundingRect gives it (baseline origin).
    QRectF boundingRect(const QString& text, const QFont& font);
    // The string's advance as QFontMetrics::horizontalAdvance gives it.
    int horizontalAdvance(const QString& text, const QFont& font);
    // The same for a text of the score, whose font the score describes with
    // a font descriptor (font is the descriptor's QFont or the one the caller
    // draws with). Defined by the score library, which owns descriptors; the
    // program's copy of the cache has no descriptors and no such overload.
    QRectF boundingRect(const QString& text, const QFont& font, const TLogFont& descriptor);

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

    QHash<QFont, Metrics> m_fonts;
    // The entries of the fonts asked for last: labels ask for a handful of
    // fonts over and over, mostly copies of the same font objects, which
    // compare equal at once, far cheaper than hashing them. Replaced in turn.
    static constexpr int RecentFonts = 8;
    QFont m_recentFont[RecentFonts];
    Metrics* m_recentEntry[RecentFonts] = {};
    int m_nextRecent = 0;
    const Metrics& remember(const QFont& font, Metrics& entry);
    int m_maxStrings = DefaultMaxStrings;
    int m_checkInterval = DefaultCheckInterval;
    double m_lastCheck = 0.0;
};
