/*
 * Keeps one tracker in the scene for each shown piece of the selected graphic objects and turns a
 * mouse drag of their handles into a single undo step. The lists of trackers, objects and pages
 * run in parallel, and during a drag the snapshot commands and start copies share the same index.
 * A drag goes through start, any number of moves and end: the start takes snapshots and copies,
 * each move places the objects anew from those copies, and the end either hands the snapshots to
 * the score or drops them. The document change announced at the start is closed on both paths of
 * the end. An object shown on two pages stands twice in the lists, so work on objects is done at
 * an object's first index only.
 */
#include "interact/DrawObjManager.h"

#include "base/ZoreduvWidgetTools.h"
#include "drawobj/AnchorMode.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "interact/KeyboardManager.h"
#include "items/DrawObjItem.h"
#include "items/NoteObjItem.h"
#include "items/trackers/TrackerItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/SelDrawObjEntry.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/GuiToolFunctions.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPointer>
#include <QVarLengthArray>

#include <climits>

DrawObjManager::DrawObjManager(ZoreduvViewImpl* view) : m_view(view) {}

DrawObjManager::~DrawObjManager()
{
    // Snapshots are still owned here if a drag has not reached its end. Null entries do no harm,
    // since deleting null does nothing.
    qDeleteAll(m_pendingCommands);
    m_pendingCommands.clear();
    dropStartGeometry();
    // Trackers still in the scene point at the list: they go first.
    deleteTrackers();
    delCrossSnapItems();
}

void DrawObjManager::deleteTrackers()
{
    // Each tracker leaves the list and loses its pointer to it before it is deleted, so its
    // destructor meets no list that still contains it. The objects and pages are not touched here;
    // a caller that goes on using the lists must clear them as well, as updateTrackers does.
    while (!m_trackers.isEmpty()) {
        TrackerItem* tracker = m_trackers.takeFirst();
        tracker->setTrackerList(nullptr);
        delete tracker;
    }
}

void DrawObjManager::takeStartGeometry()
{
    dropStartGeometry();
    for (int i = 0; i < m_objects.size(); ++i) {
        DrawObj* obj = m_objects.at(i);
        // For objects A, A, B the list becomes copy of A, null, copy of B. The null keeps the
        // index equal to that of the trackers and avoids a second copy that nobody would read.
        m_startGeometry.append(obj && m_objects.indexOf(obj) == i ? obj->Clone() : nullptr);
    }
}

void DrawObjManager::dropStartGeometry()
{
    qDeleteAll(m_startGeometry);
    m_startGeometry.clear();
}

int DrawObjManager::senderIndex() const
{
    // Works only inside a slot called by a signal. A sender that is no tracker, or a tracker that
    // has left the list, gives -1, which callers have to handle; this matters for the queued end
    // signals, which can arrive after a rebuild.
    return m_trackers.indexOf(qobject_cast<TrackerItem*>(sender()));
}

bool DrawObjManager::isTracking() const
{
    // Any tracker counts, not only the first: a multi-selection may be dragged by any of its objects.
    for (const TrackerItem* tracker : m_trackers) {
        // Zero counts as a running drag, because handle 0 is the body of the object and anchor 0
        // its start anchor.
        if (tracker->currentHandle() >= 0 || tracker->currentAnchor() >= 0)
            return true;
    }
    return false;
}

void DrawObjManager::cancelTracking()
{
    if (!isTracking())
        return;
    // The loop walks over its own list of guarded pointers, because cancelling runs slots that may
    // change m_trackers. A tracker deleted in the meantime reads as null and is skipped.
    QList<QPointer<TrackerItem>> trackers;
    for (TrackerItem* tracker : qAsConst(m_trackers))
        trackers.append(tracker);
    for (const QPointer<TrackerItem>& tracker : qAsConst(trackers)) {
        if (tracker)
            tracker->cancelTracking();
    }
}

QRectF DrawObjManager::trackerSceneRect() const
{
    return m_trackers.isEmpty() ? QRectF() : m_trackers.first()->sceneBoundingRect();
}

int DrawObjManager::showModalBox(const ModalBoxRequest& request)
{
    if (m_modalBoxHook)
        return m_modalBoxHook(request);
    // This path shows neither the icon nor the informative text of the request; those two reach
    // the user only through the helper below. The hook above receives the whole request and its
    // return value is passed on as the button pressed.
    if (request.kind == ModalBoxRequest::Warning)
        return QMessageBox::warning(request.parent, request.title, request.text, request.buttons, request.defaultButton);
    return VezEdaviv::msgBoxHelper(request.parent, request.icon, request.title, request.text, request.informativeText,
                                   request.buttons, request.defaultButton);
}

void DrawObjManager::setDragStatus(const QString& text)
{
    m_view->setPriorityStatusInfo(0, text);
}

void DrawObjManager::clearStatus()
{
    m_view->setPriorityStatusInfo(0, QString());
    m_view->clearHoverStatusInfo();
}

// ---- the trackers

void DrawObjManager::updateTrackers(bool resetModes)
{
    // A rebuild during a drag would delete the tracker that is sending the signals and would part
    // the snapshots and start copies from the indices they belong to.
    if (isTracking())
        return;
    m_objects.clear();
    deleteTrackers();
    m_pages.clear();

    Score* score = m_view->score();
    const TSelection sel = m_view->selection();
    if (score && (m_view->interactionFlags() & 0x200) && sel.IsDrawObj()) {
        const bool multi = sel.IsDrawObjMulti();
        const bool single = sel.IsDrawObj1();
        const ZoreduvDoc* doc = m_view->doc();
        m_pageObjectsSelected = sel.IsBackgr();
        m_handlesAllowed = m_view->queryDrawObjOpAllowed(sel, ZoreduvView::DrawObjOp(3));
        // Anchors are offered for a single object only, which fits the anchor slots: they refuse a
        // multiple selection and work on the first object.
        m_anchorsAllowed = single && m_view->queryDrawObjOpAllowed(sel, ZoreduvView::DrawObjOp(5));
        const QString hidden = tr("(aktuell unsichtbar gemäß Einstellungen)");

        // Fills the three lists together, so that one index names tracker, object and page. An
        // object that creates no tracker returns before anything is appended, which keeps the
        // lists equally long.
        auto makeTracker = [&](DrawObj* obj, int page) -> bool {
            TrackerItem* tracker = obj->CreateTracker();
            if (!tracker)
                return false;
            m_objects.append(obj);
            m_trackers.append(tracker);
            m_pages.append(page);
            tracker->setView(m_view);
            tracker->setPage(page);
            tracker->setTrackerList(&m_trackers);
            tracker->setHandlesEnabled(m_handlesAllowed);
            tracker->setAnchorsEnabled(m_anchorsAllowed);
            tracker->setMultiSelected(multi);
            connect(tracker, &TrackerItem::si_trackHandleStart, this, &DrawObjManager::on_trackHandleStart);
            connect(tracker, &TrackerItem::si_trackHandleMove, this, &DrawObjManager::on_trackHandleMove);
            connect(tracker, &TrackerItem::si_trackAnchorStart, this, &DrawObjManager::on_trackAnchorStart);
            connect(tracker, &TrackerItem::si_trackAnchorMove, this, &DrawObjManager::on_trackAnchorMove);
            // The end is queued so that it runs after the tracker has left its own mouse handling:
            // closing the step or setting the selection can rebuild the trackers and delete the
            // sender. The start and move signals run directly, since the anchor ones hand back an
            // answer through their reference arguments.
            connect(tracker, &TrackerItem::si_trackHandleEnd, this, &DrawObjManager::on_trackHandleEnd,
                    Qt::QueuedConnection);
            connect(tracker, &TrackerItem::si_trackAnchorEnd, this, &DrawObjManager::on_trackAnchorEnd,
                    Qt::QueuedConnection);
            PageItem* pageItem = m_view->pageItem(page);
            // The page origin stands in where no page item exists, so the tracker still lies in
            // its place.
            tracker->setPos(pageItem ? pageItem->scenePos() : QPointF(m_view->pageOrigin(page)));
            tracker->setZValue(1000000);
            QGraphicsItem* item = obj->ItemAt(m_view, page);
            if (item) {
                const NoteObjItem* noteItem = dynamic_cast<const NoteObjItem*>(item);
                tracker->setToolTip(noteItem ? noteItem->toolTipText() : item->toolTip());
            } else {
                tracker->setToolTip(obj->description() + QLatin1Char(' ') + hidden);
            }
            m_view->scene()->addItem(tracker);
            tracker->updateHandles();
            return true;
        };

        for (ZoreduvDrawObj* wrapper : sel.DrawObjs(doc)) {
            DrawObj* obj = wrapper ? wrapper->drawObj() : nullptr;
            if (!obj)
                continue;
            const QList<QGraphicsItem*> items = obj->Items(m_view);
            // An object without items can still be selected and gets one tracker. For a single
            // selection its page comes from the end of the selection, otherwise from the position
            // of its owner.
            if (items.isEmpty()) {
                TPos ownerPos;
                if (!single && obj->Owner())
                    obj->Owner()->GetPos(ownerPos);
                makeTracker(obj, single ? sel.EndPos().GetPage(doc) : ownerPos.GetPage(doc));
                continue;
            }
            // One tracker is made per visible item, so an object of a multiple selection can enter
            // the lists several times. A single selection stops at the first tracker that could be
            // made and uses the page where the selection ends.
            for (QGraphicsItem* item : items) {
                if (!item->isVisible())
                    continue;
                const DrawObjItem* objItem = dynamic_cast<const DrawObjItem*>(item);
                const int page = single || !objItem ? sel.EndPos().GetPage(doc) : objItem->part();
                if (makeTracker(obj, page) && single)
                    break;
            }
        }
        // Has to follow the loop, because the snap targets are gathered from the finished lists of
        // objects and pages.
        initSnapElems();
    }
    if (resetModes || m_trackers.isEmpty())
        m_crossMode = m_snapMode = 0;
    // Removes the old guide items in any case; new ones appear only if a mode is still set and
    // exactly one object is selected.
    updateCrossSnapItems(0);
}

// ---- handle drags

void DrawObjManager::on_trackHandleStart(int nHandle)
{
    // Prepares the drag while the objects are still untouched: it takes the copies and snapshots,
    // hides the other trackers, announces the change to the score and shows the first guides.
    const int clicked = senderIndex();
    Score* score = m_view->score();
    if (clicked < 0 || !score)
        return;
    TrackerItem* trackerClicked = m_trackers.at(clicked);
    DrawObj* objClicked = m_objects.at(clicked);
    qDeleteAll(m_pendingCommands);
    m_pendingCommands.clear();
    takeStartGeometry();
    const TSelection sel = m_view->selection();
    for (int i = 0; i < m_trackers.size(); ++i) {
        TrackerItem* tracker = m_trackers.at(i);
        DrawObj* obj = m_objects.at(i);
        // Switched off for the length of the drag; on_trackHandleEnd brings back visibility,
        // handles and anchors.
        tracker->setHandlesEnabled(false);
        tracker->setAnchorsEnabled(false);
        if (tracker != trackerClicked)
            tracker->setVisible(false);
        m_modified = false;
        NoteObj* owner = obj->Owner();
        VozOvudo* voice = owner ? owner->voice : nullptr;
        CmdEditNoteObj* snapshot = nullptr;
        if (voice) {
            // The command is built now but given to the score only at the end of the drag, so it
            // must take up the owner's state before the first move. The same cursor is set twice,
            // since a drag leaves the cursor where it is.
            snapshot = new CmdEditNoteObj(score, voice, owner, voice->INoteObj(owner));
            snapshot->SetCursors(sel.cursor, sel.cursor);
        }
        m_pendingCommands.append(snapshot);   // null keeps the lists parallel
        updateCrossSnapMode(nHandle);
        for (QGraphicsItem* item : obj->Items(m_view)) {
            item->setSelected(false);
            if (NoteObjItem* noteItem = dynamic_cast<NoteObjItem*>(item))
                noteItem->hoverOff();
        }
    }
    // Opens a document change that on_trackHandleEnd must close, with finishDocChange if nothing
    // moved or with CloseUndoCmd if something did.
    score->prepareDocChange(true, false);

    QString text;
    if (m_trackers.size() > 1) {
        text = QStringLiteral("Markierte Objekte bewegen");
    } else {
        TrackerItem* first = m_trackers.first();
        text = first->statusHint();
        if (text.isEmpty())
            text = nHandle != 0 ? tr("Objekt verformen") : tr("Objekt bewegen");
        // A key is named only if the handle has no use of its own for it, because
        // updateCrossSnapMode gives such a key another effect.
        if (snapElemHasLines(m_objects.first(), first, nHandle)) {
            if (!first->handleUsesCtrl())
                text += tr(". %1 = ohne Schnappen").arg(VezEdaviv::modifierKeyName(Qt::ControlModifier), 0, QLatin1Char(' '));
            if (!first->handleUsesShift())
                text += tr(". %1 = ohne Hilfslinien").arg(VezEdaviv::modifierKeyName(Qt::ShiftModifier), 0, QLatin1Char(' '));
        }
    }
    setDragStatus(text);

    // The flag records that an interaction was really begun, so that the end calls endInteraction
    // once and only then, even if the pixel cache setting changes during the drag.
    if (m_view->isPixCacheEnabled() && !m_interactionRunning) {
        m_view->beginInteraction(false);
        m_interactionRunning = true;
    }
    updateCrossSnapItems(nHandle, trackerClicked, objClicked);
}

namespace {

// An item of a dragged object taken out of the scene: where it was and how high it lay.
struct RemovedItem
{
    int object;   // index in the manager's lists
    int page;
    double z;
};

} // namespace

void DrawObjManager::on_trackHandleMove(int nHandle, bool bReset)
{
    const int index = senderIndex();
    if (index < 0)
        return;
    TrackerItem* ti = m_trackers.at(index);
    DrawObj* obj = m_objects.at(index);
    const int n = m_objects.size();

    // An object with several trackers is handled once, at its first index.
    QVarLengthArray<bool, 64> first(n);
    // Without this test an object with two trackers would be moved twice in one step.
    for (int i = 0; i < n; ++i)
        first[i] = m_objects.indexOf(m_objects.at(i)) == i;

    // 1. The items of the selected objects leave the scene.
    QVarLengthArray<RemovedItem, 64> removed;
    for (int i = 0; i < n; ++i) {
        if (!first[i])
            continue;
        for (QGraphicsItem* item : m_objects.at(i)->Items(m_view)) {
            const DrawObjItem* objItem = dynamic_cast<const DrawObjItem*>(item);
            // Page and height are noted before the item is deleted, and the object by its index,
            // since no pointer to the item may be kept. The item is invalidated while its area is
            // still known.
            removed.append({i, objItem ? objItem->part() : m_pages.at(i), item->zValue()});
            m_view->invalidateItem(item);
            if (item->scene())
                item->scene()->removeItem(item);
            delete item;
        }
    }

    // 2.-4. The dragged object takes the tracker's geometry; the others follow.
    // Each follower is placed from where the drag found it by the whole way
    // the dragged object went so far, so the scaling to and from the scene
    // rounds once instead of once per step. A reset gives every object its
    // start geometry back unchanged.
    updateCrossSnapMode(nHandle);
    auto startOf = [this](int i) -> const DrawObj* {
        return i < m_startGeometry.size() ? m_startGeometry.at(i) : nullptr;
    };
    const int objFirst = m_objects.indexOf(obj);
    // Read before the tracker is applied, so that d covers just this step, including the way back
    // on a reset.
    const QPoint p0 = obj->GetPos1();
    if (obj->ApplyTracker(ti, m_view))
        m_modified = true;
    if (bReset && startOf(objFirst))
        obj->RestoreGeometry(*startOf(objFirst));
    const QPoint d = obj->GetPos1() - p0;
    const QPoint total = startOf(objFirst) ? obj->GetPos1() - startOf(objFirst)->GetPos1() : d;
    // Say the object has gone from 100 to 130 in three steps of 10. In the third step d is 10 but
    // total is 30, and each follower returns to its start copy and moves once by the scaled 30.
    const QPoint D = obj->ScaleToStave(total);
    for (int i = 0; i < n; ++i) {
        DrawObj* other = m_objects.at(i);
        if (other == obj)
            continue;
        if (first[i]) {
            if (const DrawObj* start = startOf(i)) {
                other->RestoreGeometry(*start);
                if (!bReset && !D.isNull())
                    other->MoveBy(D);
            } else if (!d.isNull()) {
                // Without a start copy only the way of this step is known, so the follower moves
                // on from where it stands.
                other->MoveBy(obj->ScaleToStave(d));
            }
        }
        m_trackers.at(i)->syncFromObject();
        m_trackers.at(i)->shiftLastPoint(d);
    }

    // 5. Snapping.
    if (!bReset) {
        int dx = 0;
        int dy = 0;
        // Snapping looks at the geometry the object has just taken, so it has to come after the
        // tracker was applied and the followers were placed.
        findSnap(obj, ti, nHandle, dx, dy);
        if (dx != 0 || dy != 0) {
            m_modified = true;
            const QPoint snap(dx, dy);
            // A deformation corrects the one handle and shapes the object from it again. A move
            // shifts each object once by the same correction, so their distances stay; where start
            // copies exist, the next step places the followers afresh and the correction does not
            // add up.
            if (nHandle != 0) {
                ti->setHandlePos(nHandle, ti->lastPoint() + snap);
                obj->ApplyTracker(ti, m_view);
            } else {
                for (int i = 0; i < n; ++i) {
                    if (first[i])
                        m_objects.at(i)->MoveBy(snap);
                    m_trackers.at(i)->syncFromObject();
                    m_trackers.at(i)->shiftLastPoint(snap);
                }
            }
        }
    } else {
        // After a reset the end takes the path without an undo step.
        m_modified = false;
    }

    // 6. The items are built again where they were.
    for (const RemovedItem& r : removed) {
        DrawObj* o = m_objects.at(r.object);
        ItemBuildContext context = m_view->buildContext(r.page);
        // An object may yield no item for this page, hence the test on the result. The old height
        // is set again because a new item would otherwise change the stacking order.
        o->createItem(context, nullptr);
        if (QGraphicsItem* item = o->ItemAt(m_view, r.page)) {
            item->setZValue(r.z);
            m_view->invalidateItem(item);
        }
    }

    updateCrossSnapItems(nHandle, ti, obj);
    if (ZoreduvDoc* doc = m_view->doc())
        emit doc->si_drawObjTracking();
}

void DrawObjManager::on_trackHandleEnd(int nHandle)
{
    const int index = senderIndex();
    TrackerItem* sender = index >= 0 ? m_trackers.at(index) : nullptr;
    DrawObj* objClicked = index >= 0 ? m_objects.at(index) : nullptr;
    if (m_interactionRunning) {
        m_view->endInteraction();
        m_interactionRunning = false;
    }
    // With both modes at zero the next call deletes the guides and makes no new ones. The sender
    // may be gone by now, in which case index is -1 and both pointers are null.
    m_crossMode = m_snapMode = 0;
    updateCrossSnapItems(nHandle, sender, objClicked);

    Score* score = m_view->score();
    if (!m_modified) {
        qDeleteAll(m_pendingCommands);
        m_pendingCommands.clear();
        // The change announced at the start ends without a step.
        if (score)
            score->finishDocChange(0, -1, 0, false);
        // A click on the body without a move, with Ctrl or Shift held, takes the object out of the
        // selection. The keys are queried at this moment, as the queued slot has no mouse event to
        // ask.
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        if (objClicked && nHandle == 0 && (mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
            if (NoteObj* owner = objClicked->Owner()) {
                TPos pos;
                owner->GetPos(pos);
                const int index = owner->DrawObjIndex(objClicked);
                TSelection sel = m_view->selection();
                // The entry names the owner by its place; a page object's entry also names a page.
                for (int i = sel.drawObjs.size() - 1; i >= 0; --i) {
                    const SelDrawObjEntry& e = sel.drawObjs.at(i);
                    const bool pageObjects = pos.system < 0 && e.pos.system < 0;
                    if (e.index == index
                        && (pageObjects
                            || (e.pos.system == pos.system && e.pos.stave == pos.stave && e.pos.voice == pos.voice
                                && e.pos.object == pos.object)))
                        sel.drawObjs.remove(i);
                }
                m_view->setSelection(sel, false, false);
            }
        }
        m_view->keyboardManager()->refreshSelectionItems();
    } else if (score) {
        QString stepName;
        int firstPage = 0;
        int lastPage = INT_MAX;
        // Page objects affect the whole score, so their range stays 0 to INT_MAX; otherwise it
        // runs from the first to the last page in the list.
        if (!m_pageObjectsSelected && !m_pages.isEmpty()) {
            firstPage = m_pages.first();
            lastPage = m_pages.last();
        }
        const bool several = m_trackers.size() > 1;
        for (int i = 0; i < m_objects.size(); ++i) {
            DrawObj* obj = m_objects.at(i);
            if (m_objects.indexOf(obj) != i)
                continue;
            if (!obj->IsPageObject() && obj->GetPlacement() != 2) {
                const int type = obj->effObjType();
                const bool lineKind = type == DrawObj::TypeLine || type == DrawObj::TypeWavyLine
                                      || type == DrawObj::TypeSlur;
                // The condition covers both parts of the or: a moved object, or a line, wavy line
                // or slur however changed, gets 2, and another kind that was deformed gets 1. An
                // object already at 2 is left alone by the test above.
                obj->SetPlacement(nHandle == 0 || lineKind ? 2 : 1);
            }
            // Keeps the shape made by hand: on_trackAnchorEnd leaves out AdjustToNotes for objects
            // with this mark.
            if (obj->IsTwoPointObj())
                obj->noAdjust = true;
            if (i < m_pendingCommands.size() && m_pendingCommands.at(i)) {
                // The score takes over the command, so the slot is emptied at once; otherwise the
                // qDeleteAll below would delete it a second time.
                score->AddCommand(m_pendingCommands.at(i));
                m_pendingCommands[i] = nullptr;
            }
            if (NoteObj* owner = obj->Owner()) {
                Stave* stave = owner->voice ? owner->voice->stave : nullptr;
                if (System* system = stave ? stave->system : nullptr)
                    system->SynchVoices(false, false);
                score->UpdateNoteObjNode(owner, nullptr);
            }
            if (several)
                stepName = nHandle == 0 ? tr("Markierte Objekte verschieben") : tr("Markierte Objekte verformen");
            else
                stepName = (nHandle == 0 ? tr("%1 verschieben") : tr("%1 verformen")).arg(obj->description());
        }
        // Snapshots of objects met a second time (shown on another page) are not needed.
        qDeleteAll(m_pendingCommands);
        m_pendingCommands.clear();
        score->CloseUndoCmd(stepName, firstPage, lastPage, 0);
        // Comes after the step is closed, because a modal box runs its own event loop and must not
        // do so while the change is open.
        performOnlySingleWarning();
    }
    m_modified = false;
    dropStartGeometry();
    clearStatus();
    for (TrackerItem* tracker : qAsConst(m_trackers)) {
        tracker->setVisible(true);
        tracker->setHandlesEnabled(m_handlesAllowed);
        tracker->setAnchorsEnabled(m_anchorsAllowed);
    }
}

void DrawObjManager::performOnlySingleWarning()
{
    if (m_objects.size() != 1)
        return;
    // Speaks up only for a single object whose anchor mode has onlySingle set, and changes nothing
    // itself.
    AnchorMode mode;
    m_objects.first()->GetAnchorMode(mode);
    if (!mode.onlySingle)
        return;
    ModalBoxRequest box;
    box.kind = ModalBoxRequest::Warning;
    box.parent = m_view->view();
    box.icon = QMessageBox::Warning;
    box.title = tr("Nicht dauerhafte Änderung");
    box.text = tr("Dieses Objekt ist automatisch für den Stimmenauszug erzeugt und wird bei Darstellung als "
                  "Gesamtpartitur gelöscht werden. Bitte Änderung in der Gesamtpartitur vornehmen!");
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;
    showModalBox(box);
}
