#include "musictext/MusicText.h"

#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "musictext/MusicGlyphResolver.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

struct MusicText_Special {
    QChar character;
    QChar glyph;
    double sizeFactor;
    double offsetFactor;
};

const MusicText_Special MusicText_specials[3] = {
    {QChar(0x266D), QChar(0xF051), 1.3, -0.2},
    {QChar(0x266F), QChar(0xF053), 1.3, -0.4},
    {QChar(0x0394), QChar(0xF0EE), 2.0, -0.27},
};

int MusicText_rowOf(QChar c)
{
    for (int i = 0; i < 3; ++i)
        if (MusicText_specials[i].character == c)
            return i;
    return -1;
}

} // namespace

namespace VezEdaviv {

// A glyph run as the resolver places it: the run's code, the text drawn and
// the sized glyph font, made once per resolver, row and pixel size and kept
// for the life of the program (labels use a handful of them; runs point to
// them). Handing out the same strings and font lets the extent caches
// recognise the font without hashing it and spares new strings. A resolver
// answers the same for the same input, so its answers are kept. GUI thread
// only, as the caches.
struct MusicText::GlyphRun
{
    MusicGlyphResolver resolver;
    int row;
    int pixelSize;
    QString code;
    QString drawn;
    QFont font;
};

const MusicText::GlyphRun* MusicText::glyphRun(int row, int basePixelSize)
{
    static std::deque<GlyphRun> made; // stable addresses
    const MusicGlyphResolver resolver = musicGlyphResolver();
    const int pixelSize = std::max(1, int(std::floor(basePixelSize * MusicText_specials[row].sizeFactor + 0.5)));
    for (const GlyphRun& run : made)
        if (run.pixelSize == pixelSize && run.row == row && run.resolver == resolver)
            return &run;
    // The glyph is drawn where the glyph resolver puts it (the score
    // library's SMuFL font); without a resolver in the music font itself.
    const MusicGlyph drawn = resolveMusicGlyph(musicFontFamily(), MusicText_specials[row].glyph);
    QFont font(drawn.family);
    font.setPixelSize(pixelSize);
    made.push_back(GlyphRun{resolver, row, pixelSize, QString(MusicText_specials[row].glyph),
                            QString(drawn.character), font});
    return &made.back();
}

QString MusicText::musicFontFamily()
{
    return QStringLiteral("zovadav3");
}

MusicText::MusicText(const QFont& font, const QString& text) : m_font(font)
{
    m_pixelSize = std::max(1, font.pixelSize());
    // The special characters are found by a scan for any of the three (the
    // character class of a regular expression, without its matching cost:
    // labels are laid out on every layout pass).
    const QChar* chars = text.constData();
    const int length = text.size();
    int start = 0;
    for (int l = 0; l < length; ++l) {
        const int row = MusicText_rowOf(chars[l]);
        if (row < 0)
            continue;
        if (l > start) {
            m_runs.append(Run());
            m_runs.last().text = text.mid(start, l - start);
        }
        m_runs.append(Run());
        m_runs.last().glyph = glyphRun(row, m_pixelSize);
        start = l + 1;
    }
    if (start < length) {
        m_runs.append(Run());
        m_runs.last().text = start == 0 ? text : text.mid(start);
    }
    layout();
}

void MusicText::layout()
{
    FontMetrCache& metrCache = FontMetrCache::instance();
    FontRealMetrCache& realCache = FontRealMetrCache::instance();
    double x = 0.0;
    for (int i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        QRectF r;
        double v = 0.0;
        if (!run.glyph) {
            r = metrCache.boundingRect(run.text, m_font);
        } else {
            const double grow = m_pixelSize * 0.07;
            r = realCache.boundingRect(run.glyph->drawn, run.glyph->font).adjusted(-grow, -grow, grow, grow);
            v = m_pixelSize * MusicText_specials[run.glyph->row].offsetFactor;
        }
        run.pos = QPointF(x - r.left(), v);
        r.translate(run.pos);
        m_bounds = i == 0 ? r : m_bounds.united(r);
        x = r.right();
    }
}

const QString& MusicText::runText(int i) const
{
    const Run& run = m_runs[i];
    return run.glyph ? run.glyph->code : run.text;
}

const QString& MusicText::drawnRun(int i) const
{
    const Run& run = m_runs[i];
    return run.glyph ? run.glyph->drawn : run.text;
}

const QFont& MusicText::runFont(int i) const
{
    const Run& run = m_runs[i];
    return run.glyph ? run.glyph->font : m_font;
}

QStringList MusicText::runs() const
{
    QStringList list;
    list.reserve(m_runs.size());
    for (int i = 0; i < m_runs.size(); ++i)
        list.append(runText(i));
    return list;
}

QStringList MusicText::drawnRuns() const
{
    QStringList list;
    list.reserve(m_runs.size());
    for (int i = 0; i < m_runs.size(); ++i)
        list.append(drawnRun(i));
    return list;
}

QVector<int> MusicText::glyphIndex() const
{
    QVector<int> list;
    list.reserve(m_runs.size());
    for (const Run& run : m_runs)
        list.append(run.glyph ? run.glyph->row : -1);
    return list;
}

QVector<QFont> MusicText::runFonts() const
{
    QVector<QFont> list;
    list.reserve(m_runs.size());
    for (int i = 0; i < m_runs.size(); ++i)
        list.append(runFont(i));
    return list;
}

QVector<QPointF> MusicText::runPos() const
{
    QVector<QPointF> list;
    list.reserve(m_runs.size());
    for (const Run& run : m_runs)
        list.append(run.pos);
    return list;
}

void MusicText::draw(QPainter* painter, const QPointF& origin) const
{
    const QFont saved = painter->font();
    for (int i = 0; i < m_runs.size(); ++i) {
        painter->setFont(runFont(i));
        painter->drawText(origin + m_runs[i].pos, drawnRun(i));
    }
    painter->setFont(saved);
}

} // namespace VezEdaviv
