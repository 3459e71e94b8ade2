/*
 * Draws a tuplet as a small rhythm diagram, or a centred word in its place when the tuplet is
 * regular or indefinite. The setters store the state and ask for a repaint; paintEvent then has
 * the static diagram compute the pixel positions and only draws what it returns. diagram in turn
 * takes the number of upper notes from normalNotes. Both work from their arguments alone, so they
 * can be called without a widget.
 */
#include "view/ZoreduvTupletWidget.h"

#include "base/MusicFontRegistry.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Values taken to the nearest pixel, halves away from zero.
int tupletWidgetRound(double value)
{
    return int(std::lround(value));
}

// The note glyph of the diagrams: a note with stem, in the library's music font.
constexpr int kTupletNoteSymbol = 0xE5;
const char kTupletMusicFamily[] = "zovadav3";

} // namespace

ZoreduvTupletWidget::ZoreduvTupletWidget(QWidget* parent)
    : QWidget(parent), m_regularText(tr("regulär")), m_mixedText(tr("unterschiedlich")), m_tuplet(0)
{
}

QFont ZoreduvTupletWidget::getFont() const
{
    QFont italic = font();
    italic.setItalic(true);
    return italic;
}

QSize ZoreduvTupletWidget::minimumSizeHint() const
{
    const QFontMetrics metrics(getFont());
    const int x = metrics.horizontalAdvance(QLatin1Char('X'));
    int width = 12 * x;
    // The width is the larger of 12 X and 1.2 times the longer word: with an X of 8 pixels and a
    // word of 100 the minimum is max(96, 120) = 120 wide and 64 high.
    for (const QString* text : {&m_regularText, &m_mixedText})
        width = std::max(width, tupletWidgetRound(1.2 * metrics.horizontalAdvance(*text)));
    return QSize(width, 8 * x);
}

QSize ZoreduvTupletWidget::sizeHint() const
{
    const int x = QFontMetrics(getFont()).horizontalAdvance(QLatin1Char('X'));
    return QSize(20 * x, 10 * x).expandedTo(minimumSizeHint());
}

void ZoreduvTupletWidget::setTuplet(const Tuplet& tuplet)
{
    m_tuplet = tuplet;
    update();
}

void ZoreduvTupletWidget::setTailVisible(bool visible)
{
    if (visible == m_tailVisible)
        return;
    m_tailVisible = visible;
    update();
}

int ZoreduvTupletWidget::normalNotes(int count, bool tripartite, bool prolonging)
{
    // Both tables are indexed by the count, and 0 marks a count without normal notes. Three plain
    // notes stand for plain[3] = 2, two tripartite ones for triple[2] = 3.
    static const int plain[16] = {0, 0, 0, 2, 0, 4, 4, 4, 0, 8, 8, 8, 8, 8, 8, 8};
    static const int triple[16] = {0, 0, 3, 0, 3, 3, 0, 6, 6, 6, 6, 6, 0, 12, 12, 12};
    if (count < 0 || count > 15)
        return 0;
    const int m = tripartite ? triple[count] : plain[count];
    // Prolonging doubles the normal notes from a count of 3 on, so a plain 3 gives 4 instead of 2,
    // while a tripartite 2 stays at 3.
    return prolonging && count > 2 ? 2 * m : m;
}

void ZoreduvTupletWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.save();
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.setBrush(Qt::white);
    // A pen of one pixel draws the right and bottom edges at x + width and y + height, so the
    // frame needs w - 1 and h - 1 to stay inside the widget.
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.restore();
    const QFont italic = getFont();
    painter.setFont(italic);

    if (m_tuplet.IsRegular() || m_tuplet.IsIndefinite()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         m_tuplet.IsRegular() ? m_regularText : m_mixedText);
        return;
    }

    const Diagram d = diagram(m_tuplet, m_tailVisible, size(), italic);
    const MusicFontRegistry::SymbolGlyph glyph =
        MusicFontRegistry::symbolGlyph(QString::fromLatin1(kTupletMusicFamily), false, kTupletNoteSymbol);
    QFont noteFont(glyph.family);
    // With a shorter side under 4 pixels glyphSize rounds to 0, which setPixelSize does not
    // accept.
    noteFont.setPixelSize(std::max(1, d.glyphSize));
    const QString note(glyph.character);
    const auto tail = [&painter](int x0, int x1, int y, int height) {
        QLinearGradient gradient(x0, 0, x1, 0);
        gradient.setColorAt(0, QColor(0, 0, 0, 70));
        gradient.setColorAt(1, QColor(0, 0, 0, 10));
        painter.fillRect(QRect(x0, y, x1 - x0, height), gradient);
    };
    const int u = d.upperShift;
    const int t = d.glyphOffset;

    painter.save();
    painter.setPen(Qt::black);
    const int m = d.upperX.size();
    for (int i = 0; i < m; ++i) {
        const int x = d.upperX.at(i);
        // upperX holds positions before the shift. Without tails u equals t, so the glyph starts
        // at x and the stem stands t to its right; with tails u is 0, so the stem stands at x,
        // where the tail begins, and the glyph starts t to its left.
        painter.drawLine(x + u, d.a1, x + u, d.b1 - 1);
        painter.setFont(noteFont);
        painter.drawText(x + u - t, d.b1, note);
        if (m_tailVisible)
            tail(x, i + 1 < m ? d.upperX.at(i + 1) : d.right, d.a1, (d.b1 - d.a1) / 2);
    }
    const int n = d.lowerX.size();
    // The lower tails cover the half of the stem next to the beam; the last one runs on to
    // d.right, as in the upper row.
    const int f = (d.b2 - d.a2) / 2;
    for (int i = 0; i < n; ++i) {
        const int x = d.lowerX.at(i);
        painter.drawLine(x, d.a2, x, d.b2 - 1);
        painter.setFont(noteFont);
        painter.drawText(x, d.a2, note);
        if (m_tailVisible)
            tail(x, i + 1 < n ? d.lowerX.at(i + 1) : d.right, d.b2 - f, f);
    }

    QPen beam(Qt::black, 3);
    // A flat cap ends the beam at the given x; a square one would add half the pen width at both
    // ends.
    beam.setCapStyle(Qt::FlatCap);
    painter.setPen(beam);
    if (d.upperBeamEnd > 0) {
        painter.drawLine(u + d.left + 1, d.a1, d.upperBeamEnd, d.a1);
        if (d.secondUpperBeam)
            painter.drawLine(u + d.left + 1, d.a1 + 4, d.upperBeamEnd, d.a1 + 4);
    }
    painter.drawLine(d.left + 1, d.b2, d.lowerBeamEnd, d.b2);

    painter.setFont(italic);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(italic);
    const QString number = QString::number(n);
    const int textWidth = metrics.horizontalAdvance(number);
    painter.drawText(QRect(d.numberCentre - textWidth, d.numberTop, 2 * textWidth, metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, number);
    painter.restore();
}

// Worked example without tails for a plain, not prolonging triplet in 200 x 100: n = 3, m = 2,
// left = 50, v = 150, c = 40. The upper stems run from 20 to 35 at x = 50 and 125, the lower ones
// from 45 to 60 at x = 50, 100 and 150. The glyph size is 15 and its offset 4, so the upper beam
// ends at 4 + 50 + 75 = 129 and the lower one at 150.
ZoreduvTupletWidget::Diagram ZoreduvTupletWidget::diagram(const Tuplet& tuplet, bool tails, const QSize& size,
                                                         const QFont& italic)
{
    Diagram d;
    const int w = size.width();
    const int h = size.height();
    // At least 1, because n is a divisor below; normalNotes still gets the count as it is and
    // answers 0 for a count of 0.
    const int n = std::max(1, tuplet.Count());
    const bool prolonging = tuplet.IsProlonging();
    const int m = normalNotes(tuplet.Count(), tuplet.IsTripartite(), prolonging);

    // Without tails the left margin equals the distance between the lower notes, up to rounding,
    // and the same distance remains after the last one. With tails the notes take the middle 60 %
    // of the width.
    d.left = tails ? tupletWidgetRound(0.2 * w) : w / (n + 1);
    d.right = tails ? tupletWidgetRound(0.8 * w) : w;
    const int v = d.right - d.left;
    const int s = std::min(w, h);
    const int c = tupletWidgetRound(0.4 * h);
    d.a1 = c - tupletWidgetRound(0.2 * s);
    d.b1 = c - tupletWidgetRound(0.05 * s);
    d.a2 = c + tupletWidgetRound(0.05 * s);
    d.b2 = c + tupletWidgetRound(0.2 * s);
    d.glyphSize = tupletWidgetRound(0.15 * s);
    d.glyphOffset = tupletWidgetRound(0.28 * d.glyphSize);
    d.upperShift = tails ? 0 : d.glyphOffset;

    const auto xAt = [&d, v](int i, int count) { return d.left + tupletWidgetRound(double(i) / count * v); };
    for (int i = 0; i < m; ++i)
        d.upperX.append(xAt(i, m));
    for (int i = 0; i < n; ++i)
        d.lowerX.append(xAt(i, n));
    // Without normal notes (no valid tuplet) there is no upper beam either.
    if (m > 0) {
        // The beam ends at the last stem, which lies at (m - 1) / m of the extent, and includes
        // the shift that upperX leaves out.
        d.upperBeamEnd = d.upperShift + d.left + tupletWidgetRound(double(m - 1) / m * v);
        d.secondUpperBeam = !prolonging && n == 2;
    }
    d.lowerBeamEnd = d.left + tupletWidgetRound(double(n - 1) / n * v);
    d.numberCentre = (d.lowerBeamEnd + d.left) / 2;
    d.numberTop = d.b2 + tupletWidgetRound(0.2 * QFontMetrics(italic).height());
    return d;
}
