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
// Immutable after construction.
class MusicText
{
public:
    MusicText(const QFont& font, const QString& text);

    QRectF bounds() const { return m_bounds; }
    // Draws every run in its font at origin + its position; the painter's
    // font is restored afterwards.
    void draw(QPainter* painter, const QPointF& origin) const;

    int pixelSize() const { return m_pixelSize; }
    const QStringList& runs() const { return m_runs; }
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
    QVector<int> m_glyphIndex;
    QVector<QFont> m_runFonts;
    QVector<QPointF> m_runPos;
    QRectF m_bounds;
};

} // namespace VezEdaviv
