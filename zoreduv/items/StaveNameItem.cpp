/*
 * Draws the name in front of a stave, and a pair name halfway to the next stave, as glyph children
 * built once in the constructor. Hover and selection changes both create or delete the guide line,
 * with m_guideLine telling whether it exists. Context menu and double click first turn the stave
 * into a TSelection and then hand it to the view. The stave lists its name items per view, so the
 * destructor takes this item off that list unless the stave has been detached.
 */
#include "items/StaveNameItem.h"

#include "base/LibraryContext.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemSupport.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPen>

#include "fontcache/FontMetrCache.h"

namespace stavenameitem {

QColor fontColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace stavenameitem

StaveNameItem::StaveNameItem(Stave* stave, ZoreduvViewImpl* key) : NoteObjItem(nullptr, key), m_stave(stave)
{
    const System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    // Without a score or a layout the item stays empty, with no text, position or status info.
    if (!score || !layout)
        return;
    const CScoreLayout& scoreLayout = score->layout;
    const QFont font = scoreLayout.nameFont.ToQFont();
    const QColor color = stavenameitem::fontColor(scoreLayout.nameFont.Color());
    LibraryContext* impl = LibraryContext::instance();
    // The height of a fixed sample is used, so line spacing depends on the font and not on the
    // letters of the name.
    const double lineHeight = impl ? impl->GetTextExtent(QStringLiteral("bq"), font).height()
                                   : QFontMetricsF(font).height();
    const double ascent = impl ? impl->fontMetrCache().metrics(font).ascent : QFontMetricsF(font).ascent();
    const int left = system->Left();
    const int d = 2 * scoreLayout.normalLineDist;
    int alignment = Qt::AlignHCenter;
    // x is negative, to the left of the stave's start. With left 400 and a line distance of 100, d
    // is 200: left-aligned names start at -400, right-aligned ones end at -200, and centred ones
    // use the middle, -300.
    double x = (-left - d) / 2;
    if (scoreLayout.instrumentNameAlign == 0) {
        alignment = Qt::AlignLeft;
        x = -left;
    } else if (scoreLayout.instrumentNameAlign == 2) {
        alignment = Qt::AlignRight;
        x = -d;
    }
    setPos(x, 0.0);
    // Mode 1 selects the abbreviations, for the name and the pair name alike; other modes take the
    // full names.
    const int mode = int((system->flags & System::InstrNotationMask) >> 4);
    std::wstring name = mode == 1 ? layout->abbrev : layout->name;
    if (scoreLayout.singlePart) {
        if (layout->HasSuppressedVoices())
            name = layout->VisibleVoicesName(name);
        // In a single part, a stave whose one voice holds only filler rests shows no name.
        if (stave->NVoices() == 1 && stave->GetVoice(0)->OnlyFillerRests())
            name.clear();
    }
    m_name = QString::fromStdWString(name).remove(QLatin1Char('\r'));
    addLines(m_name, ascent / 3.0, lineHeight, font, color, alignment);
    const std::wstring& pairName = layout->pairName;
    const std::wstring& pairAbbrev = layout->pairAbbrev;
    const int index = stave->FindIndex();
    // A pair name needs a following stave to be centred against, so the last stave of a system
    // never shows one.
    if ((!pairName.empty() || !pairAbbrev.empty()) && index >= 0 && index + 1 < system->NStaves()) {
        m_pair = QString::fromStdWString(mode == 1 ? pairAbbrev : pairName).remove(QLatin1Char('\r'));
        // Half the distance between the two staves: with the next one 1200 lower, the pair name is
        // centred 600 below the stave's own name.
        const double between = (system->GetStave(index + 1)->Pos().y() - stave->Pos().y()) / 2.0;
        addLines(m_pair, ascent / 3.0 + between, lineHeight, font, color, alignment);
    }
    setStatusInfo(QCoreApplication::translate("StaveNameItem", "Bezeichnung"), false);
}

StaveNameItem::~StaveNameItem()
{
    if (m_stave) {
        QObject* viewKey = m_key;
        // One key can hold several items, and equal keys lie next to each other. The loop walks
        // through this view's entries and erases only this item; erase returns the next valid
        // iterator.
        auto it = m_stave->nameItems.find(viewKey);
        while (it != m_stave->nameItems.end() && it.key() == viewKey) {
            if (it.value() == this)
                it = m_stave->nameItems.erase(it);
            else
                ++it;
        }
    }
}

void StaveNameItem::addLines(const QString& text, double centerY, double lineHeight, const QFont& font,
                             const QColor& color, int alignment)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int n = lines.size();
    for (int i = 0; i < n; ++i) {
        // Centres the block of lines: a single line lands on centerY itself, while two lines of
        // height 30 land 15 above and 15 below it.
        const double y = centerY + lineHeight / 2.0 - n * lineHeight / 2.0 + i * lineHeight;
        auto* chars = new GraphicsCharsItem(lines.at(i), 0.0, y, font, color, alignment, this, false);
        addRect(chars->mapRectToParent(chars->boundingRect()));
    }
}

void StaveNameItem::updateGuideLine()
{
    const bool wanted = isHovered() || isSelected();
    if (wanted && !m_guideLine) {
        // In item coordinates -pos() is the parent's origin, so the line runs from the name's
        // anchor to there. Pen width 0 keeps it one pixel thin at any zoom.
        m_guideLine = new QGraphicsLineItem(QLineF(QPointF(0.0, 0.0), -pos()), this);
        m_guideLine->setPen(QPen(QBrush(QColor(0, 0, 0, 64)), 0.0));
        notifyItemChanged(this);
    } else if (!wanted && m_guideLine) {
        notifyItemChanged(this);
        if (m_guideLine->scene())
            m_guideLine->scene()->removeItem(m_guideLine);
        delete m_guideLine;
        // The pointer must be cleared, as it also serves as the test for an existing line.
        m_guideLine = nullptr;
    }
}

void StaveNameItem::buildSelection(TSelection& sel) const
{
    ZoreduvViewImpl* v = view();
    sel = v ? v->selection() : TSelection();
    const int system = m_stave && m_stave->system ? m_stave->system->FindIndex() : -1;
    const int stave = m_stave ? m_stave->FindIndex() : -1;
    // A normal cursor already in this stave keeps its voice and object; only the context kind
    // changes.
    if (sel.IsNormalCursor() && sel.cursor.system == system && sel.cursor.stave == stave) {
        sel.contextKind = TSelection::ContextStaveName;
        return;
    }
    // Otherwise the cursor goes to the first object of the first voice. A detached stave gives -1
    // for system and stave, and MakeValid then adjusts the selection against the document if there
    // is a view.
    sel.cursor.system = system;
    sel.cursor.stave = stave;
    sel.cursor.voice = 0;
    sel.cursor.object = 0;
    sel.Reset();
    sel.lyricsMode = false;
    if (v)
        sel.MakeValid(v->doc());
    sel.contextKind = TSelection::ContextStaveName;
}

void StaveNameItem::hoverOff()
{
    NoteObjItem::hoverOff();
    // Runs after the base call, so that isHovered() is already up to date; a selected item keeps
    // its line.
    updateGuideLine();
}

void StaveNameItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    NoteObjItem::hoverEnterEvent(event);
    ZoreduvViewImpl* v = view();
    if (v && v->isHoverFeedbackActive())
        updateGuideLine();
}

void StaveNameItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    NoteObjItem::hoverLeaveEvent(event);
    ZoreduvViewImpl* v = view();
    if (v && v->isHoverFeedbackActive())
        updateGuideLine();
}

QVariant StaveNameItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged) {
        // The base reacts to the new state; the guide line follows it first.
        const bool selected = value.toBool();
        // The new selection state is taken from value. Hovering alone is enough to keep the line
        // when the item is deselected.
        const bool wanted = isHovered() || selected;
        if (wanted != (m_guideLine != nullptr)) {
            if (wanted) {
                m_guideLine = new QGraphicsLineItem(QLineF(QPointF(0.0, 0.0), -pos()), this);
                m_guideLine->setPen(QPen(QBrush(QColor(0, 0, 0, 64)), 0.0));
            } else {
                delete m_guideLine;
                m_guideLine = nullptr;
            }
            notifyItemChanged(this);
        }
    }
    return NoteObjItem::itemChange(change, value);
}

void StaveNameItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || v->isPassThroughItem(this)) {
        // An ignored event goes on to the item beneath this one.
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel;
    buildSelection(sel);
    QPoint point = event->screenPos();
    if (QGraphicsView* gv = v->view()) {
        const QRect r = gv->mapFromScene(sceneBoundingRect()).boundingRect();
        // The menu opens at the mouse's x but 5 pixels below the name's lower edge, so it does not
        // cover the name.
        point.setY(gv->viewport()->mapToGlobal(r.bottomLeft()).y() + 5);
    }
    v->contextClick(ZoreduvView::CLICK_STAVENAME, sel, point, this);
}

void StaveNameItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    TSelection sel;
    buildSelection(sel);
    v->contextDblClick(ZoreduvView::CLICK_STAVENAME, sel);
}
