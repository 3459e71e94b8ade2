#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>

class QPainter;

namespace VezEdaviv {

// One laid-out piece of a music label: the text split into runs of ordinary
// text (in the base font) and single music-font glyphs that replace the
// characters flat (U+266D), sharp (U+266F) and delta (U+0394). Runs are
// placed left to right, each run's box starting where the previous one ends.
// Immutable after construction. Extents come from the toolkit's font extent
// caches; glyphs are measured and drawn where the glyph resolver puts them,
// and runFonts hold the resolved family.
class MusicText
{
public:
    MusicText(const QFont& font, const QString& text);

    QRectF bounds() const { return m_bounds; }
    // Draws every run in its font at origin + its position; the painter's
    // font is restored afterwards.
    void draw(QPainter* painter, const QPointF& origin) const;

    int pixelSize() const { return m_pixelSize; }
    // Run texts: ordinary text or the music-font code of a glyph.
    const QStringList& runs() const { return m_runs; }
    // Run texts as measured and drawn: glyph codes through the glyph resolver.
    const QStringList& drawnRuns() const { return m_drawnRuns; }
    const QVector<int>& glyphIndex() const { return m_glyphIndex; }
    const QVector<QFont>& runFonts() const { return m_runFonts; }
    const QVector<QPointF>& runPos() const { return m_runPos; }

    // The music font that holds the replacement glyphs.
    static QString musicFontFamily();

private:
    void layout();

    QFont m_font;
    int m_pixelSize = 1;
    QStringList m_runs;
    QStringList m_drawnRuns;
    QVector<int> m_glyphIndex;
    QVector<QFont> m_runFonts;
    QVector<QPointF> m_runPos;
    QRectF m_bounds;
};

} // namespace VezEdaviv
