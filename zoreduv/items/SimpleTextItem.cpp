/*
 * Builds the scene children of a simple text: one glyph item for each non-empty line and, for a
 * framed text, one outline shape. The constructor works in a fixed order, since font and colours
 * must be settled before the lines are made. A music-font text first swaps both its family and its
 * string for a symbol run. m_rect starts as the measured text extent and then grows by the frame,
 * a fixed border and the placement margins.
 */
#include "items/SimpleTextItem.h"

#include "base/LibraryContext.h"
#include "base/MusicFontRegistry.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "items/ItemBuildFlags.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QPen>

namespace simpletextitem {

// The low byte is red: 0x0080FF gives red 255, green 128 and blue 0.
QColor fromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The line distance of the stave the object is anchored to; fallback without one.
int ownerLineDist(const DrawObj* obj, int fallback)
{
    const NoteObj* owner = obj->Owner();
    const Stave* stave = owner && owner->voice ? owner->voice->stave : nullptr;
    return stave ? stave->LineDist() : fallback;
}

} // namespace simpletextitem

SimpleTextItem::SimpleTextItem(CSimpleTextObj* text, const ItemBuildContext& context, bool topLevel)
    : DrawObjItem(text, context)
    , m_text(text)
{
    const TLogFont scaled = text->ScaledLogFont();
    QFont font = scaled.ToQFont(true);
    const int alignment = int(text->QtAlignment());
    m_fgColor = simpletextitem::fromBgr(text->font.Color());
    LibraryContext* impl = LibraryContext::instance();
    m_bgColor = context.colorMode && impl ? impl->colors()[3] : m_fgColor;
    // In colour mode a text outside the current voice takes library colour 3. Without a library
    // context m_bgColor equals m_fgColor, so the text keeps its own colour.
    const QColor textColor = context.colorMode && !ItemBuildFlags::isCurrentVoice(context) ? m_bgColor : m_fgColor;

    QString shown = text->DisplayText(context.page);
    if (text->UsesMusicFont()) {
        // Music-font texts are drawn through their symbol glyphs, as they are measured.
        const QString face = QString::fromStdWString(scaled.face);
        const bool smufl = text->UsesSmuflFont();
        const MusicFontRegistry::SymbolRun run = MusicFontRegistry::symbolRun(face, smufl, shown);
        font.setFamily(run.family);
        shown = run.text;
    }
    // Carriage returns go first, so a "\r\n" break splits like a plain "\n".
    shown.remove(QLatin1Char('\r'));
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const QRect extent = text->TextExtent(0);
    const int step = text->lineStep;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        // The height comes from the line index, so a skipped empty line still leaves its gap: with
        // step 30 the third line sits at 60.
        new GraphicsCharsItem(lines.at(i), 0.0, double(i * step), font, textColor, alignment, this, false);
    }
    m_rect = QRectF(extent);

    if (text->framed && text->frame) {
        const CRectEllipseObj* frame = text->frame.get();
        QRect scene;
        frame->SceneRect(scene, true);
        // Subtracting the reference point turns scene coordinates into the item's own.
        const QRectF r = QRectF(scene).translated(-QPointF(text->ScaledRefPoint()));
        QPen pen(Qt::NoPen);
        if (frame->lineWidth != 0) {
            const int d = simpletextitem::ownerLineDist(text, 100);
            // A frame width of 2 at line distance 100 gives a pen of 20. The minimum of 1 avoids
            // width 0, which Qt draws as a cosmetic hairline.
            pen = QPen(textColor, qMax(1, frame->lineWidth * d / 10));
        }
        QAbstractGraphicsShapeItem* item = nullptr;
        if (frame->type == CRectEllipseObj::TypeEllipse) {
            item = new QGraphicsEllipseItem(r, this);
        } else if (frame->type == CRectEllipseObj::TypeRoundRect) {
            const int v = simpletextitem::ownerLineDist(frame, 100);
            const double radius = (v * frame->radius + 16) / 64;
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            item = new QGraphicsPathItem(path, this);
        } else {
            item = new QGraphicsRectItem(r, this);
        }
        item->setPen(pen);
        item->setBrush(Qt::NoBrush);
        m_rect = m_rect.united(item->boundingRect());
        m_frame = item;
    }
    m_rect.adjust(-20, -20, 20, 20);
    if (topLevel) {
        // The margins are symmetric: the horizontal one is the left, the vertical one the top.
        const QRect margins = text->PlacementMargins();
        m_rect.adjust(-margins.left(), -margins.top(), margins.left(), margins.top());
    }
}

SimpleTextItem::~SimpleTextItem() = default;
