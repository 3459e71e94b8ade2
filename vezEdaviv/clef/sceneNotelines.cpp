/*
 * Holds the line pattern, clefs, bar-line ends and range notes of the staff-line scene and paints
 * them all as its background. Sizes follow from one line distance, m_space, computed from the
 * screen resolution in the constructor. Line positions count upward from 0 to 10, while steps
 * count downward in half line distances from position 7, so a line at position p has step (7 - p)
 * * 2. drawStaff() is the common painting path for the background and for the hover highlight of
 * items; with an ambitus it runs layoutAmbitus() before drawAmbitus(), which relies on the
 * computed positions.
 */
#include "clef/sceneNotelines.h"

#include "clef/ClefGlyphs.h"
#include "clef/NotelinesItems.h"
#include "musictext/MusicGlyphResolver.h"
#include "notes/NoteLib.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace VezEdaviv {

namespace {

bool notelinesIsBlackKey(int pitch)
{
    const int pc = ((pitch % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

QString notelinesGlyph(ushort code, QFont* font, int pixelSize)
{
    const MusicGlyph g = resolveMusicGlyph(QStringLiteral("zovadav3"), QChar(code));
    *font = QFont(g.family);
    // Qt does not accept a pixel size of 0 or less.
    font->setPixelSize(std::max(1, pixelSize));
    return QString(g.character);
}

} // namespace

sceneNotelines::sceneNotelines(int flags, QObject* parent)
    : QGraphicsScene(parent)
    , m_showBarExtent(flags & 2)
    , m_showReferenceNote(flags & 4)
    , m_showAmbitus(flags & 8)
{
    // Twelve bytes: the 11 positions and the terminating zero.
    std::memcpy(m_lines, defaultPattern(), 12);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // An inch has 2540 hundredths of a millimetre; without a screen 96 dots per inch are assumed.
    m_pixelsPerHundredthMm = (screen ? screen->logicalDotsPerInch() : 96.0) / 2540.0;
    if (flags & 8) {
        // A line distance of 1.32 mm, rounded up to whole pixels: at 96 dots per inch 4.99 becomes
        // 5.
        m_space = int(std::ceil(m_pixelsPerHundredthMm * 132));
        m_sceneHeight = (19 * m_space) | 1;
        m_sceneWidth = 15 * m_space;
    } else {
        m_space = int(std::ceil(m_pixelsPerHundredthMm * 200));
        // Setting the lowest bit makes the height odd, so the middle staff line has equally many
        // pixels above and below: space 8 gives 104, then 105, with the middle at 52.
        m_sceneHeight = (13 * m_space) | 1;
        m_sceneWidth = (flags & 1) ? int(std::ceil(m_sceneHeight / 0.618)) : m_sceneHeight;
    }
    if (flags & 16) {
        std::memcpy(m_lines, "|||||_|||||", 12);
        m_clef = 64;
        m_secondClef = 98;
        m_sceneHeight = (25 * m_space) | 1;
    }
    // Has to follow the double-staff case, which replaces the height. Position 5 comes to lie at
    // half the height.
    m_topLineY = m_sceneHeight / 2 - 2 * m_space;
    m_ambitus.clef = m_clef;
    m_ambitus.space = m_space;
    // Points to the scene's own buffer, which setLines() overwrites in place, so the pointer stays
    // valid.
    m_ambitus.lines = m_lines;
    m_ambitus.y0 = m_topLineY;
    // Leaves a margin of 10000 on each side; the drawn area itself starts at 0, 0.
    setSceneRect(-10000, -10000, m_sceneWidth + 20000, m_sceneHeight + 20000);
}

bool sceneNotelines::setLines(const char* pattern)
{
    // Only the first 11 characters count, also in a longer pattern. An equal pattern returns false
    // as well, and unlike an edit by an item no change here emits sceneLinesChanged().
    if (!pattern || std::strlen(pattern) < 11 || std::memcmp(pattern, m_lines, 11) == 0)
        return false;
    std::memcpy(m_lines, pattern, 11);
    m_lines[11] = 0;
    m_ambitus.layoutNeeded = true;
    update();
    return true;
}

void sceneNotelines::setClef(quint8 code)
{
    m_clef = code;
    // The clef is held twice: m_clef is drawn, the copy in the ambitus places and drags the range
    // notes. Both have to change together.
    m_ambitus.clef = code;
    m_ambitus.layoutNeeded = true;
    update();
}

bool sceneNotelines::isEnabledLook() const
{
    const QList<QGraphicsView*> v = views();
    // The first view decides; a scene without views looks enabled.
    return v.isEmpty() || v.first()->isEnabled();
}

void sceneNotelines::linesEdited()
{
    m_ambitus.layoutNeeded = true;
    emit sceneLinesChanged();
}

void sceneNotelines::emitAmbitusChanged()
{
    emit ambitusChanged(char(m_ambitus.lowPitch), char(m_ambitus.highPitch));
}

void sceneNotelines::drawBackground(QPainter* painter, const QRectF& rect)
{
    drawStaff(painter, rect, true);
}

void sceneNotelines::drawStaff(QPainter* painter, const QRectF& rect, bool fill)
{
    painter->save();
    // Left out for the hover highlight, whose plate would be painted over.
    if (fill)
        painter->fillRect(QRect(0, 0, m_sceneWidth, m_sceneHeight), Qt::white);
    const bool enabled = isEnabledLook();
    const QColor ink = enabled ? Qt::black : Qt::gray;
    for (int position = 10; position >= 0; --position) {
        const char c = m_lines[position];
        if (c == '_')
            continue;
        QPen pen(ink);
        // '?' is gray even when enabled; a character other than '_', '?' and ':' gives a solid
        // line.
        if (c == '?')
            pen = QPen(Qt::gray, 1, Qt::DashDotLine);
        else if (c == ':')
            pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        const double y = lineY(position);
        painter->drawLine(QLineF(m_space, y, m_sceneWidth - m_space - 1, y));
    }
    // drawClefGlyph() takes a quarter of the size as one line distance, so four spaces make its
    // lines match the staff.
    drawClefGlyph(painter, m_clef, 3 * m_space, m_topLineY, 4 * m_space, enabled);
    drawClefGlyph(painter, m_secondClef, 3 * m_space, m_topLineY, 4 * m_space, enabled);
    if (m_showAmbitus) {
        // Laid out on each paint, so changed pitches or lines are taken up here. The ambitus takes
        // precedence over the reference note.
        layoutAmbitus();
        drawAmbitus(painter, enabled);
    } else if (m_showReferenceNote && m_clef != 255) {
        drawReferenceNote(painter, enabled);
    }
    if (m_showBarExtent) {
        const double xs[2] = {double(m_space), double(m_sceneWidth - 3 * m_space - 1)};
        // Gives the same y as lineY(): position 7 is the top line.
        auto yOf = [this](int position) { return m_topLineY + (7 - position) * double(m_space); };
        for (double x : xs) {
            painter->setPen(QPen(Qt::gray, 1, Qt::DashDotLine));
            for (const NotelinesBarEnd& e : m_barExtent) {
                if (!e.determined())
                    painter->drawLine(QLineF(x, yOf(e.index), x, yOf(e.second)));
            }
            painter->setPen(QPen(ink, 1));
            painter->drawLine(QLineF(x, yOf(m_barExtent[0].index), x, yOf(m_barExtent[1].markerPos())));
        }
    }
    // A thin dark veil over the given rectangle, on top of everything drawn before.
    if (!enabled)
        painter->fillRect(rect, QColor(0, 0, 0, 16));
    painter->restore();
}

void sceneNotelines::drawNote(QPainter* painter, double x, int step, bool enabled, bool stem, int pitch)
{
    const QColor ink = enabled ? Qt::black : Qt::gray;
    NoteLib::init();
    QFont font;
    const QString head = notelinesGlyph(ushort(0xF000 | NoteLib::m_noteHeads.at(0).filledHead), &font, 4 * m_space);
    const double y = m_topLineY + step * m_space / 2.0;
    const double headWidth = 1.2 * m_space;
    painter->setPen(QPen(ink, std::max(1, m_space / 8)));
    // ledger lines from the drawn lines of the pattern to the note
    int topStep = 0, bottomStep = 8;
    if (drawnLineSteps(&topStep, &bottomStep)) {
        auto ledger = [&](int s) {
            const double ly = m_topLineY + s * m_space / 2.0;
            painter->drawLine(QLineF(x - m_space / 2.0, ly, x + headWidth + m_space / 2.0, ly));
        };
        // Ledger lines lie on every second step beyond the outermost drawn line. With the bottom
        // line at step 8, a note at step 10 or 11 gets one, at 10. A pattern without lines gets
        // none.
        for (int s = bottomStep + 2; s <= step; s += 2)
            ledger(s);
        for (int s = topStep - 2; s >= step; s -= 2)
            ledger(s);
    }
    painter->setFont(font);
    painter->drawText(QPointF(x, y), head);
    if (stem) {
        const double sx = x + headWidth - 1;
        painter->drawLine(QLineF(sx, y - m_space / 4.0, sx, y - 3.5 * m_space));
    }
    // Callers without an accidental to show pass -1.
    if (pitch >= 0 && notelinesIsBlackKey(pitch)) {
        QFont sf;
        const QString sharp = notelinesGlyph(0xF053, &sf, 4 * m_space);
        painter->setFont(sf);
        painter->drawText(QPointF(x - 1.2 * m_space, y), sharp);
    }
}

void sceneNotelines::drawReferenceNote(QPainter* painter, bool enabled)
{
    const ClefReference ref = clefReferenceNote(m_clef);
    const double x = m_space + 13.0 * m_space / 2;
    drawNote(painter, x, ref.step, enabled, true, -1);
    const int u = ref.step;
    // The step of the label's centre, kept clear of the note: step 10 gives 14, below it; steps 1
    // to 4 give -4, above the staff; steps 5 to 7 give 12, below the staff.
    const int a = u < 1 ? u - 4 : (u < 5 ? -4 : (u < 8 ? 12 : u + 4));
    QFont label(QStringLiteral("Helvetica"));
    label.setStyleHint(QFont::Helvetica);
    label.setPixelSize(2 * m_space);
    painter->setFont(label);
    painter->setPen(enabled ? Qt::black : Qt::gray);
    painter->drawText(QRectF(x - 3 * m_space, m_topLineY + (a / 2.0 - 2) * m_space, 6 * m_space, 4 * m_space),
                      Qt::AlignCenter, ref.label);
}

bool sceneNotelines::drawnLineSteps(int* topStep, int* bottomStep) const
{
    int highest = -1, lowest = -1;
    for (int p = 0; p <= 10; ++p) {
        // Scanning upward, the first drawn position is the lowest and the last one the highest;
        // '?' counts as drawn. With '_' throughout, the outputs stay untouched.
        if (m_lines[p] != '_') {
            if (lowest < 0)
                lowest = p;
            highest = p;
        }
    }
    if (highest < 0)
        return false;
    *topStep = (7 - highest) * 2;
    *bottomStep = (7 - lowest) * 2;
    return true;
}

void sceneNotelines::layoutAmbitus()
{
    NotelinesAmbitus& a = m_ambitus;
    // Used when no line is drawn: the range notes are then placed as for the usual five lines,
    // steps 0 to 8.
    int highest = 7, lowest = 3;
    for (int p = 10; p >= 0; --p) {
        if (m_lines[p] != '_') {
            highest = p;
            break;
        }
    }
    for (int p = 0; p <= 10; ++p) {
        if (m_lines[p] != '_') {
            lowest = p;
            break;
        }
    }
    a.topStep = (7 - highest) * 2;
    a.bottomStep = (7 - lowest) * 2;
    int low = clefStepOfPitch(a.clef, a.lowPitch);
    int high = clefStepOfPitch(a.clef, a.highPitch);
    a.lowShift = 0;
    a.highShift = 0;
    // A note more than 8 steps below the lowest line moves up by octaves. Pitch 0 under clef 88
    // starts at step 45 and, with bottomStep 8, ends at 10 with lowShift -5.
    while (low > a.bottomStep + 8) {
        low -= 7;
        --a.lowShift;
    }
    while (high < a.topStep - 8) {
        high += 7;
        ++a.highShift;
    }
    const int lowRaw = clefStepOfPitch(a.clef, a.lowPitch);
    const int highRaw = clefStepOfPitch(a.clef, a.highPitch);
    // If the high note itself lies far below the staff, it takes the low note's shift, which keeps
    // their distance. Pitches 24 and 36 under clef 88 go from steps 31 and 24 to 10 and 3, both
    // shifted by -3. The next case mirrors this above the staff.
    if (high > a.bottomStep + 12) {
        a.highShift = a.lowShift;
        high = highRaw + 7 * a.highShift;
    }
    if (low < a.topStep - 12) {
        a.lowShift = a.highShift;
        low = lowRaw + 7 * a.lowShift;
    }
    a.lowStep = low;
    a.highStep = high;
    a.lowPos = QPointF(7 * m_space, m_topLineY + low * m_space / 2.0);
    a.highPos = QPointF(11 * m_space, m_topLineY + high * m_space / 2.0);
    // A handle being dragged is left alone; its release calls this function again to place it.
    if (m_lowNoteItem && !m_lowNoteItem->isDragging())
        m_lowNoteItem->setPos(a.lowPos);
    if (m_highNoteItem && !m_highNoteItem->isDragging())
        m_highNoteItem->setPos(a.highPos);
    a.layoutNeeded = false;
}

void sceneNotelines::drawAmbitus(QPainter* painter, bool enabled)
{
    const NotelinesAmbitus& a = m_ambitus;
    const QColor ink = enabled ? Qt::black : Qt::gray;
    const double headWidth = 1.2 * m_space;
    // The position is the centre of the head, while drawNote() expects its left edge.
    drawNote(painter, a.lowPos.x() - headWidth / 2, a.lowStep, enabled, false, a.lowPitch);
    drawNote(painter, a.highPos.x() - headWidth / 2, a.highStep, enabled, false, a.highPitch);
    // the joining line, one space shorter at each end
    QLineF join(a.lowPos, a.highPos);
    const double len = join.length();
    // Ensures that the two cut-off ends do not meet. Notes at equal height are 4 spaces apart, so
    // the line runs from 0.25 to 0.75 of the distance.
    if (len > 2 * m_space) {
        QLineF inner(join.pointAt(m_space / len), join.pointAt(1 - m_space / len));
        painter->setPen(QPen(ink, std::max(1.0, m_space / 5.0)));
        painter->drawLine(inner);
    }
    // octave marks of shifted notes
    const struct { QPointF pos; int shift; } marks[2] = {{a.lowPos, a.lowShift}, {a.highPos, a.highShift}};
    for (const auto& m : marks) {
        if (m.shift == 0)
            continue;
        // Counts the steps with both ends included: 1 octave gives 8, 2 give 15, 3 give 22.
        const QString number = QString::number(7 * std::abs(m.shift) + 1);
        QString glyphs;
        QFont font;
        for (QChar c : number)
            glyphs += notelinesGlyph(ushort(c.unicode() - '0' + 0xF0C6), &font, 2 * m_space);
        font.setLetterSpacing(QFont::PercentageSpacing, 80);
        painter->setFont(font);
        painter->setPen(ink);
        const double size = 4 * m_space;
        // A negative shift means the note sounds lower than drawn, so its mark goes below;
        // otherwise it goes above.
        const double yMark = m.shift < 0 ? m.pos.y() + 2 * m_space : m.pos.y() - 2 * m_space;
        painter->drawText(QPointF(m.pos.x() - m_space, yMark), glyphs);
        QPen dash(ink, 1);
        // Qt measures dash patterns in pen widths; with a pen of 1 these are pixels.
        dash.setDashPattern({size / 8, size / 12});
        painter->setPen(dash);
        painter->drawLine(QLineF(m.pos.x(), yMark, m.pos.x(), m.pos.y()));
        painter->setPen(QPen(ink, 1));
        painter->drawLine(QLineF(m.pos.x() - size / 4, m.pos.y(), m.pos.x(), m.pos.y()));
    }
}

} // namespace VezEdaviv
