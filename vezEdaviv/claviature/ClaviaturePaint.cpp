// Painting of the claviature: keys from pixmaps cached per (width, paint
// state), markers, octave lines, the back edge, C labels and the caller's
// overlay.
#include "claviature/Claviature.h"

#include "notes/NoteLib.h"
#include "paint/PaintBasics.h"
#include "paint/PainterSavers.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

// Builds a bit set that selects both the look and the pixmap list. Bit 1 means pressed, bit 2
// pressed beside a neighbour that is still up, bit 4 a black key at rest whose right neighbour is
// down. White keys yield 0, 1 or 3, black keys also 4. Since the neighbour counts, pressing one
// key can change how another looks, so a repaint has to cover both.
int Claviature::keyPaintState(int i) const
{
    int state = 0;
    const bool pressed = m_pressed.at(i);
    if (pressed)
        state |= 1;
    if (!m_black.at(i)) {
        const int prev = previousWhite(i);
        // A white key looks at the white key on its left. With none there it counts as standing
        // beside a raised one; the tests come first so that a negative index never reaches at().
        if (pressed && (i == 0 || prev < 0 || !m_pressed.at(prev)))
            state |= 2;
    } else if (i + 1 < m_nKeyCount) {
        // A black key looks at the key directly to its right, because that is where its shadow
        // falls. The last key of the range has no such neighbour and keeps state 0 here.
        const bool nextPressed = m_pressed.at(i + 1);
        if (pressed && !nextPressed)
            state |= 2;
        if (!pressed && nextPressed)
            state |= 4;
    }
    return state;
}

// Returns the cached picture or paints it on first use. The list keeps the pointer, so callers
// must not delete it. Only width and state form the key, yet the picture also depends on
// m_keyLength, m_semitoneWidth and the pixel ratio; a change of any of these makes the cached
// entries stale.
QPixmap* Claviature::whiteKeyPixmap(int width, int state)
{
    PixmapList& list = m_whitePixmaps[state & 15];
    for (const auto& entry : qAsConst(list)) {
        if (entry.first == width)
            return entry.second;
    }
    const int dpr = m_nDevicePixelRatio;
    // The pixmap is sized in device pixels but painted in logical ones: width 20 at ratio 2 gives
    // 40 pixels, while paintWhiteKey still sees 20.
    auto* pm = new QPixmap(width * dpr, int(std::ceil(m_keyLength * dpr)));
    pm->setDevicePixelRatio(dpr);
    pm->fill(Qt::transparent);
    {
        QPainter painter(pm);
        paintWhiteKey(&painter, QRectF(0, 0, width, m_keyLength), state);
    }
    list.append(qMakePair(width, pm));
    return pm;
}

// Cached like the white keys, with the same ownership and the same dependence on the layout, here
// through m_blackLength.
QPixmap* Claviature::blackKeyPixmap(int width, int state)
{
    PixmapList& list = m_blackPixmaps[state & 15];
    for (const auto& entry : qAsConst(list)) {
        if (entry.first == width)
            return entry.second;
    }
    const int dpr = m_nDevicePixelRatio;
    // Room to the right of the key for its shadow, which is at most this long. With a semitone
    // width of 13.7 and a key 13 wide, the pixmap is 26 wide and the key fills its left half.
    const int n = int(std::floor(m_semitoneWidth));
    auto* pm = new QPixmap((width + n) * dpr, m_blackLength * dpr);
    pm->setDevicePixelRatio(dpr);
    pm->fill(Qt::transparent);
    {
        QPainter painter(pm);
        paintBlackKey(&painter, QRectF(0, 0, width, m_blackLength), state);
    }
    list.append(qMakePair(width, pm));
    return pm;
}

void Claviature::paintWhiteKey(QPainter* painter, QRectF r, int state)
{
    // An octave holds 12 semitones but 7 white keys, so this is the average white key width: 24
    // for a semitone width of 14. Capped by the key height in the next line, it scales the
    // details, which therefore match on all white keys even if their rounded widths differ.
    const double a = m_semitoneWidth * 12.0 / 7.0;
    const double b = std::min(a, r.height());
    CPainterAntialiasSaver aa(painter, true);
    // The dark ground stays visible wherever the body is inset, giving the line at the front edge
    // and, on keys large enough, the gaps at the sides.
    painter->fillRect(r, QColor(64, 64, 64));
    if (r.height() > 1)
        r.setBottom(r.bottom() - 1);
    if (b > 15) {
        r.setLeft(r.left() + 1);
        r.setRight(r.right() - 1);
    }
    const double rad = 0.1 * b;
    // Kept before the pressed key is shortened, so that the neighbour's shadow further down also
    // covers the strip that the shortening uncovers.
    const QRectF r0 = r;
    if (state & 1)
        r.setBottom(r.bottom() - rad / 2);

    // Down the left side, around both front corners and up the right side. Qt counts arc angles
    // counterclockwise from three o'clock, so 180 to 270 is the lower left corner and 270 to 360
    // the lower right.
    QPainterPath body;
    body.moveTo(r.left() + 0.5, r.top());
    body.lineTo(r.left() + 0.5, r.bottom() - 1.5 - rad);
    body.arcTo(QRectF(r.left() + 0.5, r.bottom() - 1.5 - 2 * rad, 2 * rad, 2 * rad), 180, 90);
    body.lineTo(r.right() - 1.5 - rad, r.bottom() - 1.5);
    body.arcTo(QRectF(r.right() - 1.5 - 2 * rad, r.bottom() - 1.5 - 2 * rad, 2 * rad, 2 * rad), 270, 90);
    body.lineTo(r.right() - 1.5, r.top());
    body.closeSubpath();
    QLinearGradient grad(r.topLeft(), r.bottomRight());
    grad.setColorAt(0, QColor(220, 220, 220));
    grad.setColorAt(1, QColor(240, 240, 240));
    painter->fillPath(body, grad);

    // Lifts the strips at both sides by at least the corner radius so that they end above the
    // rounded corners. What sticks out at the top is cut off by the pixmap.
    const double up = std::max(1.5, rad);
    if (!(state & 2)) {
        QRectF hl = r;
        hl.setWidth(std::max(a / 12, 1.0));
        hl.translate(std::min(hl.width() - 1, 5.0), -up);
        painter->fillRect(hl, Qt::white);
    }
    QRectF shade = r;
    shade.setWidth(std::max(std::min(a / 12, 60.0), 1.0));
    shade.moveRight(r.right() - 0.5);
    shade.translate(0, -up);
    painter->fillRect(shade, (state & 1) ? QColor(230, 230, 230) : QColor(211, 211, 211));

    // The raised white key on the left casts a shadow that fades out at the middle of this key.
    // The left highlight was left out above for the same state.
    if (state & 2) {
        QRectF half = r0;
        half.setWidth(r0.width() / 2);
        QLinearGradient sh(half.left(), 0, half.right(), 0);
        sh.setColorAt(0, QColor(0, 0, 0, 100));
        sh.setColorAt(1, QColor(0, 0, 0, 0));
        painter->fillRect(half, sh);
    }
}

void Claviature::paintBlackKey(QPainter* painter, QRectF r, int state)
{
    const double a = m_semitoneWidth;
    const double b = std::min(a, r.height());
    const double rad = std::max(0.1 * b, 1.0);
    const bool pressed = state & 1;
    CPainterAntialiasSaver aa(painter, true);

    QPainterPath body;
    body.moveTo(r.left(), r.top());
    body.lineTo(r.left(), r.bottom() - rad);
    body.arcTo(QRectF(r.left(), r.bottom() - 2 * rad, 2 * rad, 2 * rad), 180, 90);
    body.lineTo(r.right() - rad, r.bottom());
    body.arcTo(QRectF(r.right() - 2 * rad, r.bottom() - 2 * rad, 2 * rad, 2 * rad), 270, 90);
    body.lineTo(r.right(), r.top());
    body.closeSubpath();
    QLinearGradient grad(r.topLeft(), r.bottomRight());
    grad.setColorAt(0, QColor(64, 64, 64));
    grad.setColorAt(1, Qt::black);
    painter->fillPath(body, grad);

    if (b > 3) {
        const double h = std::min(a / 12, 6.0);
        const double u = std::min(b / 12, 6.0);
        const double yb = r.bottom() - 0.125 * b;
        // Pressing flattens the key: the bevel ends nearer to the front edge and the front face
        // gets lower. For b = 12, c1 falls from 4 to 1.4 and o from 7.2 to 3.6.
        const double f = pressed ? 0.35 : 1.0;
        const double c1 = b / 3 * f;
        const double c2 = b / 6 * f;
        const double l = r.left() + 2 * h;
        const double m = l + b / 5;
        double o = 0.6 * b;
        if (pressed)
            o /= 2;
        QPainterPath front;
        front.moveTo(r.left() + h, r.bottom() - u);
        front.cubicTo(r.left() + h, r.bottom() - o, r.right() - h, r.bottom() - o, r.right() - h, r.bottom() - u);
        front.closeSubpath();
        painter->fillPath(front, QColor(36, 36, 36));

        QPainterPath bevel;
        bevel.moveTo(r.left() + h, r.top());
        bevel.lineTo(r.left() + h, yb);
        bevel.cubicTo(r.left() + h, yb - c2, l + b / 10, yb - c1, m + b / 10, yb - c1);
        bevel.cubicTo(l, yb - c1, l, yb - c1 - b / 6, l, yb - c1 - b / 3);
        bevel.lineTo(l, r.top());
        bevel.closeSubpath();
        QLinearGradient bg(r.left() + h, r.top(), m, r.top());
        bg.setColorAt(0, pressed ? QColor(64, 64, 64) : QColor(128, 128, 128));
        bg.setColorAt(1, pressed ? QColor(128, 128, 128) : QColor(Qt::white));
        painter->fillPath(bevel, bg);
    }

    // The shadow lies outside r, in the extra columns added by blackKeyPixmap, and must not grow
    // longer than this same n or it would be cut off.
    const int n = int(std::floor(m_semitoneWidth));
    if (n <= 0)
        return;
    double length;
    int alpha;
    // The shadow length follows the height difference to the key on the right. For n = 12 it is
    // about 4 when only this key is down, 12 when only the neighbour is down, and 6 when both are
    // level.
    if (state & 2) {
        length = n * 0.33;
        alpha = 60;
    } else {
        alpha = 100;
        length = (state & 4) ? n : n / 2.0;
    }
    QPainterPath shadow;
    shadow.moveTo(r.right(), r.bottom() - rad / 2);
    shadow.cubicTo(r.right() + length, r.bottom() - rad / 2 - b / 2, r.right() + length, r.bottom() - rad / 2 - b / 2,
                   r.right() + length, r.bottom() - rad / 2 - b);
    shadow.lineTo(r.right() + length, r.top());
    shadow.lineTo(r.right(), r.top());
    shadow.closeSubpath();
    QLinearGradient sg(r.right(), r.top(), r.right() + length, r.top());
    sg.setColorAt(0, QColor(0, 0, 0, alpha));
    sg.setColorAt(0.2, QColor(0, 0, 0, alpha));
    sg.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillPath(shadow, sg);
}

// Takes the part of the key in front of the black keys, insets it, and maps it to widget
// coordinates by hand, because labels are drawn without the key transform. The mapping must match
// the one in paintEvent.
QRectF Claviature::cMarkerRect(int pitch) const
{
    QRectF r = keyRect(pitch);
    r.setTop(m_blackLength);
    r.setBottom(std::max(r.bottom() - 3, r.top()));
    double dy = 0.05 * r.height();
    if (r.height() > 20)
        dy *= 2;
    const double dx = 0.2 * r.width();
    r.adjust(dx, dy, -dx, -dy);
    if (m_bMirrored)
        r = QRectF(QPointF(r.left(), m_keyLength - r.top()), QPointF(r.right(), m_keyLength - r.bottom())).normalized();
    // Pitch runs upwards in a vertical keyboard, so key x is measured from the bottom. At height
    // 300, a rectangle at x 10, y 60, 12 wide and 30 high becomes x 60, y 278, 30 wide and 12
    // high.
    if (m_orientation == Qt::Vertical)
        r = QRectF(r.top(), height() - r.right(), r.height(), r.width());
    return r;
}

// Returns false when there is no room for a label, and the caller then skips it. A bound of 0 or
// less sets no limit beyond the height and 30 pixels; a limit below 8 is rejected before any
// fitting.
bool Claviature::fitMarkerFont(const QString& text, const QRectF& rect, int bound, bool italic, QFont& font) const
{
    const int w = int(std::lround(rect.width()));
    const int h = int(std::lround(rect.height()));
    if (w <= 2)
        return false;
    int maxPx = std::min(h, 30);
    if (bound > 0 && bound < maxPx)
        maxPx = bound;
    if (h <= 2 || maxPx <= 7)
        return false;
    font = QFont(QStringLiteral("Arial"));
    font.setItalic(italic);
    return fitFontPixelSize(font, text, w, maxPx, 8);
}

// Finds the right edge of each key with remainder 11, the border to the next C. The last key is
// left out, so no line lands on the far end. Narrow layouts use the exact edges, in step with the
// flat drawing in paintEvent.
QVector<double> Claviature::calcOctaveSeparators() const
{
    QVector<double> xs;
    for (int i = 0; i + 1 < m_nKeyCount; ++i) {
        if ((m_nPitchMin + i) % 12 == 11)
            xs.append(m_semitoneWidth >= 2 ? m_keyRight.at(i) : m_keyRightExact.at(i));
    }
    return xs;
}

void Claviature::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.resetTransform();
    CPainterAntialiasSaver aa(&painter, true);
    painter.save();

    QRectF exposed(event->rect());
    painter.fillRect(exposed, QColor(64, 64, 64));
    // From here on everything is drawn in key coordinates, and exposed is converted along with the
    // painter. Vertical: at height 300, an exposed y range of 100 to 140 becomes x 160 to 200.
    if (m_orientation == Qt::Vertical) {
        painter.translate(0, height());
        painter.rotate(-90);
        exposed = QRectF(height() - exposed.bottom(), exposed.left(), exposed.height(), exposed.width());
    }
    // Applied after the rotation, so it flips the key's length direction in both orientations. The
    // flip swaps top and bottom, hence normalized().
    if (m_bMirrored) {
        painter.translate(0, m_keyLength);
        painter.scale(1, -1);
        exposed = QRectF(QPointF(exposed.left(), m_keyLength - exposed.top()),
                         QPointF(exposed.right(), m_keyLength - exposed.bottom()))
                      .normalized();
    }

    const double whole = std::floor(m_semitoneWidth);
    // White keys come first because they extend under their black neighbours. Drawing in pitch
    // order would let a white key cover the black key before it and that key's shadow.
    for (int pass = 0; pass < 2; ++pass) {
        const bool black = pass == 1;
        for (int i = 0; i < m_nKeyCount; ++i) {
            if (m_black.at(i) != black)
                continue;
            const int w = int(m_keyRight.at(i) - m_keyLeft.at(i));
            const QColor& marker = m_keyColors.at(i);
            const bool hasMarker = marker.alpha() != 0;
            // Keys at least 2 wide use pixmaps at rounded positions. Thinner ones have no room for
            // detail and are filled flat at their exact positions, where rounding would make the
            // spacing visibly uneven.
            if (w >= 2) {
                const bool overlaps = black
                    ? exposed.right() > m_keyLeft.at(i) && exposed.left() < m_keyLeft.at(i) + whole
                    : exposed.right() > m_keyLeft.at(i) && m_keyRight.at(i) > exposed.left();
                if (!overlaps)
                    continue;
                const int state = keyPaintState(i);
                QPixmap* pm = black ? blackKeyPixmap(w, state) : whiteKeyPixmap(w, state);
                painter.drawPixmap(QPointF(m_keyLeft.at(i), 0), *pm);
                if (hasMarker)
                    painter.fillRect(m_keyRects.at(i), marker);
            } else {
                if (!(exposed.right() > m_keyLeftExact.at(i) && m_keyRightExact.at(i) > exposed.left()))
                    continue;
                const QRectF& ex = m_keyRectsExact.at(i);
                if (black) {
                    painter.fillRect(ex, QColor(32, 32, 32));
                } else {
                    QRectF r = ex;
                    if (r.height() > 1)
                        r.setBottom(r.bottom() - 1);
                    if (m_pressed.at(i) && r.height() > 1)
                        r.setBottom(r.bottom() - 1);
                    // The small insets let the dark background show through as separators between
                    // the keys.
                    painter.fillRect(QRectF(QPointF(r.left() + 0.1, r.top()), QPointF(r.right() - 0.2, r.bottom() - 1.5)),
                                     QColor(230, 230, 230));
                }
                if (hasMarker)
                    painter.fillRect(ex, marker);
            }
        }
    }

    if (m_octavSepColor.alpha() != 0) {
        // Line width grows with the keys within 0.5 to 3: a semitone width of 7 gives 2.1.
        const double lw = std::max(std::min(0.3 * m_semitoneWidth, 3.0), 0.5);
        CPainterPenSaver pen(&painter, QColor(Qt::black), 1);
        for (double x : calcOctaveSeparators()) {
            // The margin of 10 covers the width of the line, which can reach into the exposed area
            // although its centre lies outside.
            if (x > exposed.left() - 10 && x < exposed.right() + 10) {
                pen.setPen(m_octavSepColor, lw);
                painter.drawLine(QLineF(x, 0, x, m_keyLength));
            }
        }
    }
    {
        CPainterPenSaver pen(&painter, m_topEdgeColor, 1);
        painter.drawLine(QLineF(0, 0.5, m_length, 0.5));
    }
    if (exposed.left() <= 0 && exposed.right() >= 1) {
        CPainterPenSaver pen(&painter, QColor(0, 0, 0, 150), 1);
        painter.drawLine(QLineF(0.5, 0, 0.5, m_keyLength));
    }
    // Back to widget coordinates, so the labels stay upright and unmirrored; cMarkerRect has
    // already placed them.
    painter.restore();

    if (m_bCMarkerEnabled) {
        CPainterFontSaver fontSaver(&painter, painter.font());
        CPainterPenSaver pen(&painter, QColor(Qt::black), 1);
        const QRectF widgetExposed(event->rect());
        int p = m_nPitchMin + 1;
        // Rounds up to a multiple of 12, the first C above the lowest pitch. For a range of 21 to
        // 108, p goes from 22 to 24 and the labels run up to 96: a C at either end of the range
        // gets none.
        p = ((p + 11) / 12) * 12;
        for (; p < m_nPitchMax; p += 12) {
            const QRectF r = cMarkerRect(p);
            if (!r.intersects(widgetExposed))
                continue;
            CMarkerStyle style = m_cMarkerStyle;
            // The position in the octave list is also the index into the style list, which is why
            // both must have the same size. By default pitch 60, octave 4, gets the special style.
            const int k = m_cMarkerOctaves.indexOf(octaveNumber(p));
            if (k >= 0)
                style = m_cMarkerStyles.at(k);
            const QString text = NoteLib::noteName(p, 2);
            QFont font;
            if (!fitMarkerFont(text, r, m_nCMarkerPixelSize, style.italic, font))
                continue;
            fontSaver.setFont(font);
            pen.setPen(style.color, 1);
            painter.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
    }
    // The callback comes last, so its drawing lies on top of everything, and it gets the painter
    // without the key transform and with the earlier antialiasing setting.
    aa.restore();
    if (m_paintCallback)
        m_paintCallback(m_pCallbackData, this, &painter, event->rect());
}

} // namespace VezEdaviv
