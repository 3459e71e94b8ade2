// Anchor drags of the graphic-object manager: a single selected object moves
// to another owner (its start anchor) or changes the note it ends on (its
// right anchor), each in one undo step; a continued object asks first.
#include "interact/DrawObjManager.h"

#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "items/trackers/TrackerItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/TSelection.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QTimer>

#include <climits>

namespace {

System* anchorSystemOf(const NoteObj* note)
{
    // Gives null as soon as one link from note to system is absent, so callers must be ready for a
    // note that lies in no system.
    const Stave* stave = note && note->voice ? note->voice->stave : nullptr;
    return stave ? stave->system : nullptr;
}

} // namespace

void DrawObjManager::on_trackAnchorStart(int nAnchor, bool& bCancel)
{
    if (!m_view || m_view->selection().IsDrawObjMulti() || m_objects.isEmpty() || m_trackers.isEmpty())
        return;
    DrawObj* o = m_objects.first();
    // The drag of a continued object's start anchor is refused through bCancel, and the question
    // follows from a timer, so that the modal box opens after the tracker has returned from its
    // mouse handling.
    if (nAnchor == 0 && o->continued) {
        QTimer::singleShot(1, this, &DrawObjManager::performContinuedQuestion);
        bCancel = true;
        return;
    }
    TrackerItem* t = m_trackers.first();
    t->setHandlesEnabled(false);
    t->setAnchorsEnabled(false);
    // Start and current being equal means no change yet; only an accepted move sets them apart,
    // and on_trackAnchorEnd makes a step only then.
    m_anchorStart = m_anchorCurrent = nAnchor == 1 ? o->EndNote() : o->Owner();
    m_view->setPriorityStatusInfo(0, tr("Anker verschieben"));
}

void DrawObjManager::on_trackAnchorMove(int nAnchor, NoteObj*& pNoteObj, bool bReset)
{
    Q_UNUSED(bReset);   // the start note a cancel proposes passes the same tests
    if (!m_view || m_view->selection().IsDrawObjMulti() || m_objects.isEmpty())
        return;
    // The argument works both ways: the tracker proposes a note and reads back null if it is
    // refused. A refusal leaves m_anchorCurrent at the last accepted note, while the start note
    // coming back makes both equal again.
    NoteObj* c = pNoteObj;
    if (!c || !c->IsMusical()) {
        pNoteObj = nullptr;
        return;
    }
    DrawObj* o = m_objects.first();
    if (nAnchor == 1) {
        NoteObj* owner = o->Owner();
        // The right anchor must stay in the owner's voice and may not lie before the owner; the
        // owner itself is accepted.
        if (!owner || c->voice != owner->voice || owner->voice->INoteObj(c) < owner->voice->INoteObj(owner)) {
            pNoteObj = nullptr;
            return;
        }
        m_anchorCurrent = c;
        return;
    }
    TPos pos;
    pos.page = m_pages.value(0);
    c->GetPos(pos);
    m_view->selectCurrentVoice(pos);
    m_anchorCurrent = c;
}

void DrawObjManager::on_trackAnchorEnd(int nAnchor)
{
    if (!m_view || m_view->selection().IsDrawObjMulti() || m_objects.isEmpty())
        return;
    TrackerItem* t = m_trackers.value(0, nullptr);
    const int page = m_pages.value(0);
    DrawObj* o = m_objects.first();
    Score* score = m_view->score();
    clearStatus();

    // Both notes must be known and differ, otherwise only the status text and the tracker's
    // handles are restored.
    const bool changed = score && m_anchorCurrent && m_anchorStart && m_anchorCurrent != m_anchorStart;
    if (changed && nAnchor == 0) {
        NoteObj* n = m_anchorCurrent;
        NoteObj* p = m_anchorStart;
        NoteObj* pageAnchor = score->PageBackground();
        const bool toPage = n == pageAnchor;
        const bool wholeScore = m_pageObjectsSelected || toPage;
        score->prepareDocChange(true, false);
        // Both owners are recorded before the object changes hands, because undo needs the state
        // of each from before the move.
        score->AddCommand(new CmdEditNoteObjSync(score, p->voice, p, p->voice->INoteObj(p)));
        score->AddCommand(new CmdEditNoteObjSync(score, n->voice, n, n->voice->INoteObj(n)));

        // The object r musical objects after the old owner, taken before the
        // object leaves it.
        const int range = o->NoteRange();
        // The end note can be kept only within one voice and for an object that really spans
        // notes. For example, a range of 3 from the second musical object ends on the fifth; if
        // the new owner is the fourth, the range is written as 1 below, so the end stays put.
        const bool keepEnd = p->voice == n->voice && !wholeScore && o->HasNoteRange() && range != 0;
        NoteObj* end = keepEnd ? p->voice->GetNextNoteObj(p, range, nullptr) : nullptr;

        p->RemoveDrawObj(o);
        n->InsertDrawObj(o);
        // If the new owner lies at or behind the old end, the stored range is left as it is and
        // counts from the new owner. The mask keeps a long distance from spilling into the other
        // flag bits.
        if (end && n->voice->INoteObj(n) < n->voice->INoteObj(end)) {
            const int r = n->voice->MusicalDistance(n, end);
            o->flags = quint16((o->flags & ~DrawObj::NoteRangeMask) | (r & DrawObj::NoteRangeMask));
        }
        if (toPage)
            o->SetPlacement(2);
        // The tracker's geometry belongs to the page it was dragged on, so it is applied only if
        // the new owner's system is on that page, or if the object belongs to the whole score.
        System* nSystem = anchorSystemOf(n);
        if (t && (wholeScore || (nSystem && nSystem->page == page)))
            o->ApplyTracker(t, m_view);
        if (!toPage && o->IsManualPlacement() && !o->noAdjust)
            o->AdjustToNotes(0, nullptr);

        // The old selection entry names the former owner, so a new one is built. The index is read
        // after the insertion, and the selection is set once the step is closed.
        TSelection sel = m_view->selection();
        sel.Reset();
        TPos pos;
        pos.page = page;
        n->GetPos(pos);
        sel.drawObjs.append(SelDrawObjEntry{pos, n->DrawObjIndex(o)});

        System* pSystem = anchorSystemOf(p);
        if (pSystem)
            pSystem->SynchVoices(false, false);
        // A system that holds both owners is synchronised once.
        if (nSystem && nSystem != pSystem)
            nSystem->SynchVoices(false, false);
        score->UpdateNoteObjNode(p, nullptr);
        score->UpdateNoteObjNode(n, nullptr);

        int first = 0;
        int last = INT_MAX;
        // The refresh spans the old and the new page in either direction: from page 3 to a system
        // on page 2 gives 2 to 3.
        if (!wholeScore) {
            const int nPage = nSystem ? nSystem->page : page;
            first = qMin(page, nPage);
            last = qMax(page, nPage);
        }
        score->CloseUndoCmd(tr("Grafikanker verschieben"), first, last, 0);
        m_view->setSelection(sel, false, false);
        performOnlySingleWarning();
    } else if (changed && nAnchor == 1) {
        NoteObj* owner = o->Owner();
        VozOvudo* voice = owner ? owner->voice : nullptr;
        if (voice) {
            // Only the range changes here, counted from the unchanged owner to the new end note.
            // As in the other branch, the command is added before the flags are written.
            const int r = voice->MusicalDistance(owner, m_anchorCurrent);
            score->prepareDocChange(true, false);
            auto* cmd = new CmdEditNoteObj(score, voice, owner, voice->INoteObj(owner));
            const TSelection sel = m_view->selection();
            cmd->SetCursors(sel.cursor, sel.cursor);
            score->AddCommand(cmd);
            o->flags = quint16((o->flags & ~DrawObj::NoteRangeMask) | (r & DrawObj::NoteRangeMask));
            if (t)
                o->ApplyTracker(t, m_view);
            if (o->IsManualPlacement() && !o->noAdjust)
                o->AdjustToNotes(0, nullptr);
            score->UpdateNoteObjNode(owner, nullptr);
            score->CloseUndoCmd(tr("Rechten Grafikanker verschieben"), page, page, 0);
            performOnlySingleWarning();
        }
    }

    // The step above rebuilds the trackers; a tracker still here gets its
    // handles and anchors back.
    if (TrackerItem* first = m_trackers.value(0, nullptr)) {
        first->setHandlesEnabled(m_handlesAllowed);
        first->setAnchorsEnabled(m_anchorsAllowed);
    }
}

void DrawObjManager::performContinuedQuestion()
{
    // The question arrives by timer, so the selection may have changed since the refused drag.
    if (m_objects.size() != 1 || !m_view)
        return;
    DrawObj* o = m_objects.first();
    ModalBoxRequest request;
    request.kind = ModalBoxRequest::Question;
    request.parent = m_view->view();
    request.icon = QMessageBox::Warning;
    request.title = tr("Fortgesetztes Grafikobjekt");
    request.text = tr("Möchten Sie fortfahren?");
    request.informativeText = tr("Das Objekt ist eine Fortsetzung aus dem vorangehenden System.\n"
                                 "Diese Eigenschaft geht verloren, wenn Sie fortfahren.");
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Ok;
    if (showModalBox(request) != QMessageBox::Ok)
        return;
    // The box may have let the score change: the object must still be the
    // one selected.
    if (m_objects.size() != 1 || m_objects.first() != o || !o->Wrapper())
        return;
    // The full set of properties is read first and just one of them altered, so the others are
    // written back as they were. The cancelled drag is not resumed; the next one finds the object
    // no longer continued and is let through.
    DrawObjProps props;
    o->getProps(props);
    props.continued = 0;
    o->Wrapper()->setProps(props, tr("%1 Fortsetzung entfernen").arg(o->description()));
}
