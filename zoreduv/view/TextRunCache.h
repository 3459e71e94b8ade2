#pragma once

#include "zoreduv_global.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

class QPainter;

// The glyph runs of one-line texts, laid out once per font, text and
// resolution and drawn again from there: a page holds hundreds of short
// texts of a few fonts (note heads, accidentals, syllables), and every page
// built anew paints all of them. Laying a text out costs more than drawing
// its glyphs, and the runs draw the same pixels as the painter's own text
// drawing: same layout, same glyph positions, same glyph cache.
//
// Only where that holds: the raster engine, a painter not set to paint right
// to left, texts without control characters and without characters that
// run from the right, fonts without lines under, over or through the text.
// Everything else is drawn as before by the caller.
// Application fonts added or removed empty the cache. GUI thread only.
class ZOREDUV_EXPORT TextRunCache
{
public:
    TextRunCache();
    ~TextRunCache();

    // The library's cache, made and ended with the library instance; null without one.
    static TextRunCache* shared();
    static void startShared();
    static void endShared();

    // Draws text with the painter's font and pen, its baseline at y = 0 of
    // the painter and its left end at x = 0, exactly as drawText at (0, 0)
    // does; with rectTop, as drawText into the empty rectangle at (0, rectTop)
    // with top alignment does, for a rectTop where the text's ascent puts the
    // baseline on y = 0 (the same drawing then). False, with nothing drawn,
    // where the runs may not stand in for the painter's drawing (see above).
    bool draw(QPainter* painter, const QString& text);
    bool draw(QPainter* painter, const QString& text, double rectTop);
    int size() const { return m_runs.size(); }
    void clear() { m_runs.clear(); }

private:
    struct Key
    {
        QFont font;
        QString text;
        int dpi;
        bool operator==(const Key& other) const
        {
            return dpi == other.dpi && text == other.text && font == other.font;
        }
    };
    friend uint qHash(const Key& key, uint seed) { return qHash(key.text, seed) ^ qHash(key.font, seed) ^ uint(key.dpi); }
    struct Runs
    {
        QVector<QGlyphRun> runs;   // positions from the layout's top left
        double ascent = 0.0;       // of the laid-out line
        bool usable = false;
    };
    const Runs* find(QPainter* painter, const QString& text);

    QHash<Key, Runs> m_runs;
    QObject m_context;   // ends the connection to the font database's changes
};
