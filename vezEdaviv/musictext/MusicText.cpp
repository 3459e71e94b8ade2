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

// The glyph font of a family and pixel size, made once: labels use a handful
// of them, and handing out the same font lets the extent caches recognise it
// without hashing it again. GUI thread only, as the caches.
QFont MusicText_glyphFont(const QString& family, int pixelSize)
{
    struct Entry {
        QString family;
        int pixelSize;
        QFont font;
    };
    static std::vector<Entry> made;
    for (const Entry& e : made)
        if (e.pixelSize == pixelSize && e.family == family)
            return e.font;
    QFont font(family);
    font.setPixelSize(pixelSize);
    if (made.size() >= 64)
        made.erase(made.begin());
    made.push_back(Entry{family, pixelSize, font});
    return font;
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
    // labels are laid out on every layout pass).
    int start = 0;
    for (int l = start; l < text.size(); ++l) {
        if (MusicText_rowOf(text.at(l)) < 0)
            continue;
        if (l > start) {
            m_runs.append(text.mid(start, l - start));
            m_drawnRuns.append(m_runs.last());
            m_glyphIndex.append(-1);
            m_runFonts.append(m_font);
        }
        const int row = MusicText_rowOf(text.at(l));
        // The glyph is drawn where the glyph resolver puts it (the score
        // library's SMuFL font); without a resolver in the music font itself.
        const MusicGlyph drawn = resolveMusicGlyph(musicFontFamily(), MusicText_specials[row].glyph);
        const QFont glyphFont = MusicText_glyphFont(
            drawn.family, std::max(1, int(std::floor(m_pixelSize * MusicText_specials[row].sizeFactor + 0.5))));
        m_runs.append(QString(MusicText_specials[row].glyph));
        m_drawnRuns.append(QString(drawn.character));
        m_glyphIndex.append(row);
        m_runFonts.append(glyphFont);
        start = l + 1;
    }
    if (start < text.size()) {
        m_runs.append(text.mid(start));
        m_drawnRuns.append(m_runs.last());
        m_glyphIndex.append(-1);
        m_runFonts.append(m_font);
    }
    layout();
}

void MusicText::layout()
{
    double x = 0.0;
    m_runPos.clear();
    for (int i = 0; i < m_runs.size(); ++i) {
        QRectF r;
        double v = 0.0;
        if (m_glyphIndex[i] < 0) {
            r = FontMetrCache::instance().boundingRect(m_drawnRuns[i], m_runFonts[i]);
        } else {
            const double grow = m_pixelSize * 0.07;
            r = FontRealMetrCache::instance().boundingRect(m_drawnRuns[i], m_runFonts[i]).adjusted(-grow, -grow, grow, grow);
            v = m_pixelSize * MusicText_specials[m_glyphIndex[i]].offsetFactor;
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
