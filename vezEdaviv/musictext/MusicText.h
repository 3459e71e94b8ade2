#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVarLengthArray>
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

    const QFont& font() const { return m_font; }
    int pixelSize() const { return m_pixelSize; }
    int runCount() const { return m_runs.size(); }
    // Per run, in order: its text (ordinary text or the music-font code of a
    // glyph), the text as measured and drawn (glyph codes through the glyph
    // resolver), the row of its special character (-1 for ordinary text),
    // its font and the point its text is drawn at (baseline origin).
    QStringList runs() const;
    QStringList drawnRuns() const;
    QVector<int> glyphIndex() const;
    QVector<QFont> runFonts() const;
    QVector<QPointF> runPos() const;
    const QString& runText(int i) const;
    const QString& drawnRun(int i) const;
    const QFont& runFont(int i) const;

    // The music font that holds the replacement glyphs.
    static QString musicFontFamily();

private:
    struct GlyphRun;
    static const GlyphRun* glyphRun(int row, int basePixelSize);
    void layout();

    // One record per run, held in the object itself for the few runs of a
    // label (labels are laid out on every layout pass): the text of an
    // ordinary run, or the glyph run it shows, and where it is drawn.
    struct Run
    {
        QString text;
        const GlyphRun* glyph = nullptr;
        QPointF pos;
    };

    QFont m_font;
    int m_pixelSize = 1;
    QVarLengthArray<Run, 4> m_runs;
    QRectF m_bounds;
};

} // namespace VezEdaviv
