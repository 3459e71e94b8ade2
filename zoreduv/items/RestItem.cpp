/*
 * Builds a rest from child glyphs, bars and lines on creation, and works out its colours. The
 * constructor settles the colours first, then the height y0 from the stave offset, the voice
 * direction and the stored shift. From there it draws either a bar rest with its number or a
 * single glyph with stem piece and dots, and adds a ledger line where the staff has none. y0
 * places the symbols, while the line position p, counted upwards, serves the ledger line.
 */
#include "items/RestItem.h"

#include "items/MusicGlyphs.h"
#include "items/TempoItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ModelLayoutAccess.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/GraphicsCharsItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>

namespace restitemimpl {

// Indices into the rest's beamGeometry: the y where the stem piece meets the beam, and the length
// added per step above 3.
enum { GeomBeamY = 0, GeomBeamDistance = 2 };

// Height and top offset of a rest glyph's rectangle by step, in line distances times 2.
struct RestExtent
{
    int f2;
    int h2;
};

// Both values are halves of a line distance: step 2 with U = 64 gives a rectangle starting 4 * 64
// / 2 = 128 above y0 and 7 * 64 / 2 = 224 high.
RestExtent extentOf(int step)
{
    switch (step) {
    case -1: return {2, 4};
    case 0:
    case 1: return {2, 2};
    case 2: return {7, 4};
    case 3: return {4, 2};
    case 4: return {6, 2};
    case 5: return {8, 4};
    case 6: return {10, 4};
    default: return {12, 6};
    }
}

} // namespace restitemimpl

// Steps outside -1..8 take the nearest end of the table; the + 1 moves step -1 to index 0.
int restGlyphCode(int step)
{
    static const int kCodes[10] = {0xB0, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0xDE, 0xDE};
    return kCodes[std::clamp(step, -1, 8) + 1];
}

RestItem::RestItem(Rest* rest, const ItemBuildContext& context)
    : NoteObjItem(rest, qobject_cast<ZoreduvViewImpl*>(context.host)), m_rest(rest)
{
    // objColors reads m_rest and, as a virtual call, reaches this class's version only after the
    // base constructor has finished. childColor and childVisible depend on the result.
    initColors(context);
    const QColor c = childColor();
    const bool v = childVisible();
    const Score* score = ModelLayout::scoreOf(rest);
    const CScoreLayout* layout = score ? &score->layout : nullptr;
    const bool legacy = layout && layout->legacyNoteSpacing;
    const MusicGlyphs glyphs(score);
    const int U = ModelLayout::lineDist(rest);
    const QFont font = Stave::MusicFont(rest->IsSmall());
    const int step = rest->Step();
    setPos(rest->XPos(true, false), 0);

    int y0 = 0;
    if (rest->NotationStaff() != 0) {
        addHitRect(QRectF());
        int dy = 0;
        rest->NotationStaveOffset(dy);
        y0 = dy;
    }
    // Bit 7 switches off the shift by voice direction; the low seven bits hold the position plus
    // 64. A value of 66 means two lines up, and with voiceDir > 0 one more: p = 3 and y0 = -3 * U
    // without a stave offset.
    const bool centred = (rest->verticalPos & 0x80) != 0;
    const int shift = int(rest->verticalPos & 0x7F) - 64;
    const int voiceDir = rest->voice ? rest->voice->StemDir(true) : 0;
    int p = shift;
    if (!centred) {
        if (voiceDir < 0)
            y0 += U;
        else if (voiceDir > 0)
            y0 -= U;
        p += voiceDir > 0 ? 1 : (voiceDir < 0 ? -1 : 0);
    }
    y0 -= U * shift;

    auto addGlyph = [&](int code, double x, double y) {
        GraphicsCharsItem* g = glyphs.add(this, glyphCode(code), x, y, font, c);
        g->setVisible(v);
        return g;
    };
    auto addBar = [&](const QRectF& r) {
        auto* bar = new QGraphicsRectItem(r, this);
        bar->setBrush(QBrush(c));
        bar->setPen(QPen(c));
        bar->setVisible(v);
        return bar;
    };

    bool ledgerCheck = false;
    int ledgerLine = p;
    const int bars = rest->NBars();
    if (bars > 0) {
        // Kept for the number, which must not follow the glyph offset added to y0 below.
        const int y0Plain = y0;
        if (!rest->CommonDuration()) {
            ledgerCheck = true;
            ledgerLine = p + 1;
            int x = 0;
            int left = bars;
            // Splits the count into fours, a two and a one, each 2 * U apart: 7 bars give glyphs
            // at 0, 2 * U and 4 * U.
            for (; left >= 4; left -= 4) {
                GraphicsCharsItem* g = addGlyph(0xB1, x, y0);
                addRect(x, y0, glyphRunWidth(g), U);
                x += 2 * U;
            }
            if (left >= 2) {
                GraphicsCharsItem* g = addGlyph(0xB0, x, y0);
                addRect(x, y0 - 3 * U / 2, glyphRunWidth(g), 2 * U);
                x += 2 * U;
                left -= 2;
            }
            if (left == 1) {
                if (glyphs.isSmufl())
                    y0 += U * glyphs.symbolOffset(0x49).y() / 256;
                GraphicsCharsItem* g = addGlyph(0x49, x, y0);
                addRect(x, y0 - U, glyphRunWidth(g), U);
            }
        } else {
            // With U = 64 and not legacy, the thick bar runs from 16 above y0 to 16 below it,
            // between end strokes 6 wide and 128 high.
            const int t = 3 * U / 32 >= 2 ? 3 * U / 32 : 1;
            const int hh = legacy ? (3 * U + 4) / 32 : U / 4;
            const int l = legacy ? (3 * U + 4) / 8 : U / 2;
            const int W = U * rest->width;
            addBar(QRectF(0, y0 - hh, W, l));
            addBar(QRectF(0, y0 - U, t, 2 * U));
            addBar(QRectF(W, y0 - U, t, 2 * U));
            addRect(0, y0 - U, W, 2 * U);
        }
        const int placement = rest->NumberPlacement();
        if (placement != 0) {
            int e = 0;
            const QString digits = QString::number(bars);
            // Tall digits are pushed further away, judged by the first digit alone: a box height
            // of 640 is 2.5 line distances, so e = 0.6 * 64, cut to 38.
            if (glyphs.isSmufl()) {
                const QRect box = glyphs.box(digits.at(0).unicode());
                if (box.height() > 2.1 * 256)
                    e = int((box.height() / 256.0 - 1.9) * U);
            }
            const double x = rest->dxRight / 2.0;
            const double y = placement < 0 ? y0Plain + 3 * U + e : y0Plain - 3 * U - e;
            GraphicsCharsItem* number = glyphs.add(this, digits, x, y, font, c, Qt::AlignHCenter);
            number->setVisible(v);
            const double w = glyphRunWidth(number);
            if (placement < 0)
                addRect(x, y0Plain + 3 * U + 2 * e, w, U);
            else
                addRect(x, y0Plain - 2 * e - 4 * U, w, U);
        }
    } else {
        const int code = restGlyphCode(step);
        const int smuflDy = glyphs.isSmufl() ? U * glyphs.symbolOffset(code).y() / 256 : 0;
        y0 += smuflDy;
        GraphicsCharsItem* g = addGlyph(code, 0, y0);
        const restitemimpl::RestExtent ext = restitemimpl::extentOf(step);
        addRect(0, y0 - ext.h2 * U / 2, glyphRunWidth(g), ext.f2 * U / 2);

        // A stem piece under a beam.
        const bool inBeam = rest->beamLayout1 != 0 || rest->beamLayout2 != 0;
        // A negative stemUnderBeam rules the piece out and a positive one forces it. At 0 with
        // Beam() == 1 the neighbours decide; a missing or non-durational neighbour casts to null
        // and has no say.
        if (inBeam && rest->stemUnderBeam >= 0) {
            bool need = rest->stemUnderBeam > 0 || rest->Beam() != 1;
            const DurationalObj* next = dynamic_cast<const DurationalObj*>(rest->NextObj());
            const DurationalObj* prev = dynamic_cast<const DurationalObj*>(rest->PrevObj());
            if ((next && next->Step() < step) || (prev && prev->Step() < step) || (prev && prev->Beam() == 3))
                need = true;
            if (need) {
                // Line width is in 1/256 of a line distance, rounded: 24 with U = 64 gives 6.
                const int stemWidth = std::max(1, (U * (layout ? layout->style.LineWidth[0] : 24) + 128) / 256);
                int L = U;
                if (step >= 4)
                    L += (step - 3) * rest->beamGeometry[restitemimpl::GeomBeamDistance];
                const int by = rest->beamGeometry[restitemimpl::GeomBeamY];
                // With stemUp the piece runs down from the beam's y, otherwise it ends there from
                // above.
                const QRectF r = rest->stemUp ? QRectF(U / 2, by, stemWidth, L) : QRectF(U / 2, by - L, stemWidth, L);
                addRect(addBar(r)->rect());
            }
        }
        if (rest->NDots() > 0 && !rest->DotsInvisible()) {
            // The dots use the height without the glyph's own offset.
            const int yd = y0 - smuflDy;
            double x = glyphs.isSmufl() ? U / 4 + U + U / 2 : U / 4;
            for (int d = 0; d < rest->NDots(); ++d) {
                GraphicsCharsItem* dot = addGlyph(0x2E, x, yd - U / 2);
                addRect(x, yd - U, glyphRunWidth(dot), U);
                x += U / 2;
            }
        }
        // Step 0 needs the line one position above p; steps -1 and 1 use p itself, and higher
        // steps need none.
        if (step == 0) {
            ledgerCheck = true;
            ledgerLine = p + 1;
        } else if (step == -1 || step == 1) {
            ledgerCheck = true;
        }
    }

    const Stave* stave = rest->voice ? rest->voice->stave : nullptr;
    const CStaveLayout* sl = stave ? stave->Layout() : nullptr;
    const Notelines lines = sl ? sl->notelines : Notelines();
    if (ledgerCheck && lines.Line(ledgerLine) == 0) {
        QColor lineColor = objectColor(stave ? stave->lineColor : 0);
        // Equal colours mean that highlighting makes no difference, so the stave's line colour
        // stays.
        if (!isHighlighted() && foregroundColor() != backgroundColor())
            lineColor = libraryColor(3);
        auto* line = new NotelineItem(-U / 4, 3 * U / 2, -U * ledgerLine, std::max(1, U / 6), U, lineColor, this);
        line->setVisible(v);
        addRect(line->mapRectToParent(line->boundingRect()));
    }
    TempoItem::addToNoteItem(this, rest->tempo, U, context);
    m_rect.adjust(-20, -20, 20, 20);
    setStatusInfo(QCoreApplication::translate("RestItem", "Pause"), false);
}

RestItem::~RestItem() = default;

// Without colour mode both states look alike and an invisible rest is hidden. In colour mode it is
// shown while highlighted, in a marking colour, and hidden otherwise.
void RestItem::objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible)
{
    Rest* r = m_rest;
    const QColor own = objectColor(r->color);
    const bool invisible = r->IsInvisible();
    if (!colorMode) {
        fg = bg = own;
        fgVisible = bgVisible = !invisible;
        return;
    }
    QColor color = own;
    if (r->IsIrregular() || invisible || r->IsFiller() || r->onlySingle) {
        color = libraryColor(6);
        if (invisible) {
            const Stave* stave = r->voice ? r->voice->stave : nullptr;
            // An invisible rest keeps colour 6 when just one of the stave's several voices is
            // visible; otherwise 9 marks a filler and 7 the others.
            const bool oneOfMany = stave && stave->NVoices() > 1 && stave->NVoicesVisible() == 1;
            if (!oneOfMany)
                color = libraryColor(r->IsFiller() ? 9 : 7);
        }
    }
    fg = color;
    bg = libraryColor(3);
    fgVisible = true;
    bgVisible = !invisible;
}
