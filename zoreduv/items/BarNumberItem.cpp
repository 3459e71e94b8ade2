/*
 * Builds a bar number as a text child with an optional frame child behind it, and reports clicks
 * on it to the view. The constructor does the whole layout and passes the extent of both children
 * to addRect. Both event handlers build their selection through buildSelection and hand it on as
 * CLICK_BARNUMBER. The base class gets no note object, since the number belongs to a system.
 */
#include "items/BarNumberItem.h"

#include "base/MusicFontRegistry.h"
#include "scoreedit/TSelection.h"
#include "view/GraphicsCharsItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

BarNumberItem::BarNumberItem(System* system, int x, int y, int number, const QFont& font, const QColor& textColor,
                             bool symbolFont, int frameType, float frameWidth, const QColor& frameColor, bool fill,
                             QColor fillColor, int fillAlpha, ZoreduvViewImpl* key)
    : NoteObjItem(nullptr, key)
    , m_system(system)
    , m_number(number)
{
    const QString digits = QStringLiteral("%1").arg(number);
    // Frames are measured on the number as written; a music font draws it through its symbol glyphs.
    const QString text = symbolFont ? MusicFontRegistry::symbolText(font.family(), false, digits) : digits;
    if (frameType == 1 || frameType == 2) {
        const QSize size = textSize(text, font);
        const int w = size.width();
        const int h = size.height();
        // The added 5 and 3 round the divisions to the nearest unit. A text height of 110 gives
        // off = 20 and pad = 18, so the rectangle reaches from 90 above y to 20 below it.
        const int off = (2 * h + 5) / 11;
        const int pad = (h + 3) / 6;
        fillColor.setAlpha(fillAlpha);
        QPen pen(QBrush(frameColor), double(frameWidth), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        // Qt draws a pen of width 0 as a one-pixel hairline, so leaving out the outline takes
        // NoPen.
        if (frameWidth == 0.0f)
            pen.setStyle(Qt::NoPen);
        QAbstractGraphicsShapeItem* frame = nullptr;
        if (frameType == 1) {
            frame = new QGraphicsRectItem(x - pad, y + off - h, w + 2 * pad, h, this);
        } else {
            const int pad2 = (h + 6) / 12;
            frame = new QGraphicsEllipseItem(x - pad2 - pad, y + off - pad2 - h, w + 2 * pad2 + 2 * pad,
                                             h + 2 * pad2, this);
        }
        addRect(frame->boundingRect());
        if (fill)
            frame->setBrush(QBrush(fillColor));
        frame->setPen(pen);
        m_frame = frame;
    }
    // Created after the frame because later siblings are stacked on top; the other way round a
    // filled frame would cover the digits.
    auto* chars = new GraphicsCharsItem(text, x, y, font, textColor, Qt::AlignLeft, this, false);
    addRect(chars->mapRectToParent(chars->boundingRect()));
    m_rect.adjust(-40, -40, 40, 40);
    setStatusInfo(QCoreApplication::translate("BarNumberItem", "Taktnummer"), false);
}

void BarNumberItem::buildSelection(TSelection& sel) const
{
    ZoreduvViewImpl* v = view();
    sel = v ? v->selection() : TSelection();
    if (sel.IsBackgr())
        sel.SetNull();
    sel.Reset();
    // Set after SetNull and Reset so that neither call can overwrite these two values.
    sel.lyricsMode = false;
    sel.contextKind = TSelection::ContextBarNumber;
}

void BarNumberItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || v->isPassThroughItem(this)) {
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel;
    buildSelection(sel);
    v->contextClick(ZoreduvView::CLICK_BARNUMBER, sel, event->screenPos(), this);
}

void BarNumberItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    TSelection sel;
    buildSelection(sel);
    v->contextDblClick(ZoreduvView::CLICK_BARNUMBER, sel);
}
