/*
 * Builds the picture of one chord and handles hovering, pressing and painting of its heads.
 * ChordItemBuild gathers measures, head positions and stave offsets once; the constructor passes
 * it through the build methods, and buildDots writes the dot positions back into it. Positions
 * count half line distances upwards, with even values on lines, while yOff carries the shift to a
 * neighbouring stave. Later the mouse events find a head through HeadAt, and the selection mask
 * and the shared hovered index tell paint which heads to mark. Two free functions draw heads and
 * articulations as icons without a chord.
 */
#include "items/ChordItem.h"

#include "base/LibraryContext.h"
#include "base/MusicFontRegistry.h"
#include "interact/MouseInputManager.h"
#include "items/ChordItemBuild.h"
#include "items/ItemBuildFlags.h"
#include "items/MusicGlyphs.h"
#include "items/TempoItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemSupport.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Shared by all chord items, since the mouse is over one head at a time. paint therefore also
// checks m_hovered, or the same head number would light up in other chords.
int ChordItem::s_hoveredHead = -1;

namespace chorditemimpl {

// Normal heads by step 0..8, then the other shapes: (step >= 2, step 0 or 1).
const int kNormalHeads[9] = {0xE3, 0xE4, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5};
// Row 6 stands for a head without a glyph; headGlyphCode answers that shape before it reads the
// table.
const int kShapeHeads[18][2] = {
    {0xE5, 0xE3}, {0xF1, 0xF0}, {0xF2, 0xF3}, {0xF2, 0xF0}, {0xEF, 0xEE}, {0xF5, 0xF4}, {0, 0},
    {0xF0, 0xF0}, {0xF3, 0xF3}, {0xEE, 0xEE}, {0xF4, 0xF4}, {0x54, 0x54}, {0xD9, 0xD9}, {0xD8, 0xD8},
    {0xE5, 0xE5}, {0xF1, 0xF1}, {0xEF, 0xEF}, {0xF5, 0xF5}};

int roundHalfAway(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The head positions of a chord on its own stave.
void headPositions(const NChord* chord, int* pos)
{
    // The key's and the clef's values turn a pitch into a position relative to the stave; no shift
    // to another stave is applied here.
    const int keyPitch = chord->key.DiatonicPitch();
    const int inputPitch = chord->clef.InputPitch();
    for (int i = 0; i < chord->NHeads(); ++i)
        pos[i] = chord->heads[i].Pitch() + keyPitch - inputPitch;
}

// The stave a head is notated on: the chord's own stave, or the neighbouring
// stave its cross-staff value points to (null when there is no such stave,
// the head then stands on its own stave).
const Stave* headStave(const NChord* chord, int head)
{
    const Stave* own = chord->voice ? chord->voice->stave : nullptr;
    // A value at the head itself wins over the chord's value; 0 means that the head has none of
    // its own.
    const int headDir = chord->heads[head].NotationStaff();
    const int dir = headDir != 0 ? headDir : chord->NotationStaff();
    if (dir == 0 || !own || !own->system)
        return own;
    const System* system = own->system;
    const int target = system->staves.indexOf(const_cast<Stave*>(own)) + dir;
    if (target < 0 || target >= system->NStaves())
        return own;
    return system->GetStave(target);
}

// The dot position of every head: a single head on a line moves its dot up, or
// down for a voice with stems down; several heads share the spaces of their cluster.
void dotPositions(const NChord* chord, const int* pos, int n, int* dots)
{
    // With one head at 4, on a line, the dot goes to 5, or to 3 when the voice's stems point down;
    // a head at 3 stands in a space and keeps its dot at 3.
    const int voiceDir = chord->voice ? chord->voice->StemDir(true) : 0;
    if (n == 1) {
        const int p = pos[0];
        dots[0] = (p % 2 == 0) ? (voiceDir < 0 ? p - 1 : p + 1) : p;
        return;
    }
    qint8 positions[NChord::MaxHeads];
    // spreadDotPositions works in place, so it gets a copy and the head positions stay as they
    // are.
    for (int i = 0; i < n; ++i)
        positions[i] = qint8(pos[i]);
    spreadDotPositions(positions, n, voiceDir >= 0);
    for (int i = 0; i < n; ++i)
        dots[i] = positions[i];
}

// Step 3 has one flag and step 4 has two; a beamed chord has none, because the beam replaces them.
int flagCount(const NChord* chord)
{
    const bool beamed = chord->beamLayout1 != 0 || chord->beamLayout2 != 0;
    return beamed ? 0 : std::max(0, chord->Step() - 2);
}

} // namespace chorditemimpl

// Returns 0 where there is nothing to draw, and callers must test for it. A negative step is
// answered before the shape is looked at, so apart from shape 6 the shapes share one glyph there.
// Steps above 8 use the entry of step 8.
int headGlyphCode(int shape, int step, bool modernBreve)
{
    if (shape == 6)
        return 0;
    if (step < 0)
        return modernBreve ? 0xE1 : 0x55;
    if (shape == 0)
        return chorditemimpl::kNormalHeads[std::min(step, 8)];
    if (shape < 0 || shape > 17)
        return 0;
    return chorditemimpl::kShapeHeads[shape][step >= 2 ? 0 : 1];
}

// Alterations of 3 and -3 take two glyphs in one string. Values outside -3 to 3 give an empty
// string, so a caller that reads the first character must rule them out.
QString accidentalGlyphs(int alteration)
{
    switch (alteration) {
    case 0: return QStringLiteral("R");
    case 1: return QStringLiteral("S");
    case 2: return QStringLiteral("T");
    case 3: return QStringLiteral("ST");
    case -1: return QStringLiteral("Q");
    case -2: return QStringLiteral("P");
    case -3: return QStringLiteral("QP");
    default: return QString();
    }
}

ChordItemBuild::ChordItemBuild(const NChord* chord, const ItemBuildContext& ctx, const QVector<QColor>* colors)
    : context(ctx)
    , score(ModelLayout::scoreOf(chord))
    , layout(score ? &score->layout : nullptr)
    , glyphs(score)
    , U(ModelLayout::lineDist(chord))
    , step(chord->Step())
    , small(chord->IsSmall())
    , stemUp(chord->stemUp)
    , legacySpacing(layout && layout->legacyNoteSpacing)
    , font(Stave::MusicFont(chord->IsSmall()))
    , headColors(colors)
    , nHeads(chord->NHeads())
{
    beamedChord = chord->beamLayout1 != 0 || chord->beamLayout2 != 0;
    // The head width follows the step: with U = 64 it is 64 from step 1 on, 96 for step 0 and 112
    // below 0. Small chords take two thirds, so 96 becomes 64.
    wb = U;
    if (step < 1) {
        wb = U + U / 2;
        if (step < 0)
            wb += U / 4;
    }
    if (small)
        wb = wb * 256 / 384;
    if (chord->NotationStaff() != 0) {
        int line = 0;
        chord->GetNotationStave(line, chordYOff, 0);
    }
    const int keyPitch = chord->key.DiatonicPitch();
    const int inputPitch = chord->clef.InputPitch();
    for (int i = 0; i < nHeads; ++i) {
        const NoteHead& h = chord->heads[i];
        int line = 0;
        int dy = 0;
        // For a head notated on a neighbouring stave, line converts the position to that stave's
        // own counting and dy holds its height. Drawing needs both: y is -pos * U / 2 + yOff.
        const int dir = h.NotationStaff() != 0 ? h.NotationStaff() : chord->NotationStaff();
        if (dir != 0)
            chord->GetNotationStave(line, dy, dir);
        pos[i] = h.Pitch() + keyPitch - inputPitch - line;
        yOff[i] = dy;
        // Until buildDots spreads them, the dots stand at the height of their heads.
        dotPos[i] = pos[i];
    }
}

int ChordItemBuild::flags() const
{
    return beamed() ? 0 : std::max(0, step - 2);
}

ChordItem::ChordItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>* headColors, bool previewMode)
    : NoteObjItem(chord, qobject_cast<ZoreduvViewImpl*>(context.host)), m_chord(chord)
{
    // The colours must be set before childColor and childVisible are asked, because the build
    // methods give these values to the children.
    initColors(context);
    ChordItemBuild b(chord, context, headColors);
    b.color = childColor();
    b.visible = childVisible();
    setPos(chord->XPos(true, false), 0);
    TempoItem::addToNoteItem(this, chord->tempo, b.U, context);
    if (chord->NotationStaff() != 0 || chord->headNotationStaff() != 0)
        addHitRect(QRectF());
    buildLedgerLines(b);
    if (chord->NDots() > 0 && !chord->DotsInvisible())
        buildDots(b);
    buildHeads(b);
    buildArticulation(b);
    // Direction 3 means that the chord shows no stem, so the grace slash and the tremolo are left
    // out with it.
    if (chord->StemDir() != 3) {
        if (previewMode && b.beamed() && b.step > 0)
            buildStem(b, true);
        buildStem(b, false);
        buildGraceSlashOrTremolo(b);
    }
    // The margin comes before the hit rects, so that the one taken from m_rect includes it.
    m_rect.adjust(-50, -50, 50, 50);
    if (!hasHitRect() && b.tiesRect.isValid()) {
        addHitRect(m_rect);
        addHitRect(b.tiesRect);
    }
    setStatusText(context);
}

ChordItem::~ChordItem()
{
    // Must happen here, while the children still exist; the base destructor deletes them, the
    // editor's proxy among them.
    closeInPlaceEditor();
}

void ChordItem::closeInPlaceEditor()
{
    // Finds an open lyrics editor by its proxy widget among the children and has the view end the
    // editing through on_docChanging. Outside lyrics mode there is nothing to look for.
    ZoreduvViewImpl* v = view();
    if (!v || !v->selection().lyricsMode)
        return;
    for (QGraphicsItem* child : childItems()) {
        if (child->isWidget() && dynamic_cast<QGraphicsProxyWidget*>(child)) {
            v->on_docChanging(false);
            return;
        }
    }
}

void ChordItem::detachNoteObj()
{
    // The editor is closed first, while the item still has its chord.
    closeInPlaceEditor();
    NoteObjItem::detachNoteObj();
}

void ChordItem::setStatusText(const ItemBuildContext& context)
{
    const int n = m_chord->NHeads();
    QString text = n == 1 ? QCoreApplication::translate("ChordItem", "Note mit 1 Kopf")
                          : QCoreApplication::translate("ChordItem", "Note mit %1 Köpfen").arg(n);
    if (ZoreduvViewImpl* v = qobject_cast<ZoreduvViewImpl*>(context.host)) {
        // The hints follow the same flag bits that mousePressEvent tests, so the text offers
        // dragging or marking a head just when the view allows it.
        const int iflags = v->interactionFlags();
        if (iflags & 0x400)
            text += n == 1 ? QCoreApplication::translate("ChordItem", "; verschieben durch Ziehen des Kopfes mit der Maus")
                           : QCoreApplication::translate("ChordItem", "; Köpfe verschieben durch Ziehen mit der Maus");
        if (n > 1 && (iflags & 0x10))
            text += QCoreApplication::translate("ChordItem", "; einzelnen Kopf markieren mit Linksklick");
    }
    setStatusInfo(text, false);
}

// Outside colour mode both colours are the chord's own, and an invisible chord is hidden. In
// colour mode an invisible chord shows up in the foreground in colour 7, which goes before the
// colour 6 of irregular chords, but stays hidden in the background.
void ChordItem::objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible)
{
    NChord* chord = m_chord;
    const QColor own = objectColor(chord->color);
    const bool invisible = chord->IsInvisible();
    if (!colorMode) {
        fg = bg = own;
        fgVisible = bgVisible = !invisible;
        return;
    }
    fg = invisible ? libraryColor(7) : (chord->IsIrregular() ? libraryColor(6) : own);
    bg = libraryColor(3);
    fgVisible = true;
    bgVisible = !invisible;
}

void ChordItem::buildLedgerLines(ChordItemBuild& b)
{
    // Each stave the heads stand on gets the lines its own heads need, tested
    // against that stave's line range and drawn at its height.
    const Stave* done[3] = {nullptr, nullptr, nullptr};
    int nDone = 0;
    for (int i = 0; i < b.nHeads; ++i) {
        const Stave* stave = chorditemimpl::headStave(m_chord, i);
        // A stave already handled is skipped, since buildLedgerLinesOn looks at all of its heads
        // in one go. The first head found on a stave supplies the vertical offset.
        if (std::find(done, done + nDone, stave) != done + nDone)
            continue;
        if (nDone < 3)
            done[nDone++] = stave;
        buildLedgerLinesOn(b, stave, b.yOff[i]);
    }
}

void ChordItem::buildLedgerLinesOn(ChordItemBuild& b, const Stave* stave, int yOff)
{
    const CStaveLayout* sl = stave ? stave->Layout() : nullptr;
    const Notelines lines = sl ? sl->notelines : Notelines();
    int lo0 = 10000;
    int hi0 = -10000;
    // Finds the lowest and highest line the stave really has. A stave without lines leaves lo0 at
    // its start value and gets no ledger lines.
    for (int i = Notelines::FIRST; i <= Notelines::LAST; ++i) {
        if (lines.Line(i) != 0) {
            lo0 = std::min(lo0, i);
            hi0 = std::max(hi0, i);
        }
    }
    if (lo0 >= 10000)
        return;
    auto onThisStave = [&](int i) { return chorditemimpl::headStave(m_chord, i) == stave; };
    const int lo = lo0 - 1;
    const int hi = hi0 + 1;
    const int U = b.U;
    const int overhang = b.layout ? b.layout->style.LegerLineJutOut : 10;
    const int w = m_chord->HeadWidth();
    // The overhang is given in 32nds of the line distance: 10 at U = 64 makes the line stand out
    // by 20 on both sides.
    const double left = -double(U) * overhang / 32;
    const double right = w + double(U) * overhang / 32;
    // Second-column heads widen the lines that reach them.
    int outerSecond = 0;
    bool anySecond = false;
    int lowest = 1000;
    int highest = -1000;
    for (int i = 0; i < b.nHeads; ++i) {
        if (!onThisStave(i))
            continue;
        lowest = std::min(lowest, b.pos[i]);
        highest = std::max(highest, b.pos[i]);
        // Remembers the displaced head furthest from position 0. The separate flag is needed
        // because 0 is itself a valid position.
        if (m_chord->heads[i].IsDisplaced()) {
            if (!anySecond || std::abs(b.pos[i]) > std::abs(outerSecond))
                outerSecond = b.pos[i];
            anySecond = true;
        }
    }
    const QColor staveColor = objectColor(stave ? stave->lineColor : 0);
    // While the chord is not highlighted and its two colours differ, the ledger lines are drawn in
    // colour 3 like the rest of the background; otherwise they match the stave's lines.
    const QColor lineColor = (!m_highlighted && m_fgColor != m_bgColor) ? libraryColor(3) : staveColor;
    const double width = std::max(1, U / 6);
    auto addLine = [&](int k) {
        double l = left;
        double r = right;
        if (anySecond && ((2 * k >= 0 && 2 * k <= outerSecond) || (2 * k <= 0 && 2 * k >= outerSecond))) {
            if (b.stemUp)
                r += w;
            else
                l -= w;
        }
        auto* line = new NotelineItem(l, r, -k * U + yOff, width, U, lineColor, this);
        line->setVisible(b.visible);
        addRect(line->mapRectToParent(line->boundingRect()));
    };
    // A line k lies at position 2k. With stave lines -2 to 2 the first ledger line below is -3: a
    // head at -5 needs none, heads at -6 and -7 get line -3, and one at -8 gets -3 and -4. The
    // division drops the half, so a head in a space gets no line beyond itself.
    if (lowest < 2 * lo + 1) {
        for (int k = lo; k >= lowest / 2; --k)
            addLine(k);
    }
    if (highest > 2 * hi - 1) {
        for (int k = hi; k <= highest / 2; ++k)
            addLine(k);
    }
}

void ChordItem::buildDots(ChordItemBuild& b)
{
    const int U = b.U;
    const int step = b.step;
    int gap;
    const int nFlags = b.flags();
    if (step == 0) {
        gap = (5 * U + 4) / 8;
    } else if (step < 0) {
        // The cases go from wide heads to flags. Without a flag, with the stem down or with
        // displaced heads, a quarter of the line distance is enough; otherwise the dot must clear
        // the flag to the right of the stem.
        gap = U;
    } else if (nFlags == 0 || !b.stemUp || m_chord->hasDisplacedHeads) {
        gap = U / 4;
    } else {
        const int s = m_chord->StemLength();
        // e is taken off the stem length before the test. At normal size a last head at 3 with s =
        // 14 gives 3 - 6 + 7 = 4, cut to 3 for one flag; 14 - 3 = 11 is below 13, so the gap is U.
        // A head at -1 gives e = 0, and 14 is enough for the shorter gap of 3U/4.
        int e = b.pos[b.nHeads - 1] - 6 + s / 2;
        if (s == 0 || m_chord->DeltaStemLength() != 0 || (b.layout && b.layout->noStemShortening) || b.glyphs.isSmufl()
            || e < 0)
            e = 0;
        if (e > 2)
            e = nFlags == 1 ? 3 : 2;
        const bool shortGap = (nFlags == 1 && s - e >= (b.small ? 10 : 13)) || b.legacySpacing;
        gap = shortGap ? 3 * U / 4 : U;
        if (b.small)
            gap -= U / 4;
    }
    int xd = gap;
    b.dotX = gap;
    if (b.glyphs.isSmufl()) {
        // Shifts the dot so that its centre falls where the reference font has it. The shift
        // belongs to the glyph alone, so dotX does not take part.
        const QRect ref = b.glyphs.referenceBox(0x2E);
        const QRect own = b.glyphs.box(0x2E);
        xd += (ref.center().x() - own.center().x()) * U / 256;
    }
    bool secondColumn = false;
    for (int i = 0; i < b.nHeads; ++i)
        secondColumn = secondColumn || m_chord->heads[i].IsDisplaced();
    // With the stem up the displaced heads stand to the right, where the dots would collide with
    // them. With the stem down they stand to the left and the dots can stay.
    if (secondColumn && b.stemUp) {
        xd += m_chord->HeadWidth();
        b.dotX += m_chord->HeadWidth();
    }

    // With heads on two staves the leading heads on head 0's stave and the
    // remaining heads spread their dots apart, each against its own stave.
    int leading = 1;
    while (leading < b.nHeads && chorditemimpl::headStave(m_chord, leading) == chorditemimpl::headStave(m_chord, 0))
        ++leading;
    chorditemimpl::dotPositions(m_chord, b.pos, leading, b.dotPos);
    if (leading < b.nHeads)
        chorditemimpl::dotPositions(m_chord, b.pos + leading, b.nHeads - leading, b.dotPos + leading);
    // Kept to carry over to dotX just the part that placePartnerDots adds, without the glyph shift
    // from above.
    const int xdAlone = xd;
    placePartnerDots(b, gap, xd);
    b.dotX += xd - xdAlone;
    b.hasDots = true;
    const int nDots = m_chord->NDots();
    for (int i = 0; i < b.nHeads; ++i) {
        for (int d = 0; d < nDots; ++d) {
            // Further dots follow at half a line distance: with U = 64 the second stands 32 to the
            // right of the first.
            const double x = xd + d * (U / 2);
            const double y = -b.dotPos[i] * U / 2.0 + b.yOff[i];
            GraphicsCharsItem* dot = b.glyphs.add(this, glyphCode(0x2E), x, y, b.font, b.headColor(i));
            dot->setVisible(b.visible);
            addRect(x, y - U / 4, glyphRunWidth(dot), U / 2);
        }
    }
}

void ChordItem::buildHeads(ChordItemBuild& b)
{
    const int U = b.U;
    const bool modernBreve = !b.layout || b.layout->modernBreve;
    const QFont smallFont = Stave::MusicFont(true);
    for (int i = 0; i < b.nHeads; ++i) {
        const NoteHead& h = m_chord->heads[i];
        const int p = b.pos[i];
        double y = -p * U / 2.0 + b.yOff[i];
        QFont font = b.font;
        int w = m_chord->HeadWidth();
        // A single small head counts just in a chord that has several heads and is not small as a
        // whole, since b.font is small already in that case.
        const bool smallHead = !b.small && b.nHeads > 1 && m_chord->isHeadSmall(i);
        if (smallHead) {
            font = smallFont;
            // The reduced width is used where the head's right edge must touch the stem. With w =
            // 64 it becomes 43: with the stem up a normal head starts at 64 - 43 = 21, with the
            // stem down a displaced one at -43. In the other two cases the left edge counts, and w
            // stays 64.
            if (h.IsDisplaced() != b.stemUp)
                w = (2 * w + 1) / 3;
        }
        double x = 0;
        if (h.IsDisplaced())
            x = b.stemUp ? w : -w;
        else if (smallHead && b.stemUp)
            x = m_chord->HeadWidth() - w;
        const QColor color = b.headColor(i);
        const int shape = h.HeadShape();
        const int code = headGlyphCode(shape, b.step, modernBreve);
        if (code != 0) {
            // Shape 13 is drawn one position lower than its pitch, but its rectangle stays at the
            // height of the pitch.
            const double gy = shape == 13 ? -(p - 1) * U / 2.0 + b.yOff[i] : y;
            GraphicsCharsItem* head = b.glyphs.add(this, glyphCode(code), x, gy, font, color);
            head->setVisible(b.visible);
            addRect(x, y - U / 2, glyphRunWidth(head), U);
        }
        const int alter = h.AccidentalKind();
        // An accidental kind of -4 means that there is nothing to draw. A head of shape 6 shows
        // its accidental in legacy spacing alone.
        if (alter != -4 && (shape != 6 || b.legacySpacing)) {
            // AccidentalX counts 32nds of the line distance to the left: 40 at U = 64 puts the
            // accidental at -80. Legacy spacing replaces this by fixed places for the wide
            // accidentals 3, -2 and -3. The shift added after that counts quarters of the line
            // distance.
            int xa = chorditemimpl::roundHalfAway(-double(h.AccidentalX()) * U / 32);
            if (b.legacySpacing) {
                if (alter == 3)
                    xa = -2 * U;
                else if (alter == -2)
                    xa = -U / 2 - U;
                else if (alter == -3)
                    xa = -2 * U - U / 2;
            }
            xa += chorditemimpl::roundHalfAway(double(h.AlterXShift(true)) * U / 4);
            const QString acc = accidentalGlyphs(alter);
            if (!h.AlterParenth()) {
                GraphicsCharsItem* item = b.glyphs.add(this, acc, xa, y, font, color);
                item->setVisible(b.visible);
                addRect(xa - U / 4, y - 2 * U, glyphRunWidth(item), 4 * U);
            } else {
                if (b.legacySpacing)
                    xa -= U / 4;
                GraphicsCharsItem* item = b.glyphs.add(this, acc, xa, y, font, color);
                item->setVisible(b.visible);
                addRect(xa - U / 4, y, glyphRunWidth(item), U);
                QFont arial(QStringLiteral("Arial"));
                arial.setPixelSize(std::max(1, U * 15240 / 7200));
                // A glyph whose box starts left of its origin pushes the opening parenthesis
                // further left; at(0) needs a known alteration, because the string is empty for
                // others.
                const int left = b.glyphs.box(acc.at(0).unicode()).left();
                const int l = left < 0 ? U * left / 256 : 0;
                auto* open = new GraphicsCharsItem(QStringLiteral("("), xa - 5 * U / 8 + l, y + U / 2, arial, color, 0,
                                                   this, false);
                auto* close = new GraphicsCharsItem(QStringLiteral(")"), xa + glyphRunWidth(item) - U / 8, y + U / 2,
                                                    arial, color, 0, this, false);
                open->setVisible(b.visible);
                close->setVisible(b.visible);
                addRect(xa - 5 * U / 8, y + U / 2 - 2 * U, glyphRunWidth(open), 4 * U);
            }
        }
        // Ties are built even for a head without a glyph.
        buildTies(b, i);
    }
}

void ChordItem::placePartnerDots(ChordItemBuild& b, int gap, int& xd)
{
    // The link must hold in both directions; a partner that points elsewhere or has no heads does
    // not influence the dots.
    NChord* other = m_chord->partner;
    if (!other || other->partner != m_chord || other->NHeads() == 0)
        return;
    const int U = b.U;
    int otherPos[NChord::MaxHeads];
    chorditemimpl::headPositions(other, otherPos);
    const bool simple = b.nHeads == 1 && other->NHeads() == 1 && m_chord->autoXShift == 0 && other->autoXShift == 0
                        && m_chord->NDots() == other->NDots() && !other->DotsInvisible() && !b.stemUp && other->stemUp;
    if (simple) {
        if (b.pos[0] == otherPos[0] && b.pos[0] % 2 == 0)
            b.dotPos[0] += 1;
        const int otherFlags = chorditemimpl::flagCount(other);
        // The partner's flag hangs where the dots would stand. Together with the own gap of U / 4
        // the dots end up at 3U/4 for one flag and at U for more, as if the flag were the chord's
        // own.
        if (!b.legacySpacing && !m_chord->hasDisplacedHeads && !other->hasDisplacedHeads && otherFlags > 0)
            xd += (otherFlags >= 2 ? U : 3 * U / 4) - U / 4;
        return;
    }
    // The horizontal shift of the voices moves the dots out of the partner's way.
    const bool overlap = !(m_chord->yBottom + 16 < other->yTop || other->yBottom + 16 < m_chord->yTop);
    const int d = other->autoXShift - m_chord->autoXShift;
    bool secondColumnUp = false;
    for (int i = 0; i < b.nHeads; ++i)
        secondColumnUp = secondColumnUp || (m_chord->heads[i].IsDisplaced() && b.stemUp);
    // If the partner starts exactly 16 units below and the first dot sits above its head, the dot
    // is out of the way and needs no shift.
    const bool touching = m_chord->yBottom + 16 == other->yTop && b.dotPos[0] > b.pos[0];
    // Taking off the own gap makes the result depend on the distance d alone: with d = 4, U = 64
    // and a gap of 16, dots that stood at 16 move to 80.
    if (overlap && d > 0 && !secondColumnUp && !touching)
        xd += d * U / 4 + U / 4 - gap;
    // The first pair of equal dot positions: a dot of a head on a line moves away from the partner's head.
    int otherDots[NChord::MaxHeads];
    chorditemimpl::dotPositions(other, otherPos, other->NHeads(), otherDots);
    for (int i = 0; i < b.nHeads; ++i) {
        for (int k = 0; k < other->NHeads(); ++k) {
            if (b.dotPos[i] != otherDots[k])
                continue;
            // A head at 4 with its dot at 5 meets a partner head at 5 whose dot is also at 5; the
            // partner is higher, so the dot goes down to 3. Equal heads share the dot position.
            // The return ends the search after one pair.
            if (b.pos[i] % 2 == 0 && otherPos[k] != b.pos[i])
                b.dotPos[i] += otherPos[k] > b.pos[i] ? -2 : 2;
            return;
        }
    }
}

// Gives the chord's own direction or, if it has none, that of its heads; 0 means that no other
// stave is involved.
int ChordItem::crossStaffDir() const
{
    if (!m_chord)
        return 0;
    return m_chord->NotationStaff() != 0 ? m_chord->NotationStaff() : m_chord->headNotationStaff();
}

// Bit i marks head i, so 5 stands for heads 0 and 2. A negative mask means that no single heads
// are selected, and paint then shows the ordinary frame.
void ChordItem::setSelectedHeads(int mask)
{
    if (mask == m_selectedHeads)
        return;
    m_selectedHeads = mask;
    update();
    notifyItemChanged(this);
}

QRectF ChordItem::headRect(int index, bool grow) const
{
    QRectF r = m_chord->HeadRect(index);
    if (grow) {
        const int g = ModelLayout::lineDist(m_chord) / 2;
        r.adjust(-g, -g, g, g);
    }
    // Cut to m_rect, so that the enlarged frame does not paint outside the item's rectangle.
    return r.intersected(m_rect);
}

void ChordItem::setNeighbourStaveInput(ZoreduvViewImpl* v, int offset, bool accept)
{
    const Stave* own = m_chord && m_chord->voice ? m_chord->voice->stave : nullptr;
    const System* sys = own ? own->system : nullptr;
    if (!sys || !v)
        return;
    const int target = sys->staves.indexOf(const_cast<Stave*>(own)) + offset;
    if (target < 0 || target >= sys->NStaves())
        return;
    Stave* other = sys->GetStave(target);
    // Switches hover and mouse buttons of the neighbouring stave item and its voice items in this
    // view. While they are off, the mouse can follow a cross-staff chord onto that stave without
    // those items taking the events.
    auto setInput = [accept](QGraphicsItem* item) {
        if (!item)
            return;
        item->setAcceptHoverEvents(accept);
        item->setAcceptedMouseButtons(accept ? Qt::AllButtons : Qt::NoButton);
    };
    setInput(other->staveItems.value(v, nullptr));
    for (int i = 0; i < other->NVoices(); ++i)
        setInput(other->GetVoice(i)->voiceItems.value(v, nullptr));
}

void ChordItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    NoteObjItem::hoverEnterEvent(event);
    ZoreduvViewImpl* v = view();
    if (!v || !v->isHoverFeedbackActive() || !noteObj())
        return;
    if (crossStaffDir() > 0)
        setNeighbourStaveInput(v, 1, false);
    TPos pos;
    m_chord->GetPos(pos);
    // No head is known on entering, hence -1; hoverMoveEvent sends the signal again with the
    // number once the mouse reaches a head.
    emit v->view()->si_chordHoverEnter(pos, -1);
}

void ChordItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsItem::hoverMoveEvent(event);
    int h = -1;
    if (m_hovered && noteObj())
        h = m_chord->HeadAt(event->pos().toPoint());
    // Goes on just when the head changes, which saves a repaint and a signal for each small mouse
    // movement.
    if (h == s_hoveredHead)
        return;
    s_hoveredHead = h;
    update();
    ZoreduvViewImpl* v = view();
    if (!v || !noteObj())
        return;
    const int iflags = v->interactionFlags();
    if (iflags & 0x10) {
        // The hand cursor promises that a click picks a head. It is withheld during a multiple
        // selection or with Shift and Ctrl held, if flag 0x40 is set.
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        const bool multi = (mods & Qt::ShiftModifier && mods & Qt::ControlModifier) || v->selection().IsNotesMulti();
        if (!((iflags & 0x40) && multi))
            setCursor(h >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    TPos pos;
    m_chord->GetPos(pos);
    emit v->view()->si_chordHoverEnter(pos, h);
}

void ChordItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (v && v->isHoverFeedbackActive() && noteObj()) {
        if (crossStaffDir() > 0)
            setNeighbourStaveInput(v, 1, true);
        emit v->view()->si_chordHoverLeave();
    }
    NoteObjItem::hoverLeaveEvent(event);
}

void ChordItem::hoverOff()
{
    ZoreduvViewImpl* v = view();
    // m_hovered is read before the base class ends the hover, so the leave signal goes out just
    // for a chord that was really hovered.
    if (m_hovered && noteObj() && v)
        emit v->view()->si_chordHoverLeave();
    NoteObjItem::hoverOff();
}

void ChordItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    int h = -1;
    if (noteObj() && v) {
        h = m_chord->HeadAt(event->pos().toPoint());
        TPos pos;
        m_chord->GetPos(pos);
        // The signal goes out for every button and before the selection changes, so a receiver
        // still sees the previous selection.
        emit v->view()->si_chordClicked(pos, h, event->button(), event->modifiers());
    }
    // Shift, Ctrl with flag 0x100, other buttons and a running multiple selection go to the
    // ordinary selection in pressSelect. What remains is a plain left click, which may pick a
    // single head.
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (v && noteObj() && event->button() == Qt::LeftButton && !(mods & Qt::ShiftModifier)
        && !((v->interactionFlags() & 0x100) && (mods & Qt::ControlModifier))) {
        const int iflags = v->interactionFlags();
        if ((iflags & 0x40) && v->selection().IsNotesMulti()) {
            pressSelect(event);
            return;
        }
        if ((iflags & 0x10) && h >= 0) {
            TSelection sel = v->selection();
            m_chord->GetPos(sel.cursor);
            sel.Reset();
            sel.lyricsMode = false;
            sel.head = qint8(h);
            LibraryContext* lib = LibraryContext::instance();
            const bool mouseMode = lib && lib->input().mouseMode();
            // If heads can be dragged, the view selects the whole chord for now, while the input
            // manager gets the selection with the head and starts the drag. Otherwise the head is
            // selected at once.
            if ((iflags & 0x200) && (iflags & 0x400) && !mouseMode) {
                TSelection plain = sel;
                plain.head = -1;
                v->setSelection(plain, false, false);
                v->mouseInputManager()->updateInput(2, sel);
                v->mouseInputManager()->startDrag();
            } else {
                v->setSelection(sel, false, false);
            }
            event->accept();
            return;
        }
    }
    pressSelect(event);
}

QVariant ChordItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Losing the selection also drops the head mask, or the old heads would be marked again at the
    // next selection.
    if (change == ItemSelectedHasChanged && !value.toBool())
        m_selectedHeads = -1;
    return NoteObjItem::itemChange(change, value);
}

void ChordItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // With single heads selected the frame around the whole chord is switched off for the base
    // class's painting and then put back, as the flag belongs to the item's state.
    const bool frame = m_selectionFrame;
    if (m_selectedHeads >= 0)
        m_selectionFrame = false;
    NoteObjItem::paint(painter, option, widget);
    m_selectionFrame = frame;
    ZoreduvViewImpl* v = view();
    if (!v || !noteObj())
        return;
    const double r = highlightCornerRadius();
    if (m_selectedHeads >= 0) {
        PenGuard pen(painter, v->selectionPen());
        BrushGuard brush(painter, v->selectionBrush());
        for (int i = 0; i < m_chord->NHeads(); ++i) {
            if (m_selectedHeads & (1 << i))
                painter->drawRoundedRect(headRect(i, true), r, r, Qt::AbsoluteSize);
        }
    }
    if (m_hovered && s_hoveredHead >= 0 && s_hoveredHead < m_chord->NHeads()) {
        const QRectF rect = QRectF(m_chord->HeadRect(s_hoveredHead)).adjusted(-50, -50, 50, 50).intersected(m_rect);
        PenGuard pen(painter, v->hoverPen());
        BrushGuard brush(painter, v->hoverBrush());
        // Painting twice makes a translucent brush denser, so the head stands out from the hover
        // area of the chord.
        painter->drawRoundedRect(rect, r, r, Qt::AbsoluteSize);
        painter->drawRoundedRect(rect, r, r, Qt::AbsoluteSize);
    }
}

void drawArticulationIcon(int articulation, QPainter* painter, const QRectF& rect)
{
    static const char* const kCodes[9] = {"", "\x2E", "\xC8", "\x2E\xC8", "\xC9", "\xCA", "\xCB", "\xCC", "\xCD"};
    // The check protects the table access; value 0 is allowed and draws nothing, because its
    // string has no characters.
    if (articulation < 0 || articulation > 8 || !painter)
        return;
    const double w = rect.width();
    const QByteArray codes(kCodes[articulation]);
    for (char ch : codes) {
        // char may be signed, and the codes above 0x7F would then come out negative.
        const int code = uchar(ch);
        const MusicFontRegistry::SymbolGlyph glyph =
            MusicFontRegistry::symbolGlyph(MusicFontRegistry::referenceFamily(), false, code);
        QFont font(glyph.family);
        font.setPixelSize(std::max(1, chorditemimpl::roundHalfAway(1.8 * w)));
        FontGuard fontGuard(painter, font);
        QPointF p = rect.center();
        // The dot is moved left by 0.3 of the width. In articulation 3, which has two signs, the
        // dot also goes up and the other sign down by 0.1 each, to keep them apart.
        if (code == 0x2E) {
            p.rx() -= chorditemimpl::roundHalfAway(0.3 * w);
            if (articulation == 3)
                p.ry() -= chorditemimpl::roundHalfAway(0.1 * w);
        } else if (articulation == 3) {
            p.ry() += chorditemimpl::roundHalfAway(0.1 * w);
        }
        if (articulation == 4 || articulation == 8)
            p.ry() += chorditemimpl::roundHalfAway(0.25 * w);
        // The rectangle has no size: the flags centre the glyph on p.
        painter->drawText(QRectF(p, QSizeF(0, 0)), 0x384, QString(glyph.character));
    }
}

// black chooses between the filled and the hollow head, which for other shapes than 0 means asking
// headGlyphCode for step 2 or 1. Shape 6 has nothing to draw.
void drawHeadIcon(int shape, bool black, QPainter* painter, const QRectF& rect)
{
    if (shape == 6 || !painter)
        return;
    const double w = rect.width();
    int code;
    if (shape == 0)
        code = black ? 0xE5 : 0xE4;
    else
        code = headGlyphCode(shape, black ? 2 : 1, true);
    // The library's legacy font is drawn through the font registry (its SMuFL substitution).
    const MusicFontRegistry::SymbolGlyph glyph =
        MusicFontRegistry::symbolGlyph(MusicFontRegistry::referenceFamily(), false, code);
    QFont font(glyph.family);
    // Sizes follow the icon's width: at 20 the font gets 36 pixels, and the glyph starts 4 to the
    // right of the left edge with its baseline 10 below the top. Shape 13 sits 4 lower, as it does
    // in buildHeads.
    font.setPixelSize(std::max(1, chorditemimpl::roundHalfAway(1.8 * w)));
    FontGuard fontGuard(painter, font);
    double y = rect.top() + chorditemimpl::roundHalfAway(0.5 * w);
    if (shape == 13)
        y += chorditemimpl::roundHalfAway(0.2 * w);
    painter->drawText(QPointF(rect.left() + chorditemimpl::roundHalfAway(0.2 * w), y), QString(glyph.character));
}
