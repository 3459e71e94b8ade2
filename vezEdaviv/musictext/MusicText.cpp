#include "musictext/MusicText.h"

#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "musictext/MusicGlyphResolver.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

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

// A glyph run as the resolver places it: the run's code, the text drawn and
// the sized glyph font, made once per resolver, row and pixel size. Labels use
// a handful of them; handing out the same strings and font lets the extent
// caches recognise the font without hashing it and spares the allocations of
// new strings. A resolver answers the same for the same input, so its answers
// are kept while it stays installed. GUI thread only, as the caches.
struct MusicText_GlyphRun {
    VezEdaviv::MusicGlyphResolver resolver;
    int row;
    int pixelSize;
    QString code;
    QString drawn;
    QFont font;
};

const MusicText_GlyphRun& MusicText_glyphRun(int row, int basePixelSize)
{
    static std::vector<MusicText_GlyphRun> made;
    const VezEdaviv::MusicGlyphResolver resolver = VezEdaviv::musicGlyphResolver();
    const int pixelSize = std::max(1, int(std::floor(basePixelSize * MusicText_specials[row].sizeFactor + 0.5)));
    for (const MusicText_GlyphRun& run : made)
        if (run.pixelSize == pixelSize && run.row == row && run.resolver == resolver)
            return run;
    // The glyph is drawn where the glyph resolver puts it (the score
    // library's SMuFL font); without a resolver in the music font itself.
    const VezEdaviv::MusicGlyph drawn = VezEdaviv::resolveMusicGlyph(VezEdaviv::MusicText::musicFontFamily(), MusicText_specials[row].glyph);
    QFont font(drawn.family);
    font.setPixelSize(pixelSize);
    if (made.size() >= 64)
        made.erase(made.begin());
    made.push_back(MusicText_GlyphRun{resolver, row, pixelSize, QString(MusicText_specials[row].glyph),
                                      QString(drawn.character), font});
    return made.back();
}

} // namespace

namespace VezEdaviv {

QString MusicText::musicFontFamily()
{
    return QStringLiteral("zovadav3");
}

MusicText::MusicText(const QFont& font, const QString& text) : m_font(font)
{
    m_pixelSize = std::max(1, font.pixelSize());
    // The special characters are found by a scan for any of the three (the
    // character class of a regular expression, without its matching cost:
    // labels are laid out on every layout pass). The lists are sized once:
    // k special characters give at most 2k + 1 runs.
    const QChar* chars = text.constData();
    const int length = text.size();
    int specials = 0;
    for (int l = 0; l < length; ++l)
        specials += MusicText_rowOf(chars[l]) >= 0 ? 1 : 0;
    const int most = 2 * specials + 1;
    m_runs.reserve(most);
    m_drawnRuns.reserve(most);
    m_glyphIndex.reserve(most);
    m_runFonts.reserve(most);
    m_runPos.reserve(most);
    int start = 0;
    for (int l = 0; specials > 0 && l < length; ++l) {
        const int row = MusicText_rowOf(chars[l]);
        if (row < 0)
            continue;
        if (l > start) {
            m_runs.append(text.mid(start, l - start));
            m_drawnRuns.append(m_runs.last());
            m_glyphIndex.append(-1);
            m_runFonts.append(m_font);
        }
        const MusicText_GlyphRun& glyph = MusicText_glyphRun(row, m_pixelSize);
        m_runs.append(glyph.code);
        m_drawnRuns.append(glyph.drawn);
        m_glyphIndex.append(row);
        m_runFonts.append(glyph.font);
        start = l + 1;
    }
    if (start < length) {
        m_runs.append(start == 0 ? text : text.mid(start));
        m_drawnRuns.append(m_runs.last());
        m_glyphIndex.append(-1);
        m_runFonts.append(m_font);
    }
    layout();
}

void MusicText::layout()
{
    FontMetrCache& metrCache = FontMetrCache::instance();
    FontRealMetrCache& realCache = FontRealMetrCache::instance();
    double x = 0.0;
    for (int i = 0; i < m_runs.size(); ++i) {
        QRectF r;
        double v = 0.0;
        const int row = m_glyphIndex.at(i);
        if (row < 0) {
            r = metrCache.boundingRect(m_drawnRuns.at(i), m_runFonts.at(i));
        } else {
            const double grow = m_pixelSize * 0.07;
            r = realCache.boundingRect(m_drawnRuns.at(i), m_runFonts.at(i)).adjusted(-grow, -grow, grow, grow);
            v = m_pixelSize * MusicText_specials[row].offsetFactor;
        }
        const QPointF pos(x - r.left(), v);
        r.translate(pos);
        m_runPos.append(pos);
        m_bounds = i == 0 ? r : m_bounds.united(r);
        x = r.right();
    }
}

void MusicText::draw(QPainter* painter, const QPointF& origin) const
{
    const QFont saved = painter->font();
    for (int i = 0; i < m_runs.size(); ++i) {
        painter->setFont(m_runFonts[i]);
        painter->drawText(origin + m_runPos[i], m_drawnRuns[i]);
    }
    painter->setFont(saved);
}

} // namespace VezEdaviv
