/*
 * Changes the distances between staves while the user drags a stave's size bar or separator. The
 * start of a drag picks one of four modes and records neighbours, start values and item positions;
 * each move computes everything anew from those starts and the total offset, so rounding does not
 * add up. The end resets the derived stave positions, stores the distances through commands as one
 * undo step and arranges the systems again. A negative m_mode means that no drag runs. Moves and
 * ends that come from a handle other than the recorded one are ignored, since the end arrives
 * queued.
 */
#include "interact/StaveTrackManager.h"

#include "drawobj/DrawObj.h"
#include "interact/KeyboardManager.h"
#include "items/DrawObjItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdStaveFormat.h"
#include "scoreedit/TSelection.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"
#include "view/ToolTipHook.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsItem>

#include <climits>
#include <cmath>

namespace stavetrackmanager {

// Halves go towards plus infinity, for negative values too.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The visible stave before (dir -1) or after (dir 1) the given one, crossing
// into the neighbouring system; with skipLinked a stave of a system that is
// linked to its previous one does not count, the search goes on beyond it.
Stave* neighbourStave(const Score* score, const Stave* stave, int dir, bool skipLinked)
{
    if (!score || !stave)
        return nullptr;
    Stave* found = dir < 0 ? score->PrevStave(stave) : score->NextStave(stave);
    // Each round jumps over a whole linked system, upwards from its first stave or downwards from
    // its last, and then tests the system it lands in, which may be linked too. The result is null
    // when the score ends first.
    while (skipLinked && found && found->system && found->system->IsLinkedToPrev()) {
        const System* system = found->system;
        if (dir < 0) {
            found = system->NStaves() > 0 ? score->PrevStave(system->GetStave(0)) : nullptr;
            // PrevStave of a suppressed first stave may stay within the system.
            while (found && found->system == system)
                found = score->PrevStave(found);
        } else {
            found = system->NStaves() > 0 ? score->NextStave(system->GetStave(system->NStaves() - 1)) : nullptr;
            while (found && found->system == system)
                found = score->NextStave(found);
        }
    }
    return found;
}

// The part of a bar drag of n units that goes to the previous stave's lower
// distance c; the rest goes to this stave's upper distance d. The change is
// shared in proportion to the start values; a negative start value halves it.
int previousShare(int n, int c, int d)
{
    // The odd half goes to the previous stave: n = 5 gives it 3 and leaves 2 for this one.
    if (c < 0 || d < 0)
        return roundHalfUp(n / 2.0);
    // The new total is split by the old ratio and the start value taken off again. With c = 10, d
    // = 30 and n = 8, q is 0.25 and 48 * 0.25 - 10 = 2, so the distances become 12 and 36 and keep
    // their ratio of 1 to 3. Two zero distances have no ratio and share evenly.
    const double q = c + d == 0 ? 0.5 : double(c) / double(c + d);
    return roundHalfUp((n + c + d) * q) - c;
}

} // namespace stavetrackmanager

// The view is not made the Qt parent, so Qt's parent ownership does not delete this object.
StaveTrackManager::StaveTrackManager(ZoreduvViewImpl* view) : QObject(nullptr), m_view(view)
{
}

StaveTrackManager::~StaveTrackManager() = default;

// Accepts null, so callers can pass a neighbour that does not exist and need to test only the
// result.
StaveSizeBarItem* StaveTrackManager::barOf(const Stave* stave) const
{
    return stave ? stave->FindSizeBarItem(m_view) : nullptr;
}

StaveSizeSepItem* StaveTrackManager::sepOf(const Stave* stave) const
{
    return stave ? stave->FindSizeSepItem(m_view) : nullptr;
}

// ---- connection and interaction flags

void StaveTrackManager::connectBarItem(StaveSizeBarItem* item)
{
    if (!item)
        return;
    connect(item, &StaveSizeHandleItem::si_hoverChanged, this, &StaveTrackManager::on_sizeBarHoverChanged);
    connect(item, &StaveSizeHandleItem::si_trackStart, this, &StaveTrackManager::on_sizeTrackStart);
    connect(item, &StaveSizeHandleItem::si_trackMove, this, &StaveTrackManager::on_sizeTrackMove);
    // The end is queued because handling it can rebuild the page and delete the handle that sent
    // it; by then the handle's own event code has returned. Start and move leave the connection
    // type at its default.
    connect(item, &StaveSizeHandleItem::si_trackEnd, this, &StaveTrackManager::on_sizeTrackEnd, Qt::QueuedConnection);
    adaptBarInteractFlags(item);
}

void StaveTrackManager::connectSepItem(StaveSizeSepItem* item)
{
    if (!item)
        return;
    connect(item, &StaveSizeHandleItem::si_hoverChanged, this, &StaveTrackManager::on_sizeSepHoverChanged);
    connect(item, &StaveSizeHandleItem::si_trackStart, this, &StaveTrackManager::on_sizeTrackStart);
    connect(item, &StaveSizeHandleItem::si_trackMove, this, &StaveTrackManager::on_sizeTrackMove);
    connect(item, &StaveSizeHandleItem::si_trackEnd, this, &StaveTrackManager::on_sizeTrackEnd, Qt::QueuedConnection);
    adaptSepInteractFlags(item);
}

void StaveTrackManager::adaptBarInteractFlags(StaveSizeBarItem* item)
{
    if (!item || !m_view)
        return;
    const int f = m_view->interactionFlags();
    // Both bits are needed before dragging, flag 4, is granted; the lowest two bits pass through.
    // 0xA03 gives 7, while 0x203 gives 3 and the handle shows the view's restriction tip.
    const bool draggable = (f & 0x200) && (f & 0x800);
    item->setInteractFlags((f & 3) | (draggable ? 4 : 0));
    item->setRestrictionTip(draggable ? QString() : m_view->restrictionTip());
}

void StaveTrackManager::adaptSepInteractFlags(StaveSizeSepItem* item)
{
    if (!item || !m_view)
        return;
    const int f = m_view->interactionFlags();
    const bool draggable = (f & 0x200) && (f & 0x800);
    item->setInteractFlags((f & 3) | (draggable ? 4 : 0));
    item->setRestrictionTip(draggable ? QString() : m_view->restrictionTip());
}

// The handles are given their flags instead of asking the view, so a change of the view's
// interaction flags reaches them only through a call like this.
void StaveTrackManager::adaptAllInteractFlags()
{
    Score* score = m_view ? m_view->score() : nullptr;
    if (!score)
        return;
    for (System* system : qAsConst(score->systems)) {
        for (int k = 0; k < system->NStaves(); ++k) {
            if (system->IsStaveSuppressed(k))
                continue;
            const Stave* stave = system->GetStave(k);
            adaptBarInteractFlags(barOf(stave));
            adaptSepInteractFlags(sepOf(stave));
        }
    }
}

void StaveTrackManager::cancelTrack()
{
    if (m_mode < 0)
        return;
    // With the handle still alive the cancellation goes through it; otherwise the drag's state is
    // cleared here directly.
    if (m_sender)
        m_sender->cancelTrack();
    else
        abandonTrack();
}

// ---- hover

void StaveTrackManager::on_sizeBarHoverChanged(bool hovered)
{
    auto* bar = qobject_cast<StaveSizeBarItem*>(sender());
    const Stave* stave = bar ? dynamic_cast<const Stave*>(bar->owner()) : nullptr;
    StaveItem* row = stave ? stave->staveItems.value(m_view, nullptr) : nullptr;
    if (!row)
        return;
    if (hovered)
        row->setStrongHover();
    else
        row->clearHover();
}

void StaveTrackManager::on_sizeSepHoverChanged(bool hovered)
{
    auto* sep = qobject_cast<StaveSizeSepItem*>(sender());
    const Stave* stave = sep ? dynamic_cast<const Stave*>(sep->owner()) : nullptr;
    if (!stave)
        return;
    if (StaveSizeBarItem* bar = barOf(stave))
        bar->setVisualState(hovered ? 4 : 0);
    // The last separator has no following stave to highlight.
    if (sep->isLast())
        return;
    const Score* score = m_view ? m_view->score() : nullptr;
    // The hover marks the directly following stave, even in a linked system, whereas a drag passes
    // over linked systems to find its neighbour.
    if (StaveSizeBarItem* next = barOf(stavetrackmanager::neighbourStave(score, stave, 1, false)))
        next->setVisualState(hovered ? 1 : 0);
}

// ---- drag

void StaveTrackManager::on_sizeTrackStart()
{
    // Bars and separators share this slot, so the type of the sender decides which of the two
    // pointers is set.
    auto* bar = qobject_cast<StaveSizeBarItem*>(sender());
    auto* sep = qobject_cast<StaveSizeSepItem*>(sender());
    Score* score = m_view ? m_view->score() : nullptr;
    Stave* stave = nullptr;
    if (bar)
        stave = dynamic_cast<Stave*>(bar->owner());
    else if (sep)
        stave = dynamic_cast<Stave*>(sep->owner());
    // A handle without a stave of this view's score has nothing to drag.
    if (!score || !stave || !stave->system)
        return;
    // A press before the queued end of the last drag arrived: the last drag
    // ends first (with that end), this one is refused.
    if (m_mode >= 0) {
        auto* handle = qobject_cast<StaveSizeHandleItem*>(sender());
        if (handle && handle != m_sender.data())
            handle->cancelTrack();
        return;
    }

    // 1. The mode and the dragged stave.
    m_mode = bar ? (bar->changesUpper() ? 0 : 1) : (sep->isLast() ? 2 : 3);
    m_stave = stave;
    m_system = stave->system;
    m_sender = bar ? static_cast<StaveSizeHandleItem*>(bar) : static_cast<StaveSizeHandleItem*>(sep);
    // If the handle is deleted in the middle of a drag, this connection ends the drag.
    // UniqueConnection keeps the slot from being connected twice to the same handle.
    connect(m_sender.data(), &QObject::destroyed, this, &StaveTrackManager::on_handleDestroyed,
            Qt::UniqueConnection);

    // 2. The neighbours; systems linked to their previous one are passed over.
    m_prevStave = m_mode == 1 ? stavetrackmanager::neighbourStave(score, stave, -1, true) : nullptr;
    m_nextStave = m_mode == 3 ? stavetrackmanager::neighbourStave(score, stave, 1, true) : nullptr;

    // 3. Start values.
    m_startTop = stave->ExtraDistTop();
    m_startBottom = stave->ExtraDistBottom();
    m_prevStartBottom = m_prevStave ? m_prevStave->ExtraDistBottom() : 0;
    m_nextStartTop = m_nextStave ? m_nextStave->ExtraDistTop() : 0;
    m_top = m_startTop;
    m_bottom = m_startBottom;
    m_prevBottom = m_prevStartBottom;
    m_nextTop = m_nextStartTop;
    m_steps = 0;
    StaveSizeBarItem* staveBar = bar ? bar : barOf(stave);
    // The scale turns drag units into scene distance; a stave without a bar in this view falls
    // back to its line distance.
    m_scale = staveBar ? staveBar->scale() : double(stave->LineDist());

    // 4. and 5. The items that move with the drag and their start positions.
    m_items.clear();
    m_itemStarts.clear();
    m_extraItem = nullptr;
    // Dragging a bar moves everything from the stave downwards, while a separator moves alone.
    if (m_mode <= 1) {
        collectItems(m_sender->topLevelItem());
        if (m_mode == 1)
            m_extraItem = sepOf(m_prevStave);
    } else {
        m_items.append(m_sender.data());
    }
    // m_itemStarts runs parallel to m_items, entry by entry, so the two lists must be filled and
    // cleared together.
    for (QGraphicsItem* item : qAsConst(m_items))
        m_itemStarts.append(item->pos());
    m_extraStart = m_extraItem ? m_extraItem->pos() : QPointF();

    // 6. The staves of the system that move.
    m_staveIndices.clear();
    m_staveStartYs.clear();
    if (m_mode <= 1) {
        // These indices and start positions come from the dragged system, and applyStaveOffsets
        // uses them for the systems linked to it as well.
        for (int k = stave->FindIndex(); k < m_system->NStaves(); ++k) {
            if (m_system->IsStaveSuppressed(k))
                continue;
            m_staveIndices.append(k);
            m_staveStartYs.append(m_system->GetStave(k)->y);
        }
    }

    // 7. Feedback on the dragged bar and on the previous one.
    if (m_mode <= 1 && m_view->isHoverFeedbackOn()) {
        bar->setVisualState(3);
        if (StaveSizeBarItem* prev = m_mode == 1 ? barOf(m_prevStave) : nullptr)
            prev->setVisualState(4);
    }

    // 8. No selection and no cursor during the drag.
    TSelection sel = m_view->selection();
    sel.Reset();
    m_view->setSelection(sel, false, false);
    if (KeyboardManager* keys = m_view->keyboardManager())
        keys->showCursor(false);
    showTrackToolTip();
}

void StaveTrackManager::collectItems(QGraphicsItem* pageItem)
{
    Score* score = m_view->score();
    const int staveIndex = m_stave->FindIndex();
    const int systemIndex = score->IndexOfSystem(m_system);
    int first = 0;
    int last = -1;
    score->GetPageSystems(m_system->page, first, last);
    // The range must reach at least the dragged system, even if the page lookup returns a smaller
    // one.
    last = qMax(last, systemIndex);
    // The chain: the stave's system and the systems linked to it.
    int chainEnd = systemIndex;
    while (chainEnd + 1 < score->NSystems() && score->System(chainEnd + 1)->IsLinkedToPrev())
        ++chainEnd;
    auto addStave = [this](const Stave* stave) {
        if (QGraphicsItem* row = stave->staveItems.value(m_view, nullptr))
            m_items.append(row);
        if (StaveSizeBarItem* bar = barOf(stave))
            m_items.append(bar);
        if (StaveSizeSepItem* sep = sepOf(stave))
            m_items.append(sep);
    };
    // In the chain only the staves from the dragged index down move; later systems on the page
    // move whole, with their group item. If stave 1 of system 2 is dragged and system 3 is linked
    // to it, systems 2 and 3 contribute staves from 1 on and system 4 all of its staves.
    for (int i = systemIndex; i <= last && i < score->NSystems(); ++i) {
        const System* system = score->System(i);
        const bool inChain = i <= chainEnd;
        if (!inChain) {
            if (QGraphicsItem* group = system->items.value(m_view, nullptr))
                m_items.append(group);
        }
        for (int k = inChain ? staveIndex : 0; k < system->NStaves(); ++k) {
            if (!system->IsStaveSuppressed(k))
                addStave(system->GetStave(k));
        }
    }
    if (!pageItem)
        return;
    // The graphic objects on the page that hang on a note object below the dragged stave.
    for (QGraphicsItem* child : pageItem->childItems()) {
        auto* item = dynamic_cast<DrawObjItem*>(child);
        DrawObj* obj = item ? item->drawObj() : nullptr;
        const NoteObj* owner = obj ? obj->Owner() : nullptr;
        const Stave* stave = owner && owner->voice ? owner->voice->stave : nullptr;
        const System* system = stave ? stave->system : nullptr;
        if (!system)
            continue;
        const int i = score->IndexOfSystem(system);
        // The same rule as for the staves: everything after the chain moves, and within the chain
        // only what hangs on the dragged stave index or a later one.
        if (i > chainEnd || (i >= systemIndex && stave->FindIndex() >= staveIndex))
            m_items.append(item);
    }
}

void StaveTrackManager::on_sizeTrackMove(int n)
{
    // sender() is null in a direct call, which is therefore accepted; a signal must come from the
    // handle being dragged.
    if (m_mode < 0 || (sender() && sender() != m_sender.data()))
        return;
    applyMove(n);
}

void StaveTrackManager::applyMove(int n)
{
    if (m_mode < 0 || !m_stave)
        return;
    // n is the total offset since the start, not the step since the last move, so a call with 0
    // puts everything back.
    m_steps = n;
    StaveSizeBarItem* bar = barOf(m_stave);
    StaveSizeBarItem* prevBar = barOf(m_prevStave);
    StaveSizeBarItem* nextBar = barOf(m_nextStave);
    const double scale = m_scale;

    // 1. The values.
    int b = 0;
    switch (m_mode) {
    case 0:
        m_top = m_startTop + n;
        break;
    case 1:
        // Without a previous stave the share is 0 and this stave takes the whole offset.
        b = m_prevStave ? stavetrackmanager::previousShare(n, m_prevStartBottom, m_startTop) : 0;
        m_prevBottom = m_prevStartBottom + b;
        m_top = m_startTop + (n - b);
        break;
    case 2:
        m_bottom = m_startBottom + n;
        break;
    default:
        m_bottom = m_startBottom + n;
        // The next stave loses what this one gains, so the sum of the two distances stays the same
        // and nothing below has to move.
        m_nextTop = m_nextStartTop - n;
        break;
    }
    if (bar) {
        bar->setTop(m_top);
        bar->setBottom(m_bottom);
    }
    if (prevBar)
        prevBar->setBottom(m_prevBottom);
    if (nextBar)
        nextBar->setTop(m_nextTop);

    // 2. The staves and the system's own items.
    if (m_mode <= 1)
        applyStaveOffsets(n, true);

    // 3. The items below.
    for (int i = 0; i < m_items.size(); ++i)
        moveItem(m_items.at(i), m_itemStarts.at(i) + QPointF(0.0, scale * n));
    // The previous stave's separator follows only that stave's share. With n = 8, b = 2 and a
    // scale of 5 the items below move by 40 and the separator by 10.
    if (m_extraItem)
        moveItem(m_extraItem, m_extraStart + QPointF(0.0, scale * b));

    // 4.
    showTrackToolTip();
}

void StaveTrackManager::moveItem(QGraphicsItem* item, const QPointF& pos)
{
    if (item->pos() == pos)
        return;
    // Invalidated before and after the move, so that both the old and the new place are repainted.
    m_view->invalidateItem(item);
    item->setPos(pos);
    m_view->invalidateItem(item);
}

void StaveTrackManager::applyStaveOffsets(int n, bool rebuildItems)
{
    // Positions are set from the recorded starts, so n = 0 restores them. With rebuildItems false
    // only the model changes, which is what a drag whose items may be gone needs.
    Score* score = m_view->score();
    if (!score || !m_system || m_staveIndices.isEmpty())
        return;
    const int unit = stavetrackmanager::roundHalfUp(m_scale);
    ItemBuildContext context = rebuildItems ? m_view->buildContext(m_system->page) : ItemBuildContext();
    const int systemIndex = score->IndexOfSystem(m_system);
    // Covers the dragged system and the linked ones directly after it, up to the first that is not
    // linked. An index of -1 for an unknown system skips the loop.
    for (int i = systemIndex; i >= 0 && i < score->NSystems(); ++i) {
        System* system = score->System(i);
        if (i > systemIndex && !system->IsLinkedToPrev())
            break;
        for (int s = 0; s < m_staveIndices.size(); ++s) {
            const int k = m_staveIndices.at(s);
            // A linked system may have fewer staves than the dragged one.
            if (k < system->NStaves())
                system->GetStave(k)->y = m_staveStartYs.at(s) + n * unit;
        }
        if (rebuildItems && system->items.value(m_view, nullptr))
            system->BuildItems(context, true);
    }
}

void StaveTrackManager::on_sizeTrackEnd(int n)
{
    // The end arrives queued: one of a drag that a new drag already finished is stale.
    if (m_mode < 0 || (sender() && sender() != m_sender.data()))
        return;
    finishTrack(n);
}

void StaveTrackManager::finishTrack(int n)
{
    // The page built again after the change deletes the handles: that is no lost drag.
    if (m_sender)
        disconnect(m_sender.data(), &QObject::destroyed, this, &StaveTrackManager::on_handleDestroyed);
    // 1.
    if (KeyboardManager* keys = m_view->keyboardManager())
        keys->showCursor(true);
    Score* score = m_view->score();
    // The final offset can differ from that of the last move handled; the values to be stored must
    // match it.
    if (n != m_steps)
        applyMove(n);
    bool stored = false;
    if (n != 0 && score && m_stave) {
        // 2. The staves' positions are derived values: the commands lay them out again.
        applyStaveOffsets(0, false);
        // Colour and default time are passed on unchanged, so the command alters only the
        // distances.
        auto format = [score](Stave* stave, int top, int bottom) {
            return score->DoCommand(new CmdStaveFormat(stave, top, bottom, stave->lineColor, stave->defaultTime));
        };
        stored = format(m_stave, m_top, m_bottom);
        // format stands on the left of || so that the second command runs even after the first has
        // succeeded; the other order would skip it.
        if (m_mode == 1 && m_prevStave)
            stored = format(m_prevStave, m_prevStave->ExtraDistTop(), m_prevBottom) || stored;
        if (m_mode == 3 && m_nextStave)
            stored = format(m_nextStave, m_nextTop, m_nextStave->ExtraDistBottom()) || stored;
        if (stored) {
            // Every system whose stave took part is synchronised before the systems are arranged,
            // and the undo step closes last so that it covers all the commands.
            if (m_prevStave && m_prevStave->system)
                m_prevStave->system->SynchVoices(false, false);
            m_stave->system->SynchVoices(false, false);
            if (m_nextStave && m_nextStave->system)
                m_nextStave->system->SynchVoices(false, false);
            score->ArrangeSystems(false);
            score->CloseUndoCmd(tr("Notenzeilen-Abstand ziehen"), 0, INT_MAX, 0);
        } else {
            // Nothing could be stored: the items go back to their start.
            applyMove(0);
        }
    }
    // 3.
    if (!stored && m_mode <= 1 && m_view->isHoverFeedbackOn()) {
        // Only a drag that stored nothing resets the bars here, because after a stored change the
        // page is built again and its old handles are deleted.
        if (StaveSizeBarItem* bar = barOf(m_stave))
            bar->setVisualState(7);
        if (StaveSizeBarItem* prev = barOf(m_prevStave))
            prev->setVisualState(0);
    }
    ToolTipHook::hideText();
    // 4.
    clearTrack();
}

void StaveTrackManager::showTrackToolTip()
{
    if (m_mode < 0 || !m_stave || !m_system)
        return;
    StaveSizeBarItem* bar = barOf(m_stave);
    const int page = m_system->page;
    const QPoint origin = m_view->pageOrigin(page);
    double offset = 0.0;
    QString text;
    switch (m_mode) {
    case 0:
        // Going back from the bar by the upper distance finds where that distance begins: a bar at
        // 300 with a scale of 5 and a top of 8 gives 260.
        if (bar)
            offset = bar->pos().y() - bar->scale() * m_top;
        text = QStringLiteral("%1").arg(m_top);
        break;
    case 1:
        // Between two staves the previous stave's separator marks the place; the bar serves only
        // when there is none.
        if (m_extraItem)
            offset = m_extraItem->pos().y() + m_extraItem->boundingRect().center().y();
        else if (bar)
            offset = bar->pos().y() - bar->scale() * m_top;
        text = QStringLiteral("%1\n%2").arg(m_prevBottom).arg(m_top);
        break;
    case 2:
        if (StaveSizeSepItem* sep = sepOf(m_stave))
            offset = sep->pos().y() + sep->boundingRect().center().y();
        text = QStringLiteral("%1").arg(m_bottom);
        break;
    default:
        if (StaveSizeSepItem* sep = sepOf(m_stave))
            offset = sep->pos().y() + sep->boundingRect().center().y();
        text = QStringLiteral("%1\n%2").arg(m_bottom).arg(m_nextTop);
        break;
    }
    ZoreduvView* view = m_view->view();
    if (!view)
        return;
    // The tip stands 200 scene units right of the page origin, and 30 pixels above the computed
    // height once mapped to the screen.
    const QPointF scenePoint(origin.x() + 200.0, origin.y() + offset);
    QPoint point = view->viewport()->mapToGlobal(view->mapFromScene(scenePoint));
    point.ry() -= 30;
    ToolTipHook::showText(point, text);
}

// ---- lost handles

void StaveTrackManager::on_handleDestroyed(QObject*)
{
    if (m_mode >= 0)
        abandonTrack();
}

void StaveTrackManager::abandonTrack()
{
    // The recorded items may be gone with their page: only the model is put
    // back. The page built again shows the staves there, and its building
    // shows the cursor again.
    Score* score = m_view ? m_view->score() : nullptr;
    // The system may have been deleted with the rest of the score, so its pointer is only looked
    // up in the list before anything behind it is used.
    if (score && score->systems.contains(m_system))
        applyStaveOffsets(0, false);
    ToolTipHook::hideText();
    clearTrack();
}

void StaveTrackManager::clearTrack()
{
    // Without this, the later deletion of the old handle would abandon whichever drag is running
    // by then.
    if (m_sender)
        disconnect(m_sender.data(), &QObject::destroyed, this, &StaveTrackManager::on_handleDestroyed);
    m_sender = nullptr;
    m_mode = -1;
    m_stave = nullptr;
    m_prevStave = nullptr;
    m_nextStave = nullptr;
    m_system = nullptr;
    m_items.clear();
    m_itemStarts.clear();
    m_extraItem = nullptr;
    m_staveIndices.clear();
    m_staveStartYs.clear();
    m_steps = 0;
}
