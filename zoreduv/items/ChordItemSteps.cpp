// The stem-side children of a chord item: tie starts, articulation, stem
// with flag, grace-note slash and tremolo strokes.
#include "items/BeamPolygon.h"
#include "items/ChordItem.h"
#include "items/ChordItemBuild.h"
#include "items/TieSlurItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "view/GraphicsCharsItem.h"

#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>
#include <cstdlib>

namespace chorditemsteps {

// Indices into beamGeometry. A beamed stem's free end is BeamY moved away from the heads by
// BeamDistance times BeamLines, so all three entries must be filled before the stem and strokes of
// a beamed chord are built.
enum { GeomBeamY = 0, GeomBeamDistance = 2, GeomBeamLines = 3 };

int signOf(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Tie ends use this width to step over a displaced head of the next chord. It is one and a half
// line distances below step 1, one otherwise, and two thirds of that for small chords: with U = 24
// it gives 36, or 24 when small.
int headWidthBasis(const NChord* chord, int U)
{
    int nb = chord->Step() < 1 ? U + U / 2 : U;
    if (chord->IsSmall())
        nb = nb * 256 / 384;
    return nb;
}

// Returns the lowest index whose chromatic pitch matches, or -1. buildTies takes -1 from a known
// partner as the sign that no head there continues the tie, and draws none.
int chromaticHeadOf(const NChord* chord, int pitch)
{
    for (int i = 0; i < chord->NHeads(); ++i) {
        if (chord->ChromaticPitch(i, true) == pitch)
            return i;
    }
    return -1;
}

} // namespace chorditemsteps

// With opposite set, this draws a stem on the other side of the heads: it has no flag, and its
// free end comes from yTop or yBottom even when the chord is beamed. Steps of 0 and below have no
// stem.
void ChordItem::buildStem(ChordItemBuild& b, bool opposite)
{
    if (b.step <= 0)
        return;
    const int U = b.U;
    const bool up = opposite ? !b.stemUp : b.stemUp;
    const bool beamed = m_chord->beamLayout1 || m_chord->beamLayout2;
    // The stem starts at the extreme head as the chord layout counts it (in the
    // frame of the stave the chord is notated on): a single head moved onto
    // another stave does not carry the stem's foot along.
    const int lowest = m_chord->layoutBytes[2];
    const int highest = m_chord->layoutBytes[3];
    const QPoint attach = m_chord->StemAttachPoint(up);
    // Positions count upwards in half line distances while scene y grows downwards, hence the
    // minus sign. A lowest head at -2 with U = 16 gives y = 16 before the two offsets.
    const double yHead = -(up ? lowest : highest) * U / 2.0 + b.chordYOff + attach.y();
    double yFree;
    if (beamed && !opposite) {
        const int bY = m_chord->beamGeometry[chorditemsteps::GeomBeamY];
        const int bD = m_chord->beamGeometry[chorditemsteps::GeomBeamDistance];
        const int bN = m_chord->beamGeometry[chorditemsteps::GeomBeamLines];
        yFree = up ? bY - bD * bN : bY + bD * bN;
    } else {
        // Unbeamed stem ends count from the stave the chord is notated on.
        const int value = up ? m_chord->yTop : m_chord->yBottom;
        // yTop and yBottom are in 1/32 of a line distance. The integer division by 8 comes first,
        // so the end lands on a quarter of a line distance: -116 with U = 16 gives -14 * 4 = -56,
        // not -58. buildGraceSlashOrTremolo repeats this formula, so change both together.
        yFree = double(value / 8) * U / 4 + b.chordYOff;
    }
    // The line width is in 1/256 of a line distance, rounded and at least 1. Outside a score the
    // default 24 with U = 16 gives (384 + 128) / 256 = 2.
    const int width = std::max(1, (U * (b.layout ? b.layout->style.LineWidth[0] : 24) + 128) / 256);
    // The stem stays on the inner side of the attach point: an upward stem ends there with its
    // right edge, a downward one starts there with its left edge.
    const double x = up ? attach.x() - width : attach.x();
    const double top = std::min(yHead, yFree);
    const double bottom = std::max(yHead, yFree);
    auto* stem = new QGraphicsRectItem(x, top, width, bottom - top, this);
    stem->setBrush(QBrush(b.color));
    stem->setPen(QPen(b.color));
    stem->setVisible(b.visible);
    addRect(stem->rect());
    // Step 3 has one flag, and each further step adds one. The table index is capped at the sixth
    // entry, so larger steps reuse the last glyph.
    const int n = beamed ? 0 : std::max(0, b.step - 2);
    if (n > 0 && !opposite) {
        static const int kUp[6] = {0xE6, 0xE7, 0xE8, 0xE9, 0xDF, 0xDF};
        static const int kDown[6] = {0xEA, 0xEB, 0xEC, 0xED, 0xE0, 0xE0};
        static const double kSmuflUp[4] = {0.596, 1.388, 2.132, 2.816};
        static const double kSmuflDown[4] = {-0.688, -1.504, -2.32, -3.004};
        double fy = yFree;
        // SMuFL flags of steps 5 to 8 are moved from the stem end towards the heads, by a number
        // of line distances that grows with the step. The range check also keeps step - 5 inside
        // the four-entry tables.
        if (b.glyphs.isSmufl() && b.step >= 5 && b.step <= 8)
            fy += U * (up ? kSmuflUp[b.step - 5] : kSmuflDown[b.step - 5]);
        GraphicsCharsItem* flag =
            b.glyphs.add(this, glyphCode(up ? kUp[std::min(n, 6) - 1] : kDown[std::min(n, 6) - 1]), attach.x(), fy,
                         b.font, b.color);
        flag->setVisible(b.visible);
        const double right = flag->mapRectToParent(flag->boundingRect()).right();
        if (right > m_rect.right())
            m_rect.setRight(right);
    }
}

// One tremolo count serves two drawings: a single bar on a small chord without duration and with
// step above 2 becomes the grace slash, and everything else becomes tremolo strokes across the
// stem.
void ChordItem::buildGraceSlashOrTremolo(ChordItemBuild& b)
{
    const int U = b.U;
    const int bars = m_chord->TremoloBars();
    if (bars <= 0)
        return;
    const bool beamed = m_chord->beamLayout1 || m_chord->beamLayout2;
    const bool up = b.stemUp;
    const int bY = m_chord->beamGeometry[chorditemsteps::GeomBeamY];
    const int bD = m_chord->beamGeometry[chorditemsteps::GeomBeamDistance];
    const int bN = m_chord->beamGeometry[chorditemsteps::GeomBeamLines];
    // The stem's free end as drawn (see buildStem).
    const double freeEnd = beamed ? (up ? bY - bD * bN : bY + bD * bN)
                                  : double((up ? m_chord->yTop : m_chord->yBottom) / 8) * U / 4 + b.chordYOff;
    auto addPolygon = [&](const QPolygonF& polygon) {
        auto* item = new QGraphicsPolygonItem(polygon, this);
        item->setBrush(QBrush(b.color));
        item->setPen(Qt::NoPen);
        item->setVisible(b.visible);
        addRect(polygon.boundingRect());
    };
    if (bars == 1 && m_chord->HasNoDuration() && b.small && b.step > 2) {
        int a = U / 3;
        const int t = std::max(1, U / 10);
        const int q = U / 4;
        // The slash crosses the stem this far from its free end. With U = 24, steps 3 and 4 give
        // 24, steps 5 and 6 give 36. For a downward stem len and a change sign, which mirrors the
        // slash vertically.
        int len = ((b.step - 3) / 2) * U / 2 + U;
        int x0 = m_chord->HeadWidth();
        if (!up) {
            x0 = 0;
            a = -a;
            len = -len;
        }
        const double yEnd = freeEnd + len;
        addPolygon(beamPolygon(x0 - 2 * q, yEnd + a, x0 + 4 * q, yEnd - a, t));
        return;
    }
    const int t = (3 * U + 4) / 8;
    const int w = m_chord->HeadWidth();
    const double centre = b.step <= 0 ? w / 2.0 : (up ? w : 0);
    const int nFlags = beamed ? 0 : std::max(0, b.step - 2);
    double y;
    if (!beamed) {
        int upEnd = m_chord->yTop;
        int downEnd = m_chord->yBottom;
        // Without a stem the ends are worked out as if there were one, in the same 1/32 units as
        // yTop. A top head at position 1 and a raw length of 14 give (-2 - 14) * 8 = -128, four
        // line distances above the middle line.
        if (b.step <= 0) {
            const int s = m_chord->RawStemLength();
            upEnd = (-2 * b.pos[b.nHeads - 1] - s) * 8;
            downEnd = (s - 2 * b.pos[0]) * 8;
        }
        if (up) {
            y = double(upEnd) * U / 32 + U / 2;
            if (nFlags > 0)
                y += (nFlags + 2) * U / 3;
        } else {
            // The strokes are laid out downwards from y, so a downward stem must reserve room for
            // the whole group. With U = 24 and three bars y starts 56 above the stem end, and the
            // last stroke, 32 lower, stays 24 clear of it.
            y = double(downEnd) * U / 32 - (U / 3) * (2 * bars + 1);
            if (nFlags > 0)
                y -= (nFlags + 2) * U / 3;
        }
    } else {
        // Beamed strokes start beyond the beams, one beam distance per step above 2. For a
        // downward stem the height of the stroke group is subtracted as well, because the strokes
        // still run downwards.
        y = up ? freeEnd + (b.step - 2) * bD : freeEnd - (b.step - 2) * bD - U / 2 - 2 * (bars - 1) * (U / 3);
    }
    const Stave* stave = m_chord->voice ? m_chord->voice->stave : nullptr;
    int top = 0;
    int bottom = 0;
    if (bars == 1 && stave && stave->GetLinesRange(top, bottom, true)) {
        // A single stroke is shifted so that its left end, y + U / 8, falls on a multiple of U.
        // With U = 24 and y = -50, r is 1: y becomes -51, then -27 for an upward stem. Adding 80 *
        // U and the second modulo keep r from going negative. This must come before the stave
        // offset is added below, as the multiples count from the stave's own origin.
        const int r = ((80 * U + int(y) + U / 8) % U + U) % U;
        y -= r;
        if (up || U / 2 < r)
            y += U;
    }
    // The strokes cross the stem as drawn: a beam's y already counts in the
    // item's frame, an unbeamed stem end counts from the stave the chord is
    // notated on, and a stemless chord's strokes follow its outer head.
    if (!beamed)
        y += b.step <= 0 ? b.yOff[up ? b.nHeads - 1 : 0] : b.chordYOff;
    for (int i = 0; i < bars; ++i) {
        addPolygon(beamPolygon(centre - U / 2, y + U / 8, centre + U / 2, y - U / 8, t));
        y += 2 * (U / 3);
    }
}

// Articulations 1 to 3 are built from a dot (1), a tenuto (2) or both (3), and 4 to 8 from one
// glyph each. The work goes in two stages: first the positions P, R5 and R6 with the stave offset
// of each, then the glyphs placed from them.
void ChordItem::buildArticulation(ChordItemBuild& b)
{
    const int a = m_chord->Articulation();
    if (a <= 0 || a > 8 || !b.visible)
        return;
    const int U = b.U;
    const int cross = crossStaffDir();
    // A cross-staff chord ignores the voice's stem direction, so its articulation is placed by the
    // chord's own stem alone.
    const int V = cross != 0 ? 0 : (m_chord->voice ? m_chord->voice->StemDir(true) : 0);
    const bool up = b.stemUp;
    const bool beamed = m_chord->beamLayout1 || m_chord->beamLayout2;
    // The outermost heads as drawn: with heads on two staves the lowest by
    // pitch need not be the lowest on the page. Every position below counts
    // from the middle line of the stave its anchor stands on (m = 0 there),
    // and its y gets that stave's offset.
    int bottomHead = 0;
    int topHead = b.nHeads - 1;
    for (int i = 0; i < b.nHeads; ++i) {
        // This is twice the drawn y, which avoids halving an odd product. With U = 24 a head at -2
        // on the own stave gives 48, and a head at 4 on a stave 200 lower gives 304, so the second
        // is the bottom head despite its higher pitch.
        const int y2 = -b.pos[i] * U + 2 * b.yOff[i];
        if (y2 > -b.pos[bottomHead] * U + 2 * b.yOff[bottomHead])
            bottomHead = i;
        if (y2 < -b.pos[topHead] * U + 2 * b.yOff[topHead])
            topHead = i;
    }
    const int lo = b.pos[bottomHead];
    const int hi = b.pos[topHead];
    const int loOff = b.yOff[bottomHead];
    const int hiOff = b.yOff[topHead];
    const int m = 0;
    // The stem's free end, in half positions of the stave of the head next to
    // it: a beam's y counts from the own stave, the unbeamed stem ends from
    // the stave the chord is notated on.
    const int stemOff = up ? hiOff : loOff;
    // t is the position just past the stem's free end, in quarter line distances counted upwards.
    // With yTop = -128 and yBottom = 0 an upward stem gives 16 + 2 = 18, that is half position 9,
    // one beyond the stem end at 8.
    int t;
    if (!beamed) {
        const int extentOff = b.chordYOff;
        t = up ? (m_chord->yBottom - m_chord->yTop) / 8 + 2 * (-m_chord->yBottom / 16 + 1)
               : (m_chord->yTop - m_chord->yBottom) / 8 + 2 * (-m_chord->yTop / 16 - 1);
        t -= 4 * (extentOff - stemOff) / U;
    } else {
        t = 3 - (up ? 0 : 6) - 4 * (m_chord->beamGeometry[chorditemsteps::GeomBeamY] - stemOff) / U;
    }
    if (m_chord->StemLength() == 0)
        t += up ? 2 : -2;
    // The remainder has the sign of t, so E rounds away from zero and Yt takes the excess back.
    // For t = 17, E is 9 and Yt is U / 4, which puts the mark at 4.25 line distances, exactly 17
    // quarters.
    const int parity = t % 2;
    const int E = t / 2 + parity;
    const int w = m_chord->HeadWidth();
    int P;
    int d;
    int R5;
    int R6;
    int pOff;
    int r5Off;
    int r6Off;
    double Yt = 0;
    double x = w / 2.0;
    const bool hasStem = m_chord->StemDir() != 3 && b.step > 0;
    // A lone dot on the stem side is centred on the stem instead of the head. Even positions from
    // -4 to 4 are stave lines, so a dot landing there moves one position outwards into a space.
    if (a == 1 && V != 0 && (V > 0) == up && hasStem) {
        Yt = U * parity / 4.0;
        const bool even = E % 2 == 0 && E >= -4 && E <= 4;
        if (!up) {
            x = 0;
            d = -2;
            P = even ? E - 1 : E;
        } else {
            x = w;
            d = 2;
            P = even ? E + 1 : E;
        }
        R5 = R6 = P;
        pOff = r5Off = r6Off = stemOff;
    } else if (V == 0 && !up) {
        P = hi + 2;
        // A mark that would sit on a stave line goes one position further: for hi = 0, P = 2 is a
        // line and becomes 3. R5 is for the larger signs, which stay outside the stave, at 5 or
        // beyond.
        if (P % 2 == 0 && m - 5 < P && P < m + 5)
            P = hi + 3;
        d = 2;
        R5 = hi > m + 3 ? hi + 2 : m + 5;
        R6 = R5;
        pOff = r5Off = r6Off = hiOff;
    } else if (V == 0) {
        P = lo - 2;
        if (P % 2 == 0 && m - 5 < P && P < m + 5)
            P = lo - 3;
        d = -2;
        R5 = lo >= m - 3 ? m - 5 : lo - 2;
        pOff = r5Off = loOff;
        // The strong accent goes to the stem end, at least above the stave.
        R6 = E - m < 5 ? 7 + m : E + 2;
        r6Off = stemOff;
    } else if (V == 1 && !up) {
        P = hi + 2;
        if (P % 2 == 0 && hi >= -6 && hi <= 2)
            P = hi + 3;
        d = 2;
        R5 = hi > 3 ? hi + 2 : 5;
        R6 = R5;
        pOff = r5Off = r6Off = hiOff;
    } else if (V == -1 && !up) {
        P = E;
        if (E % 2 == 0 && E >= -4 && E <= 4)
            P = E - 1;
        d = -2;
        R5 = E > -6 ? -5 : E;
        R6 = R5;
        Yt = U * parity / 4.0;
        pOff = r5Off = r6Off = stemOff;
    } else if (V == 1) {
        P = E;
        if (E % 2 == 0 && E >= -4 && E <= 4)
            P = E + 1;
        d = 2;
        R5 = E < 6 ? 5 : E;
        R6 = R5;
        Yt = U * parity / 4.0;
        pOff = r5Off = r6Off = stemOff;
    } else {
        P = lo - 2;
        if (P % 2 == 0 && lo >= -2 && lo <= 6)
            P = lo - 3;
        d = -2;
        R5 = lo < -3 ? lo - 2 : -5;
        R6 = R5;
        pOff = r5Off = r6Off = loOff;
    }
    // Converts a half position to y in the frame of the given stave offset. Yt is captured by
    // reference, so the value set by the chosen branch above applies, and it stays 0 where the
    // mark sits at the heads.
    auto yOf = [&](int q, int off) { return -(U * q + 1) / 2 + off + Yt; };
    auto centreOf = [&](int code) {
        int h = U * b.glyphs.box(code).center().x() / 256;
        if (b.small)
            h = (2 * h + 1) / 3;
        return h;
    };
    if (a == 1 || a == 3) {
        const int h = centreOf(0x2E);
        const double y = yOf(P, pOff);
        GraphicsCharsItem* dot = b.glyphs.add(this, glyphCode(0x2E), x - h, y, b.font, b.color);
        addRect(x - h, y - U / 4, glyphRunWidth(dot), U);
        if (a == 1)
            return;
    }
    if (a == 2 || a == 3) {
        const int h = centreOf(0xC8);
        // With dot and tenuto together the dot keeps P and the tenuto goes two positions, one line
        // distance, further out.
        const double y = yOf(a == 2 ? P : P + d, pOff);
        GraphicsCharsItem* tenuto = b.glyphs.add(this, glyphCode(0xC8), x - h, y, b.font, b.color);
        addRect(x - h, y - U / 4, glyphRunWidth(tenuto), U);
        return;
    }
    const bool below = V != 0 ? V == -1 : up;
    static const int kAbove[5] = {0xC9, 0xCA, 0xCB, 0xCC, 0xCD};
    static const int kBelow[5] = {0xCE, 0xCA, 0xCB, 0xCC, 0xCF};
    const int code = below ? kBelow[a - 4] : kAbove[a - 4];
    double y;
    if (a == 5)
        y = yOf(R5, r5Off) - (U * d + 4) / 8;
    else if (a == 6)
        y = yOf(R6, r6Off) - (U * d + 2) / 4;
    else
        y = yOf(R5, r5Off);
    const QRect box = b.glyphs.box(code);
    int h = (code == 0xCD || code == 0xCF) ? U * box.left() / 256 : U * box.center().x() / 256;
    if (b.small)
        h = (2 * h + 1) / 3;
    bool turned = false;
    // The scale of -1 set below turns the glyph about its own origin, so it would land on the
    // other side of its anchor. The changes to h and y compensate for that and have to match the
    // scaling.
    if (a == 6 && y > r6Off) {
        turned = true;
        h -= U * box.right() / 256;
        y += double(U) * (box.top() + box.bottom()) / 256;
    }
    if (b.glyphs.isSmufl())
        y += double(U) * b.glyphs.symbolOffset(code).y() / 256;
    GraphicsCharsItem* glyph = b.glyphs.add(this, glyphCode(code), x - h, y, b.font, b.color);
    if (turned)
        glyph->setScale(-1);
    addRect(x, y - U, glyphRunWidth(glyph), 2 * U);
}

// A tie is normally drawn by the chord where it starts. The ending side adds a piece of its own
// when this chord is the first of its voice here or, without legacy spacing, when the chord before
// starts no tie.
void ChordItem::buildTies(ChordItemBuild& b, int j)
{
    const bool tiedFrom = m_chord->HeadTied(j, false);
    const bool tiedTo = m_chord->HeadTied(j, true);
    if (!tiedFrom && !tiedTo)
        return;
    const int U = b.U;
    const int n = b.nHeads;
    const NoteHead& head = m_chord->heads[j];
    const bool up = b.stemUp;
    const int wb = b.wb;
    const int voiceDir = m_chord->voice ? m_chord->voice->StemDir(true) : 0;
    // Gives false for an index outside the chord, so neighbours of the outer heads can be asked
    // for directly. Reading b.pos of a neighbour still needs its own bounds check.
    auto second = [&](int i) { return i >= 0 && i < n && m_chord->heads[i].IsDisplaced(); };
    // Direction of the tie: true bends upwards.
    bool above = !up;
    if (voiceDir != 0) {
        above = voiceDir > 0;
    } else if (n > 1 && !m_chord->hasDisplacedHeads) {
        above = j == 0 ? false : (j == n - 1 ? true : b.pos[j] >= 0);
    } else if (m_chord->hasDisplacedHeads) {
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i) {
            if (second(i))
                first = i;
        }
        // The first displaced head splits the chord. If it is head 2 of four, an upward stem bends
        // the ties of heads 2 and 3 upwards, a downward stem that of head 3 alone. A tie
        // orientation set on the head overrides every rule above.
        if (first >= 0)
            above = up ? j >= first : j > first;
    }
    if (head.tieOrientation > 0)
        above = true;
    else if (head.tieOrientation < 0)
        above = false;
    const bool wholeOrBreve = b.step <= 0;
    const double y0 = -b.pos[j] * U / 2.0 + b.yOff[j] + (b.small ? (above ? U / 4 : -U / 4) : 0);
    const SlurTieShape style =
        b.layout ? b.layout->slurTie.tieShapes[std::clamp(head.tieShape, 0, SlurTieShape::NPRESETS - 1)]
                 : SlurTieShape();
    const int x0 = m_chord->XPos(true, false);
    VozOvudo* voice = m_chord->voice;

    auto addTie = [&](int x1, int x2) {
        auto* tie = new TieItem(m_chord, U, int(y0), x1, x2, above, b.headColor(j), style, this);
        tie->setVisible(b.visible);
        const QRectF r = tie->mapRectToParent(tie->boundingRect());
        b.tiesRect = b.tiesRect.isValid() ? b.tiesRect.united(r) : r;
    };

    // Pass 0: a tie that ends here.
    if (tiedFrom) {
        NChord* prev = m_chord->PrevChord();
        const bool first = voice && voice->FirstDurationalObj() == m_chord;
        if (first || (!b.legacySpacing && !(prev && prev->TieFlag(true)))) {
            bool draw = true;
            if (first) {
                if (NChord* partner = m_chord->tiePartner(false, nullptr))
                    draw = chorditemsteps::chromaticHeadOf(partner, m_chord->ChromaticPitch(j, true)) >= 0;
            }
            if (draw) {
                int x1;
                if (b.legacySpacing) {
                    x1 = -m_chord->dxLeft;
                } else if (NoteObj* before = m_chord->PrevObj()) {
                    x1 = before->XPos(true, false) + before->DxRight() - U / 2 - x0;
                } else {
                    x1 = -3 * U;
                }
                int x2 = 0;
                // With an upward stem a displaced head stands to the right of the stem, with a
                // downward one to the left, so the tie's end follows it by one head width. The
                // exceptions look at neighbouring heads within three positions.
                if (up && second(j)) {
                    if (!(above && j != n - 1 && !second(j + 1) && b.pos[j + 1] - 3 <= b.pos[j]))
                        x2 += wb;
                } else if (!up && (second(j) || (!above && j > 0 && second(j - 1) && b.pos[j - 1] + 3 >= b.pos[j]))) {
                    x2 -= wb;
                    if (!wholeOrBreve)
                        x2 -= wb / 8;
                }
                addTie(x1, x2);
            }
        }
    }

    // Pass 1: a tie that starts here.
    if (!tiedTo)
        return;
    NChord* next = m_chord->NextChord();
    NChord* partner = next;
    const bool lastInSystem = voice && voice->LastDurationalObj() == m_chord;
    // At the end of a system the partner is looked up in the next one, for the pitch check alone.
    // next stays null, so the right end is still measured within this system.
    if (!partner && lastInSystem && voice) {
        DurationalObj* d = voice->firstInNextSystem();
        partner = (d && d->IsChord()) ? static_cast<NChord*>(d) : nullptr;
    }
    int x1 = wb - U / 2;
    bool afterDots = false;
    const bool middle = j != 0 && j != n - 1;
    if (b.hasDots && (middle || head.tieOrientation != 0)) {
        for (int i = 0; i < n; ++i) {
            // A dot one or two positions from the head on the side the tie bends to would be
            // crossed, so the tie starts after the dots. With U = 24 that is 36 past dotX for one
            // dot and 60 for two.
            const int dist = (b.dotPos[i] - b.pos[j]) * (above ? 1 : -1);
            if (dist == 1 || dist == 2)
                afterDots = true;
        }
        if (afterDots) {
            const int dots = m_chord->NDots();
            x1 = b.dotX + (dots - 1) * (U / 2) + U / 2 + U;
            if (dots >= 2)
                x1 += U * (dots - 1) / 2;
        }
    }
    int x2;
    int receiving = -1;
    bool draw = true;
    NoteObj* after = m_chord->NextObj();
    if (next && next->TieFlag(false)) {
        x2 = next->XPos(true, false) - x0;
        if (!above && !wholeOrBreve)
            x2 -= U / 8;
    } else if (after) {
        x2 = after->XPos(true, false) + U / 8 + 2 * U / 3 - after->DxLeft() - x0;
    } else {
        const System* sys = voice && voice->stave ? voice->stave->system : nullptr;
        x2 = (sys ? sys->finalWidth : x0) + 2 * U / 3 - x0;
    }
    if (partner && partner->TieFlag(false)) {
        receiving = chorditemsteps::chromaticHeadOf(partner, m_chord->ChromaticPitch(j, true));
        draw = receiving >= 0;
    } else if (partner) {
        // The partner accepts no tie. Legacy spacing then drops it, otherwise a partner that
        // follows directly gets a short open tie of three line distances.
        if (b.legacySpacing)
            draw = false;
        else if (partner == after)
            x2 = x1 + 3 * U;
    } else if (b.legacySpacing && !lastInSystem) {
        draw = false;
    }
    if (!draw)
        return;
    if (second(j)) {
        if (!afterDots || j == 0 || j == n - 1) {
            if (up) {
                x1 += wb;
            } else if (!(j > 0 && b.pos[j - 1] + 3 >= b.pos[j])) {
                x1 -= wb;
            }
        }
    } else {
        if (up && above && !afterDots && j != n - 1 && second(j + 1) && b.pos[j + 1] + 3 >= b.pos[j])
            x1 += wb;
    }
    // partner equals next whenever next exists, so receiving is a valid index into next->heads
    // here. The end moves by the next chord's head width, which may differ from this chord's wb.
    if (next && receiving >= 0 && next->heads[receiving].IsDisplaced()) {
        const int nb = chorditemsteps::headWidthBasis(next, U);
        if (up) {
            x2 += nb;
            if (above && j != n - 1 && !second(j + 1) && b.pos[j + 1] - 3 <= b.pos[j])
                x2 -= nb + nb / 8;
        } else {
            x2 -= nb;
            if (!above && next->Step() > 0)
                x2 -= nb / 8;
        }
    } else if (!second(j) && !up && next && !above && j > 0 && second(j - 1) && b.pos[j - 1] + 2 >= b.pos[j]) {
        const int nb = chorditemsteps::headWidthBasis(next, U);
        x2 -= nb + nb / 8;
    }
    if (!next)
        x2 -= 3 * U / 4;
    addTie(x1, x2);
}
