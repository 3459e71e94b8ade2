/*
 * Builds the graphics of one barline for one view and recolours them later. The constructor takes
 * the vertical span from the stave, derives thicknesses and gaps from the line distance, adds
 * rectangles and dot glyphs for the kind, and sets up the item's own and hit rectangles. Hidden
 * children are kept, since setHighlight and updateColors only change the look of children that
 * already exist. Whether a bar is implicit is read from the model object, not from the item class,
 * so the shared base constructor can already ask for it.
 */
#include "items/BarlineItem.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "items/ItemBuildFlags.h"
#include "items/MusicGlyphs.h"
#include "layout/CScoreLayout.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/ModelLayoutAccess.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>
#include <cmath>

BarlineItem::BarlineItem(NoteObj* barline, const ItemBuildContext& context)
    : NoteObjItem(barline, qobject_cast<ZoreduvViewImpl*>(context.host))
{
    const bool implicit = isImplicit();
    if (implicit) {
        setAcceptHoverEvents(false);
        setFlag(ItemIsSelectable, false);
    }
    const auto* explicitBar = dynamic_cast<const ExplicitBarline*>(barline);
    // Values outside 0 to 6 are clamped, so a type of 9 is drawn as kind 6; a bar that is no
    // ExplicitBarline gets kind 0.
    m_kind = explicitBar ? std::clamp(int(explicitBar->type), 0, 6) : 0;
    const int range = explicitBar ? int(explicitBar->range) : int(ExplicitBarline::RangeStave);
    const Stave* stave = barline->voice ? barline->voice->stave : nullptr;
    const int U = ModelLayout::lineDist(barline);
    const int sy = stave ? stave->y : 0;
    int top;
    int bottom;
    if (!stave) {
        top = -2 * U;
        bottom = 2 * U;
    } else if (range == ExplicitBarline::RangeInternal) {
        top = stave->barlineTop - sy;
        bottom = stave->barlineBottom - sy;
    } else if (range == ExplicitBarline::RangeFull) {
        top = stave->barlineTop - sy;
        bottom = stave->nextBarlineTop - sy;
    } else {
        top = stave->innerBarlineTop - sy;
        bottom = stave->outerBarlineBottom - sy;
    }
    const int internalTop = stave ? stave->barlineTop - sy : top;
    const int internalBottom = stave ? stave->barlineBottom - sy : bottom;
    const int hitTop = std::max(top, internalTop);
    const int hitBottom = std::min(bottom, internalBottom);
    const int A = bottom - top;
    setPos(barline->x, 0);

    const Score* score = ModelLayout::scoreOf(barline);
    const CScoreLayout* layout = score ? &score->layout : nullptr;
    // Rounded to the nearest unit and at least 1: U = 256 with a line width of 21 gives 21, while
    // U = 5 gives 0 and becomes 1.
    int t = (U * (layout ? layout->style.LineWidth[2] : 21) + 128) / 256;
    if (t < 2)
        t = 1;
    const int thick = 14 * U / 32;
    const int gap = 10 * U / 32;
    const int dotGap = 5 * U / 32;
    const int dotY = 16 * U / 32;

    m_highlighted = ItemBuildFlags::isCurrentVoice(context);
    if (implicit) {
        implicitColors(context.colorMode);
    } else {
        m_fgColor = objectColor(barline->color);
        m_bgColor = context.colorMode ? libraryColor(3) : m_fgColor;
        m_fgVisible = m_bgVisible = true;
    }
    const QColor c = (context.colorMode && !m_highlighted) ? m_bgColor : m_fgColor;
    // The stave's music fonts are prepared for its own line distance.
    const QFont font = Stave::MusicFont(false);

    auto addLine = [&](double x, double width, double y, double height, bool offsetItem) {
        QGraphicsRectItem* line;
        if (offsetItem) {
            auto* shifted = new GraphicsRectItemX(x, y, width, height, this);
            if (m_key)
                shifted->setPixelOffsetX(m_key->barlineOffsetX());
            line = shifted;
        } else {
            line = new QGraphicsRectItem(x, y, width, height, this);
        }
        line->setBrush(QBrush(c));
        line->setPen(Qt::NoPen);
        return line;
    };
    const MusicGlyphs glyphs(score);
    const int Uc = U;
    const QRect dotBox = glyphs.referenceBox(0x2E);
    // L is the blank to the left of the dot within its glyph and D the dot's width, both scaled
    // from 256 units per line distance. Subtracting L from a position makes the visible dot start
    // there instead of the glyph's origin.
    int L = Uc * dotBox.left() / 256;
    const int D = Uc * dotBox.width() / 256;
    if (glyphs.isSmufl())
        L -= int(std::lround(double(Uc) * glyphs.symbolOffset(0x2E).x() / 256));
    auto addDots = [&](double x) {
        glyphs.add(this, glyphCode(0x2E), x, -dotY, font, c);
        glyphs.add(this, glyphCode(0x2E), x, dotY, font, c);
    };

    // The strips passed to addRect reach beyond the drawn line: in kind 0 the line covers -t to 0,
    // and a strip of width t is added on either side of it.
    addRect(0, top, t, A);
    switch (m_kind) {
    case 0: {
        const bool offsetItem = !context.outputMode && m_key && m_key->barlineOffsetX() != 0;
        addLine(-t, t, top, A, offsetItem);
        addRect(-2 * t, top, t, A);
        break;
    }
    case 1:
        addLine(-2 * t - gap, t, top, A, false);
        addLine(-t, t, top, A, false);
        addRect(-gap - 3 * t, top, t, A);
        addRect(-t, top, t, A);
        break;
    case 2:
        // Kinds 2 to 5 put the thick line's right edge at x 0 and keep each thin line one gap away
        // from it.
        addLine(-thick, thick, top, A, false);
        addLine(-thick - gap - t, t, top, A, false);
        addRect(-thick, top, thick, A);
        addRect(-thick - gap - t, top, t, A);
        break;
    case 3: {
        addLine(-gap - t - thick, t, top, A, false);
        addLine(-thick, thick, top, A, false);
        // The visible dot ends dotGap to the left of the thin line: with U = 256 and t = 21 the
        // line starts at -213 and the dot ends at -253.
        addDots(-L - D - dotGap - gap - thick - t);
        addRect(-gap - t - thick, top, t, A);
        addRect(-thick, top, thick, A);
        addRect(-t - 2 * gap - 2 * thick, top, thick, A);
        break;
    }
    case 4: {
        addLine(-thick, thick, top, A, false);
        addLine(gap, t, top, A, false);
        const int x = dotGap + gap + t - L;
        addDots(x);
        addRect(-thick, top, thick, A);
        addRect(gap, top, t, A);
        addRect(x, top, D, A);
        break;
    }
    case 5: {
        addLine(-t - thick - gap, t, top, A, false);
        addLine(-thick, thick, top, A, false);
        addLine(gap, t, top, A, false);
        const int left = -D - L - dotGap - gap - thick - t;
        const int right = t + dotGap + gap - L;
        addDots(left);
        addDots(right);
        addRect(-t - 2 * gap - 2 * thick, top, D, A);
        addRect(right, top, D, A);
        addRect(-t - thick - gap, top, t, A);
        addRect(-thick, top, thick, A);
        addRect(gap, top, t, A);
        break;
    }
    case 6: {
        // One dash per line distance; a span shorter than U gives n = 0, and the loop that divides
        // by n is not entered. Each dash fills the middle third of its share: with A = 1024 and U
        // = 256 the first runs from 85 to 171 below top, the second from 341 to 427.
        const int n = A / U;
        for (int i = 0; i < n; ++i) {
            const int L0 = 2 * A + 6 + 3 * A * i;
            const int y1 = top + (L0 - A) / (3 * n);
            const int y2 = top + L0 / (3 * n);
            addLine(-t, (3 * t + 1) / 2, y1, y2 - y1, false);
            addRect(-2 * t, y1, (3 * t + 1) / 2, y2 - y1);
        }
        break;
    }
    default:
        break;
    }
    if (implicit && context.colorMode && !m_highlighted) {
        for (QGraphicsItem* child : childItems())
            child->setVisible(false);
    }
    // The hit area is cut to the overlap of the drawn span with barlineTop to barlineBottom, which
    // leaves out a stretch running on towards the next stave.
    if (hitTop != top || hitBottom != bottom) {
        QRectF hit = m_rect;
        if (hitTop < hitBottom) {
            hit.setTop(hitTop);
            hit.setBottom(hitBottom);
            addHitRect(hit);
        } else {
            addHitRect(QRectF());
        }
    }
    // Here and for the hit rectangle the validity check matters: widening an empty rectangle by 40
    // on each side would turn it into an 80 by 80 area.
    if (m_rect.isValid())
        m_rect.adjust(-40, -40, 40, 40);
    if (m_hitRect && m_hitRect->isValid())
        m_hitRect->adjust(-40, -40, 40, 40);
    if (!implicit)
        setStatusInfo(QCoreApplication::translate("BarlineItem", "Fester Taktstrich"), false);
}

BarlineItem::~BarlineItem() = default;

bool BarlineItem::isImplicit() const
{
    return dynamic_cast<const ImplicitBarline*>(m_noteObj) != nullptr;
}

void BarlineItem::implicitColors(bool colorMode)
{
    const auto* bar = dynamic_cast<const ImplicitBarline*>(m_noteObj);
    if (colorMode) {
        // Library colour 4 marks a bar with a null overhang, 5 the others; the false m_bgVisible
        // below goes with the plain, unhighlighted state.
        m_fgColor = libraryColor(bar && bar->overhang.IsNull() ? 4 : 5);
        m_bgColor = QColor(0, 0, 0);
        m_fgVisible = true;
        m_bgVisible = false;
    } else {
        m_fgColor = m_bgColor = QColor(0, 0, 0);
        m_fgVisible = m_bgVisible = true;
    }
}

void BarlineItem::setHighlight(bool highlight)
{
    m_highlighted = highlight;
    // Equal colours, as for implicit bars outside colour mode, leave nothing to repaint; the
    // attached drawing objects further down are told all the same.
    if (m_fgColor != m_bgColor) {
        const QColor c = childColor();
        const bool implicit = isImplicit();
        for (QGraphicsItem* child : childItems()) {
            if (auto* rect = dynamic_cast<QGraphicsRectItem*>(child)) {
                rect->setBrush(QBrush(c));
                // Visibility changes for implicit bars only; an explicit one stays shown in both
                // states.
                if (implicit)
                    rect->setVisible(childVisible());
            } else if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child)) {
                chars->setColor(c);
            }
        }
        notifyItemChanged(this);
    }
    if (m_noteObj && m_noteObj->DrawObjs()) {
        for (DrawObj* obj : *m_noteObj->DrawObjs()) {
            // The cast gives null for a missing drawing object and for an item that is no
            // NoteObjItem, and both are skipped.
            if (auto* item = dynamic_cast<NoteObjItem*>(obj ? obj->Item(m_key) : nullptr)) {
                item->setHighlight(highlight);
                item->update();
            }
        }
    }
}

ExplicitBarlineItem::ExplicitBarlineItem(NoteObj* barline, const ItemBuildContext& context)
    : BarlineItem(barline, context)
{
}

ExplicitBarlineItem::~ExplicitBarlineItem() = default;

void ExplicitBarlineItem::setHighlight(bool highlight)
{
    BarlineItem::setHighlight(highlight);
}

ImplicitBarlineItem::ImplicitBarlineItem(NoteObj* barline, const ItemBuildContext& context)
    : BarlineItem(barline, context)
{
}

ImplicitBarlineItem::~ImplicitBarlineItem() = default;

void ImplicitBarlineItem::setHighlight(bool highlight)
{
    BarlineItem::setHighlight(highlight);
}

void ImplicitBarlineItem::updateColors(bool colorMode)
{
    if (!m_noteObj)
        return;
    implicitColors(colorMode);
    const QList<QGraphicsItem*> children = childItems();
    // Kind 0 creates exactly one line child, so for such a bar the first child is the whole
    // drawing.
    if (!children.isEmpty()) {
        if (auto* rect = dynamic_cast<QGraphicsRectItem*>(children.first())) {
            rect->setVisible(childVisible());
            rect->setBrush(QBrush(childColor()));
            rect->setPen(QPen(childColor()));
        }
    }
}
