// The keyboard manager's display of the selection: the cursor item and its
// blinking, the selection frames and markers, the marked items, the stave
// tool tip, the selection history, and the cursor and page keys.
#include "interact/KeyboardManager.h"

#include "interact/DrawObjManager.h"
#include "interact/MouseInputManager.h"

#include "base/CStepFunction.h"
#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "items/BeamItem.h"
#include "items/ChordItem.h"
#include "items/CursorItem.h"
#include "items/LyricSyllableItem.h"
#include "items/SelAdjustItem.h"
#include "items/StaveNameItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/DurationalObj.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvInputState.h"
#include "utility/GuiToolFunctions.h"
#include "view/ItemSupport.h"
#include "view/PageItem.h"
#include "view/ToolTipHook.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QScrollBar>

#include <memory>

namespace {

// The 21st recorded selection pushes out the oldest one, so selectionAt() falls back to the
// current selection for times before the remaining 20 entries.
const int HISTORY_LIMIT = 20;
// How far the selected graphic objects move at one cursor key (score units).
const int DRAW_OBJ_STEP = 20;
// This bit and the next are tested in the view's keyboardFlags(). moveCursor() also wants bit
// 0x200 of interactionFlags() before either of them has an effect.
const int KEYBOARD_ENHARMONIC = 1 << 17;
const int KEYBOARD_SHIFT_DRAW_OBJS = 1 << 18;

bool isRangeType(int type)
{
    // Relies on the numeric order of TSelection's type constants: renumbering them changes which
    // selections get frames and range markers.
    return type >= 2 && type <= 9;
}

// Removes an item from its scene after asking for the repaint of its area.
template <typename Item> void discardItem(Item*& slot)
{
    Item* item = slot;
    if (!item)
        return;
    // The slot is cleared before the repaint request and the deletion, so code reached from those
    // calls finds null here instead of an item that is going away.
    slot = nullptr;
    notifyItemChanged(item);
    delete item;
}

// Items that are not selectable (such as plain barlines) stay unmarked.
void selectItem(QGraphicsItem* item)
{
    // Null is accepted, so callers can pass the result of a failed item lookup straight in.
    if (item && !item->isSelected())
        item->setSelected(true);
}

} // namespace

// ---------------------------------------------------------------- selections

void KeyboardManager::setSelection(const TSelection& sel)
{
    // Stored first because the refresh reads m_selection and compares it with m_lastReported. If
    // both are equal, the unforced refresh returns before it touches history, frames or the
    // signal.
    m_selection = sel;
    updateSelectionItems(-1, false);
}

void KeyboardManager::setPassiveSelection(const TSelection& sel)
{
    m_passive = sel;
    // Has to be forced: the shortcut in updateSelectionItems() looks at the cursor selection
    // alone, which does not change here, so a new passive selection would not be drawn. Passing an
    // empty selection brings the cursor selection back on display.
    updateSelectionItems(-1, true);
}

void KeyboardManager::clearSelections()
{
    // Resets data and leaves the scene alone. Selection and last report are both null afterwards,
    // so an unforced refresh of all pages sees no change; a caller that wants the old frames and
    // markers gone has to force the rebuild.
    m_selection.SetNull();
    m_passive.SetNull();
    m_lastReported.SetNull();
    m_history.clear();
}

void KeyboardManager::resetToDocStart()
{
    if (m_view)
        m_selection.SetPageStart(m_view->doc(), 0);
    m_passive.SetNull();
    // Forced because the start of the document may equal the selection last reported, while a
    // passive selection was on display until the line above.
    updateSelectionItems(-1, true);
}

void KeyboardManager::reportSelectionChange()
{
    if (!m_score || m_selection == m_lastReported)
        return;
    // Recorded before the signal goes out, so a slot that calls back into this manager with the
    // same selection finds nothing left to report and no recursion starts.
    m_lastReported = m_selection;
    emit m_view->view()->si_selectionChanged(m_selection);
}

TSelection KeyboardManager::selectionAt(double time) const
{
    // Searches from the newest entry back and takes the first one strictly older than time. With A
    // at 10.0, B at 12.5 and C at 15.0, time 13.0 gives B; time 10.0 matches no entry and gives
    // the current selection.
    for (int i = m_history.size() - 1; i >= 0; --i) {
        if (m_history.at(i).first < time)
            return m_history.at(i).second;
    }
    return m_selection;
}

// Index 0 belongs to the anchor and index 1 to the cursor, whichever of them comes first in the
// score.
int KeyboardManager::markerIndex(const QGraphicsItem* item) const
{
    if (!item)
        return -1;
    for (int i = 0; i < 2; ++i) {
        if (m_markers[i] && static_cast<const QGraphicsItem*>(m_markers[i]) == item)
            return i;
    }
    return -1;
}

int KeyboardManager::frameItemCount() const
{
    // Slots may be null, for a system without an outline or whose page has no item. A range over
    // three systems with one such gap counts 2 here, while frameItem() still takes slot indexes 0
    // to 2.
    int n = 0;
    for (SelItem* item : m_frames)
        n += item ? 1 : 0;
    return n;
}

void KeyboardManager::deleteFrameItems()
{
    // Goes by index because discardItem() needs a reference to the slot itself in order to clear
    // it.
    for (int i = 0; i < m_frames.size(); ++i)
        discardItem(m_frames[i]);
    m_frames.clear();
}

void KeyboardManager::deleteMarkers()
{
    discardItem(m_markers[0]);
    discardItem(m_markers[1]);
}

// ---------------------------------------------------------------- cursor item
// The cursor item is never part of the view's tile pictures: showing and
// hiding it repaints its area through the scene alone.

void KeyboardManager::showCursor(bool on)
{
    // A printed or exported page shows no cursor: what is redrawn while the
    // output runs (a page built for it, the document changed by placements
    // made while building) leaves the cursor hidden until the output ends.
    if (on && m_view && m_view->isOutputRunning())
        on = false;
    // Set ahead of the early returns below, so isCursorShown() can be true while cursorItem() is
    // null, for instance with a score that has no systems.
    m_cursorShown = on;
    if (!on) {
        m_blinking = false;
        if (m_cursorItem) {
            CursorItem* item = m_cursorItem;
            // The member is cleared before the item is hidden and removed, so blinkCursor() and
            // cursorItem() cannot reach an item that is being destroyed.
            m_cursorItem = nullptr;
            item->hide();
            if (item->scene())
                item->scene()->removeItem(item);
            delete item;
        }
        return;
    }
    if (!m_score || m_score->NSystems() == 0 || !m_view)
        return;
    const ZoreduvDoc* doc = m_view->doc();
    // Validation may move the cursor, so it comes before the refresh, which then redraws and
    // reports the corrected selection, and before the page and rectangle are read from it.
    m_selection.MakeValid(doc);
    updateSelectionItems(-1, false);
    if (m_cursorItem) {
        CursorItem* old = m_cursorItem;
        // The item is replaced instead of moved, because its parent, rectangle and brush depend on
        // the page and on whether a note head is selected.
        m_cursorItem = nullptr;
        delete old;
    }
    const int page = m_selection.cursor.GetPage(doc);
    PageItem* parent = m_view->pageItem(page);
    if (!parent)
        return;
    // As a child of the page item the cursor takes its rectangle in page coordinates, and Qt
    // deletes it together with that page item.
    m_cursorItem = new CursorItem(QRectF(inputCursorRect(m_selection, false)), &m_cursorItem, parent);
    m_cursorItem->setBrush(m_selection.head >= 0 ? m_view->selHeadBrush() : QBrush(m_view->cursorColor()));
    m_cursorItem->setPen(Qt::NoPen);
    const int flags = int(m_view->cursorFlags());
    const int context = m_selection.contextKind;
    // Graphic objects, multiple notes and the remaining special contexts are shown by their own
    // marks. Their cursor item still exists then, but is hidden.
    if ((flags & ZoreduvView::CURSOR_SHOW) && !m_selection.IsDrawObj() && !m_selection.IsNotesMulti()
        && (context == TSelection::ContextNone || context == TSelection::ContextBeam
            || context == TSelection::ContextBarNumber)) {
        m_blinking = true;
        // Set although the item is being shown: the first tick after half a second then takes the
        // branch that shows it, and the next one may hide it. A fresh cursor therefore stays
        // visible for about one second, then changes every half second.
        m_blinkHidden = true;
        m_cursorItem->show();
        m_lastBlink = elapsedSecs();
        showStaveToolTip(inputCursorRect(m_selection, false), page);
    } else {
        hideCursorItem();
    }
}

void KeyboardManager::hideCursorItem()
{
    // Touches visibility and nothing else. The item, m_cursorShown and the blinking state stay as
    // they are, so a later blink tick can show the item again; showCursor(false) is the call that
    // ends it.
    if (m_cursorItem && m_cursorItem->isVisible()) {
        m_cursorItem->hide();
    }
}

void KeyboardManager::blinkCursor()
{
    if (!m_cursorItem || !m_blinking)
        return;
    const double now = elapsedSecs();
    // The timer may tick faster than the cursor blinks: ticks within half a second of the last
    // change do nothing.
    if (now - m_lastBlink <= 0.5)
        return;
    // Showing has no further condition while hiding has three, so a cursor caught in its hidden
    // phase comes back even after the view lost the focus or blinking was switched off.
    if (m_blinkHidden) {
        m_cursorItem->show();
        m_blinkHidden = false;
        m_lastBlink = now;
    } else if (!m_cursorForcedVisible && m_view->view()->hasFocus()
               && (int(m_view->cursorFlags()) & ZoreduvView::CURSOR_BLINK)) {
        m_cursorItem->hide();
        m_blinkHidden = true;
        // The time advances just when the phase changes. If hiding is blocked for a while, the
        // first tick after the block ends hides the cursor without another wait.
        m_lastBlink = now;
    }
}

QRect KeyboardManager::cursorRect(const TPos& pos) const
{
    if (!m_score)
        return QRect();
    const int d = m_score->layout.normalLineDist;
    // An invalid system or stave index counts as a stave with one voice, so such a position still
    // gets a cursor of full height.
    int voices = 1;
    if (pos.system >= 0 && pos.system < m_score->NSystems()) {
        const ::System* system = m_score->System(pos.system);
        if (pos.stave >= 0 && pos.stave < system->NStaves())
            voices = qMax(1, system->GetStave(pos.stave)->NVoices());
    }
    const int width = (int(m_view->cursorFlags()) & ZoreduvView::CURSOR_THICK) ? 75 : 50;
    const QPoint p = m_score->CursorPoint(pos, 0);
    // The right edge lies on the cursor point, and the voices together reach from 3 line distances
    // above it to 3 below. With d = 100 and one voice the bar runs from -300 to +300; with two
    // voices, voice 0 takes -300 to +200 and voice 1 takes -200 to +300.
    return QRect(p.x() - width, p.y() - (3 - pos.voice) * d, width, (7 - voices) * d);
}

QRect KeyboardManager::inputCursorRect(const TSelection& sel, bool stave) const
{
    if (!m_score || !m_view)
        return QRect();
    const ZoreduvDoc* doc = m_view->doc();
    const int flags = int(m_view->cursorFlags());
    const TPos& pos = sel.cursor;
    // Decides whether the bar spans the system, which the lyrics branch below overrides. The order
    // of the branches is the precedence: lyrics cursor, system bar, selected head, voice cursor.
    bool staveCursor = false;
    if (!sel.IsBackgr()) {
        // Besides the long cursor and an explicit request, a system range gets the bar when cursor
        // and anchor share system and time, that is, when it has no width yet, and some voice has
        // that time.
        if ((flags & ZoreduvView::CURSOR_LONG) || stave) {
            staveCursor = true;
        } else if (!sel.IsEmpty() && sel.Type(doc) == TSelection::TypeSystem && pos.system == sel.anchor.system
                   && pos.GetSysTime(doc, true) == sel.anchor.GetSysTime(doc, true)) {
            const ::System* system = m_score->System(pos.system);
            staveCursor = system && system->IsTimeInVoices(TTime(pos.GetSysTime(doc, true)));
        }
    }
    if (sel.lyricsMode) {
        QRect r = m_score->LyricsCursorRect(pos, sel.verse, sel.textPos);
        // The rectangle keeps its position and height but loses its width.
        if (m_view->interactionFlags() & 0x200)
            r.setWidth(0);
        return r;
    }
    // The indexes are tested again because CURSOR_LONG and the stave argument set staveCursor
    // without looking at the position. An invalid system falls through to the cases below.
    if (staveCursor && pos.system >= 0 && pos.system < m_score->NSystems()) {
        const int width = (flags & ZoreduvView::CURSOR_THICK) ? 75 : 50;
        int top = 0;
        int bottom = 0;
        m_score->System(pos.system)->GetVertExtent(top, bottom, false);
        return QRect(m_score->CursorPoint(pos, 0).x() - width, top, width, bottom - top);
    }
    if (sel.head >= 0) {
        const VozOvudo* voice = m_score->VoiceAt(pos);
        const NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
        // Head rectangles are relative to the chord, so the chord's position is added to get page
        // coordinates.
        if (const auto* chord = dynamic_cast<const NChord*>(obj))
            return chord->HeadRect(sel.head).translated(chord->Pos());
    }
    return cursorRect(pos);
}

void KeyboardManager::showStaveToolTip(const QRect& rect, int page)
{
    const int flags = int(m_view->cursorFlags());
    if (!(flags & ZoreduvView::CURSOR_SHOW) || !(flags & ZoreduvView::CURSOR_TOOLTIP)
        || (flags & ZoreduvView::CURSOR_LONG) || !m_score)
        return;
    const ZoreduvDoc* doc = m_view->doc();
    const TPos& pos = m_selection.cursor;
    const int layout = pos.GetILayout(doc);
    // Moving within one voice of one stave shows no new tip. Both remembered values start at
    // -2147483648, so the first call gets past this test.
    if (layout == m_toolTipLayout && pos.voice == m_toolTipVoice)
        return;
    // Remembered before the visibility test, so a stave reached while the view is hidden counts as
    // announced.
    m_toolTipLayout = layout;
    m_toolTipVoice = pos.voice;
    QWidget* widget = m_view->view();
    if (!widget->isVisible())
        return;
    QString text;
    const ::System* system = pos.system >= 0 && pos.system < m_score->NSystems() ? m_score->System(pos.system) : nullptr;
    if (!system)
        return;
    if (system->IsPageObjSystem()) {
        text = tr("Ankerpunkt für Seitenobjekte");
    } else {
        if (layout >= 0 && layout < m_score->layout.NStaveLayouts())
            text = QString::fromStdWString(m_score->layout.StaveLayout(layout)->name);
        // Voices count from 0 internally and from 1 for the user: voice 0 of a stave with two
        // voices adds \": 1. Stimme\". A stave with one voice shows its name alone.
        if (pos.stave >= 0 && pos.stave < system->NStaves() && system->GetStave(pos.stave)->NVoices() >= 2)
            text += tr(": %1. Stimme").arg(pos.voice + 1);
    }
    // The name is escaped because the tip is rich text: a \"<\" or \"&\" in it has to appear as
    // typed. The pre style keeps its spaces and prevents wrapping.
    text = QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
    m_lastToolTip = text;
    const QPoint scenePoint = rect.topRight() + m_view->pageOrigin(page);
    QPoint p = m_view->view()->mapFromScene(scenePoint) + QPoint(10, -40);
    const QRect area = m_view->view()->viewport()->rect();
    // The inner qMax keeps the upper bound from falling below the lower one in a small viewport.
    // At a width of 800 x stays within 20 to 759; at a width of 30 the bound would be -11 and
    // becomes 20.
    p.setX(qBound(area.left() + 20, p.x(), qMax(area.left() + 20, area.right() - 40)));
    p.setY(qBound(area.top() + 20, p.y(), qMax(area.top() + 20, area.bottom() - 60)));
    ToolTipHook::showText(m_view->view()->viewport()->mapToGlobal(p), text, widget, QRect(), 1000);
}

// ---------------------------------------------------------------- selection items

void KeyboardManager::markDrawObjItems(const TPos& pos, int page)
{
    const VozOvudo* voice = m_score->VoiceAt(pos);
    const NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    if (!obj)
        return;
    for (int i = 0; i < obj->NDrawObjs(); ++i) {
        const DrawObj* drawObj = obj->GetDrawObj(i);
        if (!drawObj)
            continue;
        for (QGraphicsItem* item : drawObj->Items(m_view)) {
            // The item's own centre decides the page, since a graphic object may be placed away
            // from the note that carries it.
            if (page == -1 || m_view->pageAtScenePos(item->sceneBoundingRect().center()) == page)
                selectItem(item);
        }
    }
}

void KeyboardManager::markRangeItems(int systemIndex, int page, int type)
{
    const ZoreduvDoc* doc = m_view->doc();
    // The passive selection has priority here just as in updateSelectionItems(), so marks and
    // frames describe the same selection.
    const TSelection& shown = m_passive.IsEmptyWeak() ? m_selection : m_passive;
    std::unique_ptr<TSelNotesIterator> it(shown.CreateNotesIterator(doc));
    if (!it)
        return;
    it->SelectSystems(systemIndex, systemIndex);
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        NoteObj* obj = it->Item();
        if (!obj || !obj->voice || !obj->voice->stave || !obj->voice->stave->system)
            continue;
        const ::System* system = obj->voice->stave->system;
        if (m_score->IndexOfSystem(system, systemIndex) != systemIndex)
            continue;
        // Ends the loop instead of skipping: what is left to accept belongs to this same system
        // and so to the same wrong page.
        if (page != -1 && system->page != page)
            break;
        QGraphicsItem* item = obj->findItem(m_view);
        if (!item)
            continue;
        // The object's own item is marked in display mode 2 alone; its children and graphic
        // objects are marked in mode 1 too. m_selectionDisplay therefore has to be set before this
        // method runs.
        if (m_selectionDisplay == 2)
            selectItem(item);
        // In mode 1 a range of whole systems leaves the syllables unmarked, while a range inside a
        // voice marks them along with the other child items.
        const bool skipLyrics = m_selectionDisplay == 1 && (type == TSelection::TypeSystem || type == TSelection::TypeSystems);
        for (QGraphicsItem* child : item->childItems()) {
            if (skipLyrics && dynamic_cast<LyricSyllableItem*>(child))
                continue;
            selectItem(child);
        }
        for (int i = 0; i < obj->NDrawObjs(); ++i) {
            if (const DrawObj* drawObj = obj->GetDrawObj(i)) {
                for (QGraphicsItem* drawItem : drawObj->Items(m_view))
                    selectItem(drawItem);
            }
        }
    }
}

bool KeyboardManager::editHintForDrawObjs() const
{
    const ZoreduvDoc* doc = m_view->doc();
    // The order matters for the last test: the view is asked for permission when the document can
    // move the objects and bit 0x200 is set, not before.
    return doc && doc->canShiftDrawObjs(m_selection) && (m_view->interactionFlags() & 0x200)
           && m_view->queryDrawObjOpAllowed(m_selection, ZoreduvView::DRAWOBJ_MOVE_KEYS);
}

// Brings the scene in line with the selection. With page -1 everything is deleted, rebuilt and
// finally reported; with a page number that page alone is refreshed, without the early exit, the
// edit hint or the signal. The steps build on each other: the display mode is read while marking,
// and the report comes last because it updates the value that the early exit compares with.
void KeyboardManager::updateSelectionItems(int page, bool force)
{
    // 1. Nothing without a score, nor for an unchanged selection.
    if (!m_score || !m_view)
        return;
    if (page == -1 && !force && m_selection == m_lastReported)
        return;
    ++m_refreshCount;
    ZoreduvDoc* doc = m_view->doc();
    // 2. The history of cursor selections.
    if (m_history.isEmpty() || !(m_history.last().second == m_selection)) {
        // Just changes are recorded, so repeated refreshes keep the time at which a selection
        // first appeared. Going from A to B and back to A makes three entries.
        m_history.append(qMakePair(elapsedSecs(), m_selection));
        while (m_history.size() > HISTORY_LIMIT)
            m_history.removeFirst();
    }
    // 3. A rebuild of all pages starts from nothing.
    if (page == -1) {
        // Clears the marks of the items as a whole. The refresh of a single page skips this and
        // adds marks, because clearing here would also unmark the items of other pages.
        if (QGraphicsScene* scene = m_view->view()->scene())
            scene->clearSelection();
        deleteFrameItems();
        deleteMarkers();
        if (MouseInputManager* input = m_view->mouseInputManager())
            input->updateInput(1, TSelection());
    }
    // 4. The shown selection.
    const bool passive = !m_passive.IsEmptyWeak();
    // A copy, because it may be reversed below: m_selection has to keep its stored order for the
    // markers, which tell anchor from cursor.
    TSelection shown = passive ? m_passive : m_selection;
    if (shown.IsReverse(doc))
        shown.Reverse();
    const int type = shown.Type(doc);
    // 5. The display flags.
    m_selectionDisplay = 1;
    // The mode becomes 2 for a range whose selection colour has some opacity, and stays 1 at alpha
    // 0. Multiple notes instead add the bit further down and reach 3.
    if (m_view->complSelObjColor().alpha() >= 1 && isRangeType(type) && shown.contextKind == TSelection::ContextNone)
        m_selectionDisplay = 2;
    const int flags = int(m_view->cursorFlags());
    // 6. Frames and marked items of the selection's kind; the syllable
    // editor opens in lyrics mode and is committed by any other selection.
    updateLyricEditor(page, force);
    if (shown.contextKind == TSelection::ContextNone) {
        if (type == TSelection::TypeNone) {
            // A plain cursor: nothing is framed or marked.
        } else if (isRangeType(type)) {
            const int first = qMin(shown.anchor.system, shown.cursor.system);
            const int last = qMax(shown.anchor.system, shown.cursor.system);
            const int count = last - first + 1;
            // After a full rebuild the list is empty, so this creates it. When one page is
            // refreshed and the range is unchanged, the list stays and frames on other pages
            // survive. A range from system 5 back to 3 has base 3 and three slots.
            if (m_frameBase != first || m_frames.size() != count) {
                // The items point at their slots: they go before the list changes its size.
                deleteFrameItems();
                m_frames = QVector<SelItem*>(count, nullptr);
                m_frameBase = first;
            }
            for (int s = first; s <= last; ++s) {
                QRectF band;
                int framePage = -1;
                const QPainterPath outline = systemSelectionPath(s, shown, page, band, framePage);
                // A system on a page other than the requested one comes back with an empty path,
                // and its slot is left alone.
                if (!outline.isEmpty()) {
                    SelItem*& slot = m_frames[s - first];
                    discardItem(slot);
                    if (PageItem* parent = m_view->pageItem(framePage)) {
                        slot = new SelItem(outline, band, &slot, parent);
                        // A strongly negative value stacks the frame behind its siblings on the
                        // page, so the notes stay readable; the markers below use the opposite
                        // value to lie on top and remain easy to grab.
                        slot->setZValue(-1000000);
                        notifyItemChanged(slot);
                    }
                }
                markRangeItems(s, page, type);
            }
        } else if (type == TSelection::TypeNotesMulti) {
            if (m_view->complSelObjColor().alpha() > 0)
                m_selectionDisplay |= 2;
            for (const TPos& pos : shown.notes) {
                const VozOvudo* voice = m_score->VoiceAt(pos);
                NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
                QGraphicsItem* item = obj ? obj->findItem(m_view) : nullptr;
                if (!item || (page != -1 && pos.GetPage(doc) != page))
                    continue;
                selectItem(item);
                // A negative mask leaves the head marking of the chord item alone; otherwise the
                // mask tells it which heads are selected.
                if (pos.headMask >= 0) {
                    if (auto* chordItem = dynamic_cast<ChordItem*>(item))
                        chordItem->setSelectedHeads(pos.headMask);
                }
                for (QGraphicsItem* child : item->childItems())
                    selectItem(child);
                // Passes -1 because the note has already passed the page test: its graphic objects
                // are marked on whatever page they lie.
                markDrawObjItems(pos, -1);
            }
        }
    } else {
        // 7. A selection made through a special item marks that item.
        const TPos& pos = shown.cursor;
        const VozOvudo* voice = m_score->VoiceAt(pos);
        switch (shown.contextKind) {
        case TSelection::ContextNoteObj:
            if (type == TSelection::TypeVoiceRange) {
                const VozOvudo* startVoice = m_score->VoiceAt(shown.StartPos());
                const NoteObj* obj = startVoice ? startVoice->GetNoteObj(shown.StartPos().object) : nullptr;
                selectItem(obj ? obj->findItem(m_view) : nullptr);
            }
            break;
        case TSelection::ContextBeam: {
            int firstIndex = -1;
            int lastIndex = -1;
            // The beam item is looked up through the first object of the group, wherever in the
            // group the cursor is. With a group from object 4 to 7 and the cursor at 6, object 4
            // is asked.
            if (voice && voice->GetGroupBounds(pos.object, &firstIndex, &lastIndex)) {
                const auto* obj = dynamic_cast<const DurationalObj*>(voice->GetNoteObj(firstIndex));
                selectItem(obj ? obj->FindBeamItem(m_view) : nullptr);
            }
            break;
        }
        case TSelection::ContextBarNumber:
            // The stave name items of the whole score are marked, independent of the cursor
            // position, unlike the next case, which marks one stave's name.
            for (int s = 0; s < m_score->NSystems(); ++s) {
                const ::System* system = m_score->System(s);
                for (int st = 0; st < system->NStaves(); ++st)
                    selectItem(system->GetStave(st)->nameItems.value(m_view));
            }
            break;
        case TSelection::ContextStaveName:
            if (pos.system >= 0 && pos.system < m_score->NSystems()) {
                const ::System* system = m_score->System(pos.system);
                if (pos.stave >= 0 && pos.stave < system->NStaves())
                    selectItem(system->GetStave(pos.stave)->nameItems.value(m_view));
            }
            break;
        case TSelection::ContextBracket: {
            const auto data = shown.context.value<TSelection::ContextDataBracket>();
            // The stored item belongs to the view in which the bracket was picked, so another view
            // on the same document must not select it.
            if (data.view == m_view->view())
                selectItem(data.item);
            break;
        }
        default:
            break;
        }
    }
    // 8. The markers at the range ends, at the ends as stored.
    if (isRangeType(type) && shown.contextKind == TSelection::ContextNone && !passive) {
        // The index says which end a marker belongs to, side says where it is drawn. If the cursor
        // lies before the anchor, marker 0 (anchor) gets side 1 at the bottom and marker 1
        // (cursor) gets side 0 at the top, so each marker keeps its identity when the ends cross.
        const bool exchanged = m_selection.cursor.isLayoutLowerThan(doc, m_selection.anchor);
        for (int i = 0; i < 2; ++i) {
            const TPos& pos = i == 0 ? m_selection.anchor : m_selection.cursor;
            const int posPage = pos.GetPage(doc);
            if (page != -1 && page != posPage)
                continue;
            // Discarded before the page item is looked up, so a marker whose page has no item
            // disappears instead of staying at its old place.
            discardItem(m_markers[i]);
            PageItem* parent = m_view->pageItem(posPage);
            if (!parent)
                continue;
            const int side = exchanged ? 1 - i : i;
            // Stays -1 on a stave with fewer than two voices, where the marker needs no voice
            // number.
            int voice = -1;
            if (pos.system >= 0 && pos.system < m_score->NSystems()) {
                const ::System* system = m_score->System(pos.system);
                if (pos.stave >= 0 && pos.stave < system->NStaves() && system->GetStave(pos.stave)->NVoices() >= 2)
                    voice = pos.voice;
            }
            const QRect r = cursorRect(pos);
            const QPointF point(r.left() + r.width() / 2.0, side == 0 ? r.top() : r.bottom());
            m_markers[i] = new SelAdjustItem(i, side, voice, point, &m_markers[i], parent);
            m_markers[i]->setZValue(1000000);
            notifyItemChanged(m_markers[i]);
        }
    }
    // 9. Selected graphic objects.
    for (const SelDrawObjEntry& entry : shown.drawObjs) {
        if (entry.pos.IsBackgr())
            continue;
        const VozOvudo* voice = m_score->VoiceAt(entry.pos);
        const NoteObj* obj = voice ? voice->GetNoteObj(entry.pos.object) : nullptr;
        const DrawObj* drawObj = obj ? obj->GetDrawObj(entry.index) : nullptr;
        if (!drawObj)
            continue;
        for (QGraphicsItem* item : drawObj->Items(m_view)) {
            if (page == -1 || m_view->pageAtScenePos(item->sceneBoundingRect().center()) == page)
                selectItem(item);
        }
    }
    // 10. The trackers of the selected graphic objects.
    if (DrawObjManager* drawObjs = m_view->drawObjManager())
        drawObjs->updateTrackers(page == -1);
    // 11. The cursor's voice becomes its stave's current voice.
    if (!(flags & ZoreduvView::CURSOR_LONG) && !passive)
        m_view->selectCurrentVoice(m_selection.cursor);
    // 12. The chord or harmony at the cursor in chord mode.
    const TPos& cursor = m_selection.cursor;
    // A refresh of another page must not mark the object at the cursor.
    const bool cursorPage = page == -1 || cursor.GetPage(doc) == page;
    const bool plainCursor = m_selection.contextKind == TSelection::ContextNone && !passive
                             && (flags & ZoreduvView::CURSOR_SHOW) && !(flags & ZoreduvView::CURSOR_LONG);
    if (plainCursor && cursorPage) {
        // Without a library context input is null and the chord case is skipped; the harmony case
        // does not depend on it.
        const ZoreduvInputState* input = LibraryContext::instance() ? &LibraryContext::instance()->input() : nullptr;
        const VozOvudo* voice = m_score->VoiceAt(cursor);
        NoteObj* obj = voice ? voice->GetNoteObj(cursor.object) : nullptr;
        if (obj && input && input->chordMode() && !input->tinkleMode() && m_selection.IsChordCursor(doc))
            selectItem(obj->findItem(m_view));
        else if (obj && m_selection.IsHarmonyCursor(doc))
            selectItem(obj->findItem(m_view));
    }
    // 13. The edit hint and the report.
    if (page == -1) {
        // Starts empty and is handed over in either case, so a hint from an earlier selection
        // disappears. The wording follows moveCursor(), where Ctrl raises the step from 20 to 80
        // and Shift lowers it to 1.
        QString hint;
        if (editHintForDrawObjs()) {
            hint = tr("Grafikobjekt bewegen mit Cursortasten; Schrittweite: %1 = größer, %2 = kleiner")
                       .arg(VezEdaviv::modifierKeyName(Qt::ControlModifier),
                            VezEdaviv::modifierKeyName(Qt::ShiftModifier));
        }
        m_view->setEditHint(hint);
        // Comes after the whole display is rebuilt, so listeners that query the manager see items
        // which match the selection they are told about.
        reportSelectionChange();
    }
}

void KeyboardManager::closeRectGaps(QVector<QRectF>& rects)
{
    for (int i = 0; i < rects.size(); ++i) {
        // An invalid entry acts as a separator: a rectangle looks just at its direct neighbours in
        // the list, so none is widened across it.
        if (!rects.at(i).isValid())
            continue;
        if (i > 0 && rects.at(i - 1).isValid() && rects.at(i - 1).right() < rects.at(i).left()) {
            const double gap = rects.at(i).left() - rects.at(i - 1).right();
            rects[i].setLeft(rects.at(i).left() - gap / 2.0);
        }
        if (i + 1 < rects.size() && rects.at(i + 1).isValid() && rects.at(i + 1).left() > rects.at(i).right()) {
            const double gap = rects.at(i + 1).left() - rects.at(i).right();
            rects[i].setRight(rects.at(i).right() + gap / 2.0);
        }
    }
}

QPainterPath KeyboardManager::systemSelectionPath(int systemIndex, const TSelection& sel, int pageFilter, QRectF& band,
                                                  int& page) const
{
    // Both results get their empty values first, so the early returns leave nothing from an
    // earlier call in the caller's variables.
    band = QRectF();
    page = -1;
    if (!m_score || !m_view || systemIndex < 0 || systemIndex >= m_score->NSystems())
        return QPainterPath();
    const ZoreduvDoc* doc = m_view->doc();
    const int type = sel.Type(doc);
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
    if (!it)
        return QPainterPath();
    it->SelectSystems(systemIndex, systemIndex);
    const ::System* system = m_score->System(systemIndex);
    QGraphicsItem* firstVoiceItem = nullptr;
    QGraphicsItem* lastVoiceItem = nullptr;
    QVector<QRectF> collected;
    QVector<QRectF> run;
    QVector<NChord*> chords;
    const VozOvudo* runVoice = nullptr;
    // Rectangles are gathered per voice, because neighbours in the list are adjusted to each other
    // and the last object of one voice must not be paired with the first of the next.
    auto flushRun = [&]() {
        closeRectGaps(run);
        for (const QRectF& r : qAsConst(run)) {
            if (r.isValid())
                collected.append(r);
        }
        run.clear();
    };
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        NoteObj* obj = it->Item();
        if (!obj || !obj->voice || !obj->voice->stave || obj->voice->stave->system != system)
            continue;
        // The first object found in the system settles the page for the whole path. If the filter
        // asks for another page, page goes back to -1 and the caller sees an empty path.
        if (page == -1) {
            page = system->page;
            if (pageFilter != -1 && pageFilter != page) {
                page = -1;
                return QPainterPath();
            }
        }
        if (obj->voice != runVoice) {
            flushRun();
            runVoice = obj->voice;
        }
        if (QGraphicsItem* voiceItem = obj->voice->findItem(m_view)) {
            lastVoiceItem = voiceItem;
            // The first voice item supplies the upper edge and the last one the lower edge of the
            // outline, so the result depends on the order in which the iterator visits the voices.
            if (!firstVoiceItem)
                firstVoiceItem = voiceItem;
        }
        if (auto* chord = dynamic_cast<NChord*>(obj))
            chords.append(chord);
        // A filler adds no entry, so the objects around it stay neighbours. An object without an
        // item adds an invalid rectangle below, which separates them.
        if (obj->IsFiller())
            continue;
        const QGraphicsItem* item = obj->findItem(m_view);
        QRectF r = item ? item->sceneBoundingRect() : QRectF();
        // The margin is added to valid rectangles alone: a null rectangle widened by 100 on each
        // side would turn into a valid one of 200 by 200 at the scene origin and distort the
        // outline.
        if (r.isValid())
            r.adjust(-100, -100, 100, 100);
        run.append(r);
    }
    // The loop empties the run at a change of voice, so the last voice has to be added here.
    flushRun();
    if (page == -1)
        return QPainterPath();
    // Whole systems and columns take their lyrics in.
    if (type != TSelection::TypeVoiceRange && type != TSelection::TypeLayoutStaves && type != TSelection::TypeBlock) {
        for (int verse = 0; verse < 9; ++verse) {
            QVector<QRectF> lyrics;
            for (NChord* chord : qAsConst(chords)) {
                // A chord without this verse gives null and later appends an invalid rectangle,
                // which keeps the places of the list in step with the chords.
                QGraphicsItem* item = chord->verseItems.value(m_view).value(verse);
                QRectF r = item ? item->sceneBoundingRect() : QRectF();
                if (item && r.isValid()) {
                    LyricSyllable syllable;
                    if (chord->GetVerse(verse, syllable) && syllable.extender) {
                        // A syllable with an extender counts with the width of its text, so the
                        // frame does not follow the extender to the right.
                        if (auto* syllableItem = dynamic_cast<LyricSyllableItem*>(item))
                            r.setWidth(syllableItem->textWidth());
                    }
                }
                lyrics.append(r);
            }
            closeRectGaps(lyrics);
            for (const QRectF& r : qAsConst(lyrics)) {
                if (r.isValid())
                    collected.append(r);
            }
        }
    }
    PageItem* pageItem = m_view->pageItem(page);
    // Testing the first voice item covers the last one too, since both are set at the same object.
    if (!pageItem || !firstVoiceItem || collected.isEmpty())
        return QPainterPath();
    double left = 0.0;
    double right = 0.0;
    for (int i = 0; i < collected.size(); ++i) {
        // Item rectangles were collected in scene coordinates; the path is used by a child of the
        // page item and needs page coordinates.
        collected[i] = pageItem->mapRectFromScene(collected.at(i));
        left = i == 0 ? collected.at(i).left() : qMin(left, collected.at(i).left());
        right = i == 0 ? collected.at(i).right() : qMax(right, collected.at(i).right());
    }
    const double top = pageItem->mapRectFromScene(firstVoiceItem->sceneBoundingRect()).top();
    const double bottom = pageItem->mapRectFromScene(lastVoiceItem->sceneBoundingRect()).bottom();
    if (right <= left || top >= bottom)
        return QPainterPath();
    // The upper contour comes down to the highest rectangle, the lower one
    // goes down to the lowest.
    CStepFunction upper;
    upper.reset(left, right, top);
    CStepFunction lower;
    lower.reset(left, right, bottom);
    for (const QRectF& r : qAsConst(collected)) {
        // y grows downwards, so the smaller value is the higher one. With top = 500, a rectangle
        // from x 200 to 300 whose top is 450 lifts the contour to 450 between those two x values;
        // one whose top is 520 changes nothing.
        upper.minWith(r.left(), r.right(), r.top());
        lower.maxWith(r.left(), r.right(), r.bottom());
    }
    upper.simplify();
    lower.simplify();
    QVector<QPointF> points;
    // Step i runs from x(i) to x(i + 1) at one height, so it gives two corner points: three steps
    // make six.
    for (int i = 0; i < upper.count(); ++i) {
        points.append(QPointF(upper.x(i), upper.value(i)));
        points.append(QPointF(upper.x(i + 1), upper.value(i)));
    }
    // The lower contour is walked from right to left, so that the points run once round the shape.
    // Walking it from left to right would make the outline cross itself.
    for (int i = lower.count() - 1; i >= 0; --i) {
        points.append(QPointF(lower.x(i + 1), lower.value(i)));
        points.append(QPointF(lower.x(i), lower.value(i)));
    }
    const double radius = LibraryContext::instance() ? LibraryContext::instance()->selectionCornerRadius() : 40.0;
    // The band is set when the range stays within one voice and its stave has others, to show
    // which voice is meant. It has the plain height of the voice, without the bulges of the
    // outline.
    if (firstVoiceItem == lastVoiceItem && runVoice && runVoice->stave && runVoice->stave->NVoices() >= 2)
        band = QRectF(QPointF(left, top), QPointF(right, bottom));
    return roundedOutlinePath(points, radius, true);
}

// ---------------------------------------------------------------- keys

bool KeyboardManager::moveCursor(int key, bool shift, bool ctrl, bool alt)
{
    if (!m_score || !m_view)
        return false;
    ZoreduvDoc* doc = m_view->doc();
    const int interaction = m_view->interactionFlags();
    const int keyboard = m_view->keyboardFlags();
    // 1. Alt+Left and Alt+Right change the spelling of the notes.
    if (alt && !shift && !ctrl && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        // If one of these conditions fails, the key is not lost: it goes on below and is treated
        // like an ordinary Left or Right.
        if (doc && doc->canStepEnharmonic(m_selection) && (interaction & 0x200) && (keyboard & KEYBOARD_ENHARMONIC)) {
            TSelection sel = m_selection;
            doc->stepEnharmonic(sel, key == Qt::Key_Left ? -1 : 1);
            return false;
        }
    }
    // 2. Selected graphic objects move with the cursor keys.
    if (doc && doc->canShiftDrawObjs(m_selection) && (interaction & 0x200) && (keyboard & KEYBOARD_SHIFT_DRAW_OBJS)) {
        if (!alt && !(ctrl && shift) && m_view->queryDrawObjOpAllowed(m_selection, ZoreduvView::DRAWOBJ_MOVE_KEYS)
            && !m_view->isKeyboardShiftRunning()) {
            // One key moves the objects by 20 units, with Ctrl by 80 and with Shift by 1.
            int step = DRAW_OBJ_STEP;
            if (ctrl)
                step *= 4;
            else if (shift)
                step = 1;
            QSize offset;
            switch (key) {
            case Qt::Key_Left: offset = QSize(-step, 0); break;
            case Qt::Key_Up: offset = QSize(0, -step); break;
            case Qt::Key_Right: offset = QSize(step, 0); break;
            case Qt::Key_Down: offset = QSize(0, step); break;
            default: offset = QSize(0, 0); break;
            }
            // Set here and not cleared in this method: until it is cleared, further cursor keys
            // are swallowed without another shift.
            m_view->setKeyboardShiftRunning(true);
            TSelection sel = m_selection;
            doc->shiftDrawObjs(sel, offset, false);
            if (DrawObjManager* drawObjs = m_view->drawObjManager())
                drawObjs->showCrossSnapItems();
        }
        return false;
    }
    // 3. Extension.
    const bool extend = (interaction & 0x20) && shift && m_selection.head < 0;
    // The state before the step becomes the reference, so the unforced refresh at the end rebuilds
    // and reports just when the key changed something. Right at a place where the cursor cannot go
    // on sends no signal.
    m_lastReported = m_selection;
    TSelection& sel = m_selection;
    // 4. The step mode.
    int mode = ctrl ? 1 : 0;
    const int type = sel.Type(doc);
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && extend && !ctrl
        && (type == TSelection::TypeSystem || type == TSelection::TypeSystems))
        mode = 3;
    // 5. Up and Down step through the heads of the chord at the cursor.
    if (sel.head >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
        if (const auto* chord = dynamic_cast<const NChord*>(voice ? voice->GetNoteObj(sel.cursor.object) : nullptr)) {
            // Up raises the head index and Down lowers it, within 0 to NHeads() - 1. In a chord of
            // three heads Up at index 2 changes nothing, but the key still counts as handled.
            if (key == Qt::Key_Up && sel.head + 1 < chord->NHeads())
                ++sel.head;
            else if (key == Qt::Key_Down && sel.head > 0)
                --sel.head;
            hideCursorItem();
            // Builds a new cursor item, since its rectangle is that of the selected head, and
            // refreshes the display, which is why this branch can return early.
            showCursor(true);
            return true;
        }
    } else if (ctrl && (key == Qt::Key_Home || key == Qt::Key_End)) {
        // 6. The start and the end of the score.
        const int systemIndex = key == Qt::Key_Home ? 0 : m_score->NSystems() - 1;
        const ::System* system = m_score->System(systemIndex);
        TPos& pos = sel.cursor;
        pos.system = systemIndex;
        pos.stave = key == Qt::Key_Home ? system->StaveNotSuppressedNext(0)
                                        : system->StaveNotSuppressedPrev(system->NStaves() - 1);
        // The search skips suppressed staves; the bound keeps the index usable if it finds none
        // and returns a value outside the system. The voice below is treated the same way.
        pos.stave = qBound(0, pos.stave, system->NStaves() - 1);
        const Stave* stave = system->GetStave(pos.stave);
        pos.voice = key == Qt::Key_Home ? stave->VoiceNotSuppressedNext(0)
                                        : stave->VoiceNotSuppressedPrev(stave->NVoices() - 1);
        pos.voice = qBound(0, pos.voice, stave->NVoices() - 1);
        const VozOvudo* voice = stave->GetVoice(pos.voice);
        // End puts the cursor behind the last object, one past its index: with 12 objects, 0 to
        // 11, it becomes 12.
        pos.object = key == Qt::Key_Home || !voice ? 0 : voice->NNoteObjs();
        pos.column = key == Qt::Key_Home ? 0 : qMax(0, system->_systemPositions.size() - 1);
    } else {
        // 7. The steps of the score.
        const bool pageMode = m_view->pageMode() != 0;
        switch (key) {
        case Qt::Key_Home: m_score->CursorStep(sel.cursor, -1, 2); break;
        case Qt::Key_End: m_score->CursorStep(sel.cursor, +1, 2); break;
        case Qt::Key_Left: m_score->CursorStep(sel.cursor, -1, mode); break;
        case Qt::Key_Right: m_score->CursorStep(sel.cursor, +1, mode); break;
        case Qt::Key_Up: m_score->CursorMove(sel.cursor, -1, ctrl ? 2 : 0, pageMode); break;
        case Qt::Key_Down: m_score->CursorMove(sel.cursor, +1, ctrl ? 2 : 0, pageMode); break;
        default: break;
        }
    }
    // 8. The selection follows.
    if (!extend || sel.cursor.system < 0 || sel.anchor.system < 0 || sel.cursor.system >= m_score->NSystems()
        || sel.anchor.system >= m_score->NSystems())
        sel.Reset();
    sel.drawObjs.clear();
    // Shift and Alt together extend the range over all staves. Step 1 leaves this combination
    // alone because it requires Shift to be up.
    sel.allStaves = extend && alt;
    updateSelectionItems(-1, false);
    return true;
}

void KeyboardManager::pageKey(int direction, bool shift)
{
    if (!m_score || !m_view)
        return;
    ZoreduvView* view = m_view->view();
    const ZoreduvDoc* doc = m_view->doc();
    const QScrollBar* bar = view->verticalScrollBar();
    // With room to scroll, the key moves by viewport height; otherwise it jumps by whole pages in
    // the modes that allow it.
    if (bar && bar->maximum() > bar->minimum()) {
        hideCursorItem();
        const int page = m_selection.cursor.GetPage(doc);
        const QPoint scenePoint = cursorRect(m_selection.cursor).center() + m_view->pageOrigin(page);
        QPoint point = view->mapFromScene(scenePoint);
        // Moves the target by three quarters of the viewport height: 600 pixels at a height of
        // 800, up or down by the sign of direction.
        point.ry() += int(direction * 0.75 * view->viewport()->height());
        m_view->on_scrollBarPageV(direction);
        // The target is computed from the cursor's place before scrolling and resolved after it,
        // so these calls must not change places.
        moveCursorToViewPoint(point, shift && (m_view->interactionFlags() & 0x20));
        // moveCursorToViewPoint() changes the selection without drawing it; this call refreshes
        // the items, reports the change and builds the cursor on its new page.
        showCursor(true);
        m_view->makeVisible(m_selection, true);
        return;
    }
    const int mode = m_view->pageMode();
    if (mode != ZoreduvView::PAGEMODE_SINGLE && mode != 4)
        return;
    // Mode 4 moves by a screenful: from page 5 with three pages per screen, PageDown aims at page
    // 8. A target outside the document leaves the cursor where it is.
    const int target = m_selection.cursor.GetPage(doc) + direction * (mode == 4 ? m_view->pagesPerScreen() : 1);
    if (target < 0 || target >= m_view->pageCount())
        return;
    TSelection sel;
    sel.SetPageStart(doc, target);
    if (shift)
        sel.anchor = m_selection.StartPos();
    // Goes through the view and not through this class's setSelection(), because bringing the new
    // page into sight is the view's part.
    m_view->setSelection(sel, true, true);
}

void KeyboardManager::moveCursorToViewPoint(const QPoint& viewportPoint, bool extend)
{
    if (!m_score || !m_view)
        return;
    const int page = m_view->pageAtPix(viewportPoint);
    // A point beside the pages leaves the selection as it was.
    if (page < 0)
        return;
    const QPointF scene = m_view->view()->mapToScene(viewportPoint);
    // Subtracting the page origin turns scene coordinates into those of the page, which
    // PosAtPoint() is given along with the page number.
    const QPoint point = (scene - QPointF(m_view->pageOrigin(page))).toPoint();
    m_selection.drawObjs.clear();
    m_score->PosAtPoint(page, m_selection.cursor, point);
    if (!extend)
        m_selection.Reset();
    // The position comes from a hit test, so it is checked against the document before a caller
    // draws or scrolls to it.
    m_selection.MakeValid(m_view->doc());
}
