/*
 * Gives a note object its item in one view: its colours, selection and hover frames, and its
 * answers to the mouse. Foreground and background colours are cached by objColors; applyColors
 * picks the selection colour or one of these two and hands it to setChildColor, while colour and
 * highlight changes also travel to the beam, syllables and attached draw objects. Mouse presses
 * build a new TSelection and give it to the view, which owns the selection. The note object
 * pointer can be cleared by detachNoteObj, so methods test it before use.
 */
#include "items/NoteObjItem.h"

#include "base/LibraryContext.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "interact/KeyboardManager.h"
#include "items/BeamItem.h"
#include "items/DrawObjItem.h"
#include "items/ItemBuildFlags.h"
#include "items/ItemChangeAnswer.h"
#include "items/LyricSyllableItem.h"
#include "items/MusicGlyphs.h"
#include "items/TempoItem.h"
#include "items/TieSlurItem.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudo.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemSupport.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <memory>

NoteObjItem::NoteObjItem(NoteObj* noteObj, ZoreduvViewImpl* key) : BaseItem(nullptr), m_key(key), m_noteObj(noteObj)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable, true);
}

// The note object keeps its items in a map that can hold several under one view key, so the loop
// removes just the entry that points to this item. After detachNoteObj the map is not touched,
// which lets the note object go first.
NoteObjItem::~NoteObjItem()
{
    if (m_noteObj) {
        QObject* k = m_key;
        auto it = m_noteObj->items.find(k);
        while (it != m_noteObj->items.end() && it.key() == k) {
            if (it.value() == this)
                it = m_noteObj->items.erase(it);
            else
                ++it;
        }
    }
    delete m_hitRect;
}

void NoteObjItem::initColors(const ItemBuildContext& context)
{
    m_highlighted = ItemBuildFlags::isCurrentVoice(context);
    objColors(context.colorMode, m_fgColor, m_bgColor, m_fgVisible, m_bgVisible);
}

ZoreduvViewImpl* NoteObjItem::view() const
{
    return viewImplOfItem(this);
}

void NoteObjItem::addRect(const QRectF& rect)
{
    // An empty rectangle is replaced instead of united, so a start without width or height leaves
    // no trace in the result.
    m_rect = m_rect.isEmpty() ? rect : m_rect.united(rect);
}

void NoteObjItem::addHitRect(const QRectF& rect)
{
    if (!m_hitRect)
        m_hitRect = new QRectF();
    *m_hitRect = m_hitRect->isEmpty() ? rect : m_hitRect->united(rect);
}

QRectF NoteObjItem::hitRect() const
{
    // Until addHitRect has been called there is no separate hit area, and the drawn rectangle
    // serves instead.
    return m_hitRect ? *m_hitRect : m_rect;
}

void NoteObjItem::detachNoteObj()
{
    m_noteObj = nullptr;
}

// Works on a copy of the view's selection, so asking for a menu, a double click or a tool tip does
// not change what is selected. The cursor is put on this object before Reset, and the anchor's
// object index is raised by one after it.
void NoteObjItem::contextSelection(TSelection& sel) const
{
    ZoreduvViewImpl* v = view();
    sel = v ? v->selection() : TSelection();
    if (m_noteObj)
        m_noteObj->GetPos(sel.cursor);
    sel.Reset();
    sel.anchor.object += 1;
    sel.lyricsMode = false;
    sel.contextKind = TSelection::ContextNoteObj;
}

// Outside colour mode both colours are the object's own, and setHighlight relies on that equality
// to skip recolouring. In colour mode the background colour is entry 3 of the library's table.
void NoteObjItem::objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible)
{
    const QColor own = objectColor(m_noteObj ? m_noteObj->color : 0);
    fg = own;
    bg = colorMode ? libraryColor(3) : own;
    fgVisible = bgVisible = true;
}

void NoteObjItem::propagateUpdateColors(bool colorMode)
{
    if (!m_noteObj || !m_noteObj->DrawObjs())
        return;
    // The walk calls itself for groups, so members of nested groups are reached too; the group's
    // own item is not updated. Objects without a NoteObjItem in this view fail the cast and are
    // passed over.
    std::function<void(const DrawObjList&)> walk = [&](const DrawObjList& list) {
        for (DrawObj* obj : list) {
            if (!obj)
                continue;
            if (obj->objType() == DrawObj::TypeGroup) {
                if (auto* group = dynamic_cast<CGroupObj*>(obj))
                    walk(group->Members());
                continue;
            }
            if (auto* item = dynamic_cast<NoteObjItem*>(obj->Item(m_key))) {
                item->updateColors(colorMode);
                item->update();
            }
        }
    };
    walk(*m_noteObj->DrawObjs());
}

void NoteObjItem::propagateHighlight()
{
    if (!m_noteObj || !m_noteObj->DrawObjs())
        return;
    std::function<void(const DrawObjList&)> walk = [&](const DrawObjList& list) {
        for (DrawObj* obj : list) {
            if (!obj)
                continue;
            if (obj->objType() == DrawObj::TypeGroup) {
                if (auto* group = dynamic_cast<CGroupObj*>(obj))
                    walk(group->Members());
                continue;
            }
            if (auto* item = dynamic_cast<NoteObjItem*>(obj->Item(m_key))) {
                // setHighlight on the attached item starts its own propagation, so draw objects
                // attached to that item's object follow as well.
                item->setHighlight(m_highlighted);
                if (item->m_fgColor != item->m_bgColor)
                    item->update();
            }
        }
    };
    walk(*m_noteObj->DrawObjs());
}

namespace noteobjitem {

// Whether the syllable items under a chord's item take its colour changes:
// a chord with lyrics, or one at the start of its voice's time, which may
// carry what runs on from the previous system.
bool hasSyllableChildren(const NoteObj* obj)
{
    if (!obj || !obj->IsChord())
        return false;
    // The zero divisor is tested first, which counts it as time zero and keeps the division from
    // running.
    const bool startsAtZero = obj->time.Divisor() == 0 || obj->time.Value() / obj->time.Divisor() == 0;
    return obj->hasLyrics() || startsAtZero;
}

bool hasTempoChildren(const NoteObj* obj)
{
    return obj && obj->IsDurational() && static_cast<const DurationalObj*>(obj)->NTempos() > 0;
}

} // namespace noteobjitem

void NoteObjItem::updateColors(bool colorMode)
{
    if (!m_noteObj)
        return;
    // The cached colours must be fresh before applyColors runs, since it only reads them. Tempo
    // and syllable children are then updated through their own updateColors, because they hold
    // colours of their own.
    objColors(colorMode, m_fgColor, m_bgColor, m_fgVisible, m_bgVisible);
    propagateUpdateColors(colorMode);
    if (BeamItem* beam = beamItem())
        beam->updateColors(colorMode);
    applyColors();
    if (noteobjitem::hasTempoChildren(m_noteObj)) {
        for (QGraphicsItem* child : childItems()) {
            if (auto* tempo = dynamic_cast<TempoItem*>(child))
                tempo->updateColors(colorMode);
        }
    }
    if (noteobjitem::hasSyllableChildren(m_noteObj)) {
        for (QGraphicsItem* child : childItems()) {
            if (auto* syllable = dynamic_cast<LyricSyllableItem*>(child))
                syllable->updateColors(colorMode);
        }
    }
}

BeamItem* NoteObjItem::beamItem() const
{
    const auto* durational = m_noteObj && m_noteObj->IsDurational() ? static_cast<const DurationalObj*>(m_noteObj)
                                                                     : nullptr;
    return durational ? durational->FindBeamItem(m_key) : nullptr;
}

void NoteObjItem::setHighlight(bool highlight)
{
    m_highlighted = highlight;
    // With equal colours the highlight makes no visible difference here, so the recolouring is
    // skipped. Syllables and attached objects are still told, as their two colours may differ even
    // when this item's do not.
    if (m_fgColor != m_bgColor) {
        applyColors();
        notifyItemChanged(this);
    }
    if (noteobjitem::hasSyllableChildren(m_noteObj)) {
        for (QGraphicsItem* child : childItems()) {
            if (auto* syllable = dynamic_cast<LyricSyllableItem*>(child))
                syllable->setHighlight(highlight);
        }
    }
    propagateHighlight();
}

void NoteObjItem::applyColors()
{
    ZoreduvViewImpl* v = view();
    BeamItem* beam = beamItem();
    // The selection colour wins over the highlight, but only when the item follows the display
    // mode, bit 2 of the display flags is set and the item is selected. The return leaves the beam
    // in its selection colour instead of passing on the highlight.
    if (m_selFollowsDisplay && v && (v->selectionDisplayFlags() & 2) && isSelected()) {
        setChildColor(v->complSelObjColor(), m_fgVisible);
        if (beam)
            beam->setSelectionColor(v->complSelObjColor());
        return;
    }
    QColor color;
    bool visible;
    if (m_highlighted) {
        color = m_fgColor;
        visible = m_fgVisible;
        if (v) {
            // The syllable test must come first: LyricSyllableItem derives from DrawObjItem, so
            // with the order reversed syllables would take the draw object branch. Both calls
            // receive color already filled with the foreground colour, which remains if they leave
            // it alone.
            if (const auto* syllable = dynamic_cast<const LyricSyllableItem*>(this)) {
                const NChord* chord = syllable->chord();
                if (chord && chord->voice)
                    v->lyricsPlacementColor(chord->voice->placement, color);
            } else if (const auto* drawItem = dynamic_cast<const DrawObjItem*>(this)) {
                if (drawItem->drawObj())
                    v->objPlacementColor(drawItem->drawObj(), color);
            }
        }
    } else {
        color = m_bgColor;
        visible = m_bgVisible;
    }
    setChildColor(color, visible);
    if (beam)
        beam->setHighlight(m_highlighted);
}

void NoteObjItem::setChildColor(const QColor& color, bool visible)
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child)) {
            chars->setVisible(visible);
            chars->setColor(color);
        } else if (auto* rect = dynamic_cast<QGraphicsRectItem*>(child)) {
            rect->setVisible(visible);
            rect->setBrush(QBrush(color));
            rect->setPen(QPen(color));
        } else if (auto* tie = dynamic_cast<TieItem*>(child)) {
            tie->setVisible(visible);
            tie->setColor(color);
        } else if (auto* line = dynamic_cast<NotelineItem*>(child)) {
            if (!m_noteObj)
                continue;
            // Note lines take the stave's line colour instead of the colour passed in, so they
            // keep it when the note is selected. They switch to library entry 3 only when the item
            // is not highlighted and its two colours differ.
            const Stave* stave = m_noteObj->voice ? m_noteObj->voice->stave : nullptr;
            QColor lineColor = objectColor(stave ? stave->lineColor : 0);
            if (!m_highlighted && m_fgColor != m_bgColor)
                lineColor = libraryColor(3);
            line->setColor(lineColor);
            line->setVisible(visible);
        } else if (auto* polygon = dynamic_cast<QGraphicsPolygonItem*>(child)) {
            polygon->setBrush(QBrush(color));
            polygon->setVisible(visible);
        }
    }
}

void NoteObjItem::paintFrame(QPainter* painter, const QRectF& rect, const QPen& pen, const QBrush& brush) const
{
    // The rectangle shrinks by half the pen width so that the stroke stays inside it: a pen 20
    // wide moves each edge in by 10.
    const double w = pen.widthF() * 0.5;
    PenGuard penGuard(painter, m_noFrameOutline ? QPen(Qt::NoPen) : pen);
    BrushGuard brushGuard(painter, brush);
    const double r = highlightCornerRadius();
    painter->drawRoundedRect(rect.adjusted(w, w, -w, -w), r, r, Qt::AbsoluteSize);
}

void NoteObjItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    ZoreduvViewImpl* v = view();
    // The collision mark is filled first, then the selection frame and last the hover frame, so
    // later ones lie on top.
    if (collisionMarks() != 0 && v) {
        const QColor mark = v->collisionColor(collisionMarks());
        if (mark.isValid())
            painter->fillRect(m_rect, mark);
    }
    // An item that does not follow the display mode shows its frame whenever it is selected; for
    // the others bit 1 of the display flags must be set as well.
    if (m_selectionFrame && isSelected()
        && (!m_selFollowsDisplay || (v && (v->selectionDisplayFlags() & 1))) && v)
        paintFrame(painter, m_rect, v->selectionPen(), v->selectionBrush());
    if (m_hovered && v) {
        const QPen pen = (m_noFrameOutline && isSelected()) ? QPen(Qt::NoPen) : v->hoverPen();
        const double w = pen.widthF() * 0.5;
        PenGuard penGuard(painter, pen);
        BrushGuard brushGuard(painter, v->hoverBrush());
        const double r = highlightCornerRadius();
        painter->drawRoundedRect(m_rect.adjusted(w, w, -w, -w), r, r, Qt::AbsoluteSize);
    }
}

void NoteObjItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* v = view();
    if (!v || !v->isHoverFeedbackActive())
        return;
    m_hovered = true;
    if ((v->interactionFlags() & 0x40) && m_noteObj) {
        // The modifiers are queried from the system because keys may have changed since the last
        // event. The multi-selection cursor appears with Shift and Ctrl held, or without keys once
        // several notes are selected, matching what pressSelect would do.
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        if (((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) || v->selection().IsNotesMulti()) {
            if (LibraryContext* lib = LibraryContext::instance())
                setCursor(lib->multiSelCursor());
        }
    }
    update();
    notifyItemChanged(this);
    pushStatusInfo();
    if (m_noteObj) {
        TPos pos;
        m_noteObj->GetPos(pos);
        emit v->view()->si_noteObjHoverEnter(pos);
    }
}

void NoteObjItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    ZoreduvViewImpl* v = view();
    if (!v || !v->isHoverFeedbackActive())
        return;
    m_hovered = false;
    setCursor(Qt::ArrowCursor);
    update();
    notifyItemChanged(this);
    popStatusInfo();
    if (m_noteObj)
        emit v->view()->si_noteObjHoverLeave();
}

// Unlike hoverLeaveEvent this does not ask whether hover feedback is active, so it can also end a
// hover after feedback was switched off. Child items are visited even if this one is not hovered.
void NoteObjItem::hoverOff()
{
    if (m_hovered) {
        m_hovered = false;
        update();
        notifyItemChanged(this);
        popStatusInfo();
        ZoreduvViewImpl* v = view();
        if (m_noteObj && v)
            emit v->view()->si_noteObjHoverLeave();
    }
    for (QGraphicsItem* child : childItems()) {
        if (auto* item = dynamic_cast<NoteObjItem*>(child))
            item->hoverOff();
    }
}

void NoteObjItem::pressSelect(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // An ignored press goes on to the item below. Besides a missing view or object, this happens
    // for other buttons, for items that are not selectable, without flag 0x4, and for Ctrl presses
    // when flag 0x100 is set.
    if (!v || event->button() != Qt::LeftButton || !(flags() & ItemIsSelectable) || !(v->interactionFlags() & 0x4)
        || !m_noteObj || ((v->interactionFlags() & 0x100) && (mods & Qt::ControlModifier))) {
        event->ignore();
        return;
    }
    const int iflags = v->interactionFlags();
    TSelection sel = v->selection();
    TPos p;
    m_noteObj->GetPos(p);
    // Once several notes are selected, a press toggles this one whatever keys are held: with a and
    // c selected, pressing b gives a, b, c, and pressing b again gives a, c.
    if (sel.IsNotesMulti() && (iflags & 0x40)) {
        auto it = std::find(sel.notes.begin(), sel.notes.end(), p);
        if (it != sel.notes.end())
            sel.notes.erase(it);
        else
            sel.notes.insert(std::lower_bound(sel.notes.begin(), sel.notes.end(), p), p);
    } else {
        // The old selection is saved before the cursor and Reset change sel, because the Shift
        // cases below still need its anchor and its notes.
        const TSelection old = sel;
        const TPos anchor = old.anchor;
        sel.cursor = p;
        sel.Reset();
        sel.lyricsMode = false;
        if (iflags & 0x10) {
            const bool shift = mods & Qt::ShiftModifier;
            const bool ctrl = mods & Qt::ControlModifier;
            // Shift alone extends from the old anchor to the pressed object, provided the anchor's
            // system is not negative; adding Alt takes in all staves. If the anchor is unusable,
            // the press selects just this object.
            if (shift && !ctrl && anchor.system >= 0) {
                sel.anchor = anchor;
                sel.allStaves = mods & Qt::AltModifier;
            } else if ((iflags & 0x40) && shift && ctrl) {
                // Shift with Ctrl turns the old selection into a list of single notes: a range
                // covering a and b followed by a press on d gives a, b, d. An empty old selection
                // gives only d.
                if (!old.IsEmptyWeak()) {
                    std::unique_ptr<TSelNotesIterator> walk(old.CreateNotesIterator(v->doc()));
                    if (walk) {
                        for (walk->Reset(); !walk->IsDone(); walk->Advance()) {
                            if (NoteObj* obj = walk->Item()) {
                                TPos q;
                                obj->GetPos(q);
                                sel.notes.append(q);
                            }
                        }
                    }
                }
                sel.notes.append(p);
            }
        }
    }
    v->setSelection(sel, false, false);
    event->accept();
}

void NoteObjItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressSelect(event);
}

// The empty body keeps Qt's default release handling out, which could change the scene's selection
// after pressSelect has already set it.
void NoteObjItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
}

void NoteObjItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || event->button() != Qt::LeftButton || !(flags() & ItemIsSelectable) || !m_noteObj) {
        event->ignore();
        return;
    }
    // The view receives a selection made for this object alone; its own selection is not set here.
    TSelection sel;
    contextSelection(sel);
    v->contextDblClick(ZoreduvView::CLICK_NOTEOBJ, sel);
}

void NoteObjItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || v->isPassThroughItem(this) || !(flags() & ItemIsSelectable) || !m_noteObj) {
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel;
    contextSelection(sel);
    QPoint point = event->screenPos();
    if (QGraphicsView* gv = v->view()) {
        // The menu opens 2 pixels below the item's lower left corner, wherever the mouse was: a
        // corner at (100, 240) on the screen gives (100, 242). Without a graphics view the mouse
        // position is used.
        const QRect r = gv->mapFromScene(sceneBoundingRect()).boundingRect();
        point = gv->viewport()->mapToGlobal(r.bottomLeft()) + QPoint(0, 2);
    }
    v->contextClick(ZoreduvView::CLICK_NOTEOBJ, sel, point, this);
}

QVariant NoteObjItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt sends this change after the selected state is set, so isSelected in applyColors already
    // gives the new state. Recolouring is needed only when bit 2 of the display flags shows
    // selection by colour.
    if (change == ItemSelectedHasChanged) {
        ZoreduvViewImpl* v = view();
        if (m_selFollowsDisplay && v && (v->selectionDisplayFlags() & 2))
            applyColors();
        notifyItemChanged(this);
    }
    return itemChangeAnswer(change, value);
}

QString NoteObjItem::toolTipText() const
{
    ZoreduvViewImpl* v = view();
    if (!v || !m_noteObj)
        return QString();
    TSelection sel;
    contextSelection(sel);
    QString tip;
    // The view fills in the text for this object's context selection; if it leaves tip alone, the
    // result is an empty string.
    v->contextToolTip(ZoreduvView::CLICK_NOTEOBJ, sel, tip);
    return tip;
}
