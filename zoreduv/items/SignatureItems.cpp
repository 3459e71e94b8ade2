/*
 * Builds the scene items of clefs, time signatures and key signatures out of music glyphs. Each
 * constructor initialises its colours, places the item at the object's x with y 0 on the middle
 * line, adds the glyphs in units of the line distance U, and collects their boxes into m_rect,
 * which finally grows by 20 on each side. Time and key signatures can also stand in for a barline;
 * they then draw it to the left of x 0 and keep a separate hit rectangle, which covers less of the
 * line than m_rect does.
 */
#include "items/SignatureItems.h"

#include "base/MusicFontRegistry.h"
#include "items/ItemBuildFlags.h"
#include "items/MusicGlyphs.h"
#include "layout/CScoreLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/ModelLayoutAccess.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/GraphicsCharsItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>
#include <cstdlib>

namespace signatureitems {

// The stave's barline extent in its own coordinates: full and internal.
void staveExtents(const NoteObj* obj, int U, int& top, int& bottom, int& innerTop, int& innerBottom)
{
    const Stave* stave = obj->voice ? obj->voice->stave : nullptr;
    // Without a stave the extent of five lines around the middle is assumed: U 100 gives -200 to
    // 200.
    if (!stave) {
        top = innerTop = -2 * U;
        bottom = innerBottom = 2 * U;
        return;
    }
    // The stave's values share the coordinate system of stave->y, so subtracting it makes them
    // relative to the stave.
    top = stave->innerBarlineTop - stave->y;
    bottom = stave->outerBarlineBottom - stave->y;
    innerTop = stave->barlineTop - stave->y;
    innerBottom = stave->barlineBottom - stave->y;
}

QGraphicsRectItem* addSolidRect(QGraphicsItem* parent, const QRectF& r, const QColor& c)
{
    // The parent item owns the new rectangle.
    auto* item = new QGraphicsRectItem(r, parent);
    item->setBrush(QBrush(c));
    return item;
}

} // namespace signatureitems

int clefGlyphCode(int form, bool small)
{
    // Form 3 has one code for both sizes, and an unknown form gives 0.
    switch (form) {
    case 0: return small ? 0x42 : 0x41;
    case 1: return small ? 0x44 : 0x43;
    case 2: return small ? 0x46 : 0x45;
    case 3: return 0x47;
    default: return 0;
    }
}

ClefItem::ClefItem(ClefObj* clef, const ItemBuildContext& context)
    : NoteObjItem(clef, qobject_cast<ZoreduvViewImpl*>(context.host)), m_clef(clef)
{
    initColors(context);
    setSelectionFollowsDisplayMode(!clef->invisible);
    setPos(clef->x, 0);
    const Score* score = ModelLayout::scoreOf(clef);
    const MusicGlyphs glyphs(score);
    const int U = ModelLayout::lineDist(clef);
    const Clef value = clef->clefValue;
    const int form = value.Form();
    const QColor c = childColor();
    const bool v = childVisible();
    // Other forms draw no glyph; the four-row tables below rely on this limit.
    if (form <= 3) {
        const bool small = (clef->flags & 1) != 0;
        const int oct = value.Oct();
        const int x = -360 * U / 256;
        const int y = U * (value.Line() - 2);
        GraphicsCharsItem* glyph = nullptr;
        const QFont font = Stave::MusicFont(small && glyphs.isSmufl());
        // SMuFL has clefs with the octave sign built in, so these need no separate mark below.
        // Value 0 stands for the octave up, 2 for the octave down.
        if (glyphs.isSmufl() && (oct == 0 || oct == 2)) {
            static const ushort kOctUp[4] = {0xE053, 0xE05E, 0xE065, 0xE069};
            static const ushort kOctDown[4] = {0xE052, 0xE05D, 0xE064, 0xE069};
            QFont smufl = font;
            smufl.setFamily(MusicFontRegistry::smuflFamily());
            glyph = new GraphicsCharsItem(QString(QChar(oct == 0 ? kOctUp[form] : kOctDown[form])), x, y, smufl, c, 0,
                                          this, false);
        } else {
            glyph = glyphs.add(this, glyphCode(clefGlyphCode(form, small)), x, y, font, c);
        }
        glyph->setVisible(v);
        static const int kU[4][2] = {{14, 9}, {8, 4}, {7, 2}, {4, 2}};   // u and v in half line distances
        // Form 0 with U 200 gives u 1400 and vv 900, so the plain box runs from y - 900 to y +
        // 500. An octave clef adds one U for its sign: value 0 extends the box up to y - 1100,
        // value 2 down to y + 700.
        const int u = kU[form][0] * U / 2;
        int vv = kU[form][1] * U / 2;
        int w = u + U;
        if (oct == 0)
            vv += U;
        if (oct == 1 || oct == 3)
            w = u;
        addRect(x, y - vv, glyphRunWidth(glyph), w);
        if ((oct == 0 || oct == 2 || oct == 3) && !glyphs.isSmufl()) {
            const CScoreLayout* layout = score ? &score->layout : nullptr;
            GraphicsCharsItem* mark;
            if (layout && layout->legacyOctaveSign) {
                static const int kAB[4][2] = {{160, 144}, {80, 128}, {48, 128}, {96, 32}};
                const int s = small ? 0 : 1;
                // A small clef uses three quarters of the normal distance. For form 0 with an
                // octave up the mark goes 5 U above y, or 3.75 U when small; for an octave down it
                // goes 4.5 U below.
                const int k = oct == 2 ? (s + 3) * kAB[form][1] * U / 128 : -(s + 3) * kAB[form][0] * U / 128;
                mark = glyphs.add(this, glyphCode(0x48), x + U, y + k, Stave::MusicFont(false), c);
            } else {
                // Here the distances scale with C instead: form 0 of normal size puts the lower
                // mark 114 * 3.5 / 128, about 3.1 U, below y.
                const double C = U * (small ? 2.6 : 3.5);
                double mx = x;
                if (form == 2) {
                    if (oct == 0)
                        mx += small ? U / 6 : U / 3;
                    else
                        mx -= small ? U / 3 : U / 2;
                } else {
                    mx += small ? U / 3 : U / 2;
                }
                static const int kEF[4][2] = {{196, 114}, {112, 108}, {80, 106}, {128, 0}};
                const double my = oct == 2 ? y + kEF[form][1] * C / 128 : y - kEF[form][0] * C / 128;
                mark = glyphs.add(this, glyphCode(0xFE), mx, my, Stave::MusicFont(small), c);
            }
            mark->setVisible(v);
        }
    }
    m_rect.adjust(-20, -20, 20, 20);
    setStatusInfo(QCoreApplication::translate("ClefItem", "Schlüssel"), false);
    applyColors();
}

ClefItem::~ClefItem() = default;

void ClefItem::objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible)
{
    const QColor own = objectColor(m_clef->color);
    const bool invisible = m_clef->invisible;
    // In colour mode an invisible clef is still shown, in a library colour; otherwise it
    // disappears.
    if (colorMode) {
        fg = invisible ? libraryColor(7) : own;
        bg = libraryColor(3);
        fgVisible = true;
        bgVisible = !invisible;
    } else {
        fg = bg = own;
        fgVisible = bgVisible = !invisible;
    }
}

MeterItem::MeterItem(MeterObj* meter, const ItemBuildContext& context)
    : NoteObjItem(meter, qobject_cast<ZoreduvViewImpl*>(context.host)), m_meter(meter)
{
    setSelectionFollowsDisplayMode(!meter->invisible);
    initColors(context);
    setPos(meter->x, 0);
    const Score* score = ModelLayout::scoreOf(meter);
    const CScoreLayout* layout = score ? &score->layout : nullptr;
    const MusicGlyphs glyphs(score);
    const int U = ModelLayout::lineDist(meter);
    const QFont font = Stave::MusicFont(false);
    const QColor c = childColor();
    const bool v = childVisible();
    const Meter value = meter->meterValue;
    // An infinite meter draws no digits or symbol but can still act as a barline.
    if (!value.IsInfinite()) {
        const int num = value.Numerator();
        const int den = value.Denominator();
        // The alla breve flag yields a symbol for these three meters alone; 3/2 with the flag is
        // still written in digits. 4/2 shares the sign of 2/2.
        const bool symbol = value.IsAllaBreve() && ((num == 4 && den == 4) || (num == 2 && den == 2) || (num == 4 && den == 2));
        if (symbol) {
            GraphicsCharsItem* g = glyphs.add(this, glyphCode(den == 4 ? 0x3A : 0x3B), 0, 0, font, c);
            g->setVisible(v);
            addRect(0, -2 * U, glyphRunWidth(g), 4 * U);
        } else {
            const QString top = QString::number(num);
            const QString bottom = QString::number(den);
            double e = 0;
            double yTop = -U;
            double yBottom = U;
            if (glyphs.isSmufl()) {
                const QRect box = glyphs.box(top.at(0).unicode());
                // Tall SMuFL digits are moved apart so that they do not overlap. A box height of
                // 640 is 2.5 U: the centres go to -1.25 U and 1.25 U, so the digits meet at the
                // middle line, and e becomes 0.3 U of extra box height at each end. Only the first
                // digit of each number is measured.
                if (box.height() > 2.1 * 256) {
                    e = (box.height() / 256.0 - 1.9) * U * 0.5;
                    yTop = -(box.height() / 256.0) * 0.5 * U;
                    yBottom = glyphs.box(bottom.at(0).unicode()).height() / 512.0 * U;
                }
            }
            // Measure first, then centre both texts on one axis.
            GraphicsCharsItem* t1 = glyphs.add(this, top, 0, yTop, font, c);
            GraphicsCharsItem* t2 = glyphs.add(this, bottom, 0, yBottom, font, c);
            const double h1 = glyphRunWidth(t1) / 2;
            const double h2 = glyphRunWidth(t2) / 2;
            const double m = std::max(h1, h2);
            // m is half the wider text: widths 300 and 100 put the first at x 0 and the second at
            // x 100.
            t1->setPos(m - h1, yTop);
            t2->setPos(m - h2, yBottom);
            t1->setVisible(v);
            t2->setVisible(v);
            addRect(m - h1, yTop - e - U, glyphRunWidth(t1), 2 * e + 2 * U);
            addRect(m - h2, yBottom - e - U, glyphRunWidth(t2), 2 * e + 2 * U);
        }
    }
    if (meter->actsAsBarline) {
        // This must come before the line is added to m_rect, so that the hit area takes in the
        // digits and, further down, just the inner part of the line.
        addHitRect(m_rect);
        int top, bottom, innerTop, innerBottom;
        signatureitems::staveExtents(meter, U, top, bottom, innerTop, innerBottom);
        const int x = layout && layout->legacyNoteSpacing ? -100 : -U * 100 / 180;
        // The line width is in 256ths of U, rounded: U 180 with 21 gives 15. A result below 2
        // becomes 1, so the line never vanishes.
        int w = (U * (layout ? layout->style.LineWidth[2] : 21) + 128) / 256;
        if (w < 2)
            w = 1;
        QGraphicsRectItem* line = signatureitems::addSolidRect(this, QRectF(x, top, w, bottom - top), c);
        line->setVisible(v);
        addRect(line->rect());
        const QRectF inner = line->rect().intersected(QRectF(x, innerTop, w, innerBottom - innerTop));
        if (inner.isValid())
            addHitRect(inner);
    }
    m_rect.adjust(-20, -20, 20, 20);
    if (m_hitRect && m_hitRect->isValid())
        m_hitRect->adjust(-20, -20, 20, 20);
    setStatusInfo(QCoreApplication::translate("MeterItem", "Taktangabe"), false);
    applyColors();
}

MeterItem::~MeterItem() = default;

void MeterItem::objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible)
{
    const QColor own = objectColor(m_meter->color);
    const bool invisible = m_meter->invisible;
    if (!colorMode) {
        fg = bg = own;
        fgVisible = bgVisible = !invisible;
        return;
    }
    const Meter value = m_meter->meterValue;
    // For an infinite meter fg and bg keep the values the caller passed in.
    if (value.IsInfinite()) {
        fgVisible = bgVisible = true;
        return;
    }
    const bool cutOverFourTwo = value.IsAllaBreve() && value.Numerator() == 4 && value.Denominator() == 2;
    // fg is read before it is written: a library colour replaces it if it arrives as black, so the
    // caller's value matters.
    if ((invisible || cutOverFourTwo) && fg == QColor(0, 0, 0))
        fg = libraryColor(invisible ? 7 : 6);
    else
        fg = own;
    bg = libraryColor(3);
    fgVisible = true;
    bgVisible = !invisible;
}

KeyItem::KeyItem(KeyObj* key, const ItemBuildContext& context)
    : NoteObjItem(key, qobject_cast<ZoreduvViewImpl*>(context.host)), m_keyObj(key)
{
    initColors(context);
    setPos(key->x, 0);
    const Score* score = ModelLayout::scoreOf(key);
    const CScoreLayout* layout = score ? &score->layout : nullptr;
    const MusicGlyphs glyphs(score);
    const int U = ModelLayout::lineDist(key);
    const QFont font = Stave::MusicFont(false);
    const QColor c = (context.colorMode && !m_highlighted) ? m_bgColor : m_fgColor;
    // A key shown by name gets neither accidentals nor a barline.
    if (key->showName) {
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(400);
        arial.setWeight(75);
        auto* text = new GraphicsCharsItem(key->nameText, 0, 0, arial, c, 0, this, false);
        addRect(text->mapRectToParent(text->boundingRect()));
    } else {
        // Signatures -7 to 7 become codes 0 to 14, with 7 for no accidentals. Going from -3 to 2
        // gives codes 4 and 9, counts 3 and 2, and directions -1 and 1. No accidentals counts as
        // direction -1.
        const int oldCode = key->key.Signature() + 7;
        const int newCode = key->keyValue.Signature() + 7;
        const int o = std::abs(oldCode - 7);
        const int n = std::abs(newCode - 7);
        const int so = oldCode < 8 ? -1 : 1;
        const int sn = newCode < 8 ? -1 : 1;
        const Clef clef = key->clef;
        double x = 0;
        auto place = [&](const QString& glyph, int index) {
            // The index is 1-based and its sign selects the direction. Positions count half line
            // distances upwards, so position 3 with U 200 gives y -300.
            const int position = clef.AccidentalY(index);
            const double y = -U * position / 2.0;
            GraphicsCharsItem* g = glyphs.add(this, glyph, x, y, font, c);
            addRect(x - U / 4, y - 2 * U, glyphRunWidth(g) + U / 4, 4 * U);
            x += U;
        };
        const QString natural = QStringLiteral("R");
        const bool modern = !layout || !layout->noModernKeyChange;
        const bool sameDirection = so == sn;
        if (!modern) {
            // Within one direction just the surplus is cancelled: from 4 accidentals to 2,
            // naturals 3 and 4 are drawn, and from 2 to 4 none. A change of direction cancels the
            // whole old signature.
            if (sameDirection) {
                for (int i = n + 1; i <= o; ++i)
                    place(natural, i * so);
            } else {
                for (int i = 1; i <= o; ++i)
                    place(natural, i * so);
            }
        }
        if (n > 0 && newCode > 7 && !(layout && layout->legacyNoteSpacing)) {
            // A glyph that reaches left of its origin would stick out before x; a left edge of -32
            // moves the start right by U / 8.
            const int left = glyphs.box('S').left();
            if (left < 0)
                x += U * -left / 256.0;
        }
        for (int i = 1; i <= n; ++i)
            place(newCode > 7 ? QStringLiteral("S") : QStringLiteral("Q"), i * sn);
        // The modern style draws naturals just when nothing new replaces the old signature.
        if (modern && n == 0) {
            for (int i = 1; i <= o; ++i)
                place(natural, i * so);
        }
        if (key->actsAsBarline) {
            addHitRect(m_rect);
            int top, bottom, innerTop, innerBottom;
            signatureitems::staveExtents(key, U, top, bottom, innerTop, innerBottom);
            int g = 3 * U / 32;
            if (g < 2)
                g = 1;
            // Two lines are drawn, the right one ending at -50. With U 192 each is 18 wide and the
            // gap is 60, so they cover -68 to -50 and -146 to -128, and r below spans -146 to -50.
            signatureitems::addSolidRect(this, QRectF(-g - 50, top, g, bottom - top), c);
            signatureitems::addSolidRect(this, QRectF(-2 * g - 10 * U / 32 - 50, top, g, bottom - top), c);
            const QRectF r(-2 * g - 10 * U / 32 - 50, top, 10 * U / 32 + 2 * g, bottom - top);
            addRect(r);
            const QRectF inner = r.intersected(QRectF(r.left(), innerTop, r.width(), innerBottom - innerTop));
            // The intersection is invalid when the inner extent does not overlap the lines.
            if (inner.isValid())
                addHitRect(inner);
        }
    }
    m_rect.adjust(-20, -20, 20, 20);
    if (m_hitRect && m_hitRect->isValid())
        m_hitRect->adjust(-20, -20, 20, 20);
    setStatusInfo(QCoreApplication::translate("KeyItem", "Tonart"), false);
}

KeyItem::~KeyItem() = default;
