/*
 * Gives the items of graphic objects their common measures, fonts, end points, outlines and
 * colours. Lookups run from the object through its owner note, voice, stave and system to the
 * score; lineDistance(), scoreOf() and musicFont() cope with a gap in that chain by using a
 * default or null.
 */
#include "items/GraphicItemSupport.h"

#include "base/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "items/MusicGlyphs.h"
#include "layout/TLogFont.h"
#include "model/DurationalObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"

#include <QGraphicsLineItem>
#include <QPainterPathStroker>
#include <QPen>

namespace graphicitem {

namespace {

const Stave* ownerStave(const DrawObj* obj)
{
    const NoteObj* owner = obj ? obj->Owner() : nullptr;
    return owner && owner->voice ? owner->voice->stave : nullptr;
}

} // namespace

int lineDistance(const DrawObj* obj)
{
    const Stave* stave = ownerStave(obj);
    return stave ? stave->LineDist() : 100;
}

Score* scoreOf(const DrawObj* obj)
{
    const Stave* stave = ownerStave(obj);
    return stave && stave->system ? stave->system->score : nullptr;
}

QFont musicFont(const DrawObj* obj, bool small)
{
    const Score* score = scoreOf(obj);
    TLogFont font(TLogFont::MusicFont, score ? &score->layout.style : nullptr);
    // Four line distances, in thousandths of a point, as the staves prepare it.
    int height = mulDivRound(lineDistance(obj), 28800, 254);
    // A line distance of 100 gives a height of about 11339, or 11.3 points; small objects get two
    // thirds of it, about 7559.
    if (small)
        height = mulDivRound(height, 2, 3);
    font.SetHeight(height);
    return font.ToQFont(true);
}

bool isContinuation(const DrawObj* obj)
{
    return obj->continued && !obj->drawNormal;
}

bool ownerIsSmall(const DrawObj* obj)
{
    const NoteObj* owner = obj->Owner();
    // IsDurational() has to be tested before the cast, which is unchecked. obj itself must not be
    // null.
    return owner && owner->IsDurational() && static_cast<const DurationalObj*>(owner)->IsSmall();
}

QPainterPath strokeOf(const QPainterPath& path, const QPen& pen)
{
    QPainterPathStroker stroker(pen);
    return stroker.createStroke(path);
}

// The ends are written in either case; the result tells whether an offset was applied. Ends at x
// 100 and 300 with y 40 and an offset of (10, 5) give 110, 310 and 45. y comes from the first end
// alone.
bool rangeEnds(const DrawObj* obj, const QPoint* offset, int& x1, int& x2, int& y)
{
    const QPoint a = obj->GetPos1Scaled();
    x1 = a.x();
    x2 = obj->GetPos2Scaled().x();
    y = a.y();
    if (!offset)
        return false;
    x1 += offset->x();
    x2 += offset->x();
    y += offset->y();
    return true;
}

void objectColors(quint32 color, const ItemBuildContext& context, QColor& fg, QColor& bg)
{
    fg = objectColor(color);
    bg = context.colorMode ? libraryColor(3) : fg;
}

void recolourChildren(const QGraphicsItem* item, const QColor& color)
{
    // Reaches direct children, not their descendants, and leaves other item types as they are.
    // Lines get a copy of their own pen, which keeps width and style.
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* line = dynamic_cast<QGraphicsLineItem*>(child)) {
            QPen pen = line->pen();
            pen.setColor(color);
            line->setPen(pen);
        } else if (auto* staffLine = dynamic_cast<NotelineItem*>(child)) {
            staffLine->setColor(color);
        } else if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child)) {
            chars->setColor(color);
        }
    }
}

} // namespace graphicitem
