// The insertion step of a new graphic object: the anchor at the selection's
// start, its note range, its placement, the snapshot, the attachment and the
// undo step, and the warning about rests that exist only for a part extraction.
#include "scoredoc/Score.h"

#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/TSelection.h"

#include <QCoreApplication>

#include <climits>

// Attaches a new drawing object to the note object at the start of a selection. insertDrawObj
// works on an ordered copy of the selection, finds the anchor in it, counts the notes covered and
// sets the placement, then creates the undo command and only after that attaches the object. The
// caller's selection is replaced at the very end, so a refused insertion does not reach that step.
TSelection Score::DrawObjSelectionInOrder(const TSelection& sel) const
{
    TSelection ordered = sel;
    if (ordered.IsReverse(zoreduvDoc))
        ordered.Reverse();
    return ordered;
}

// Gives null when there is no voice or the index is outside its objects, such as an index equal to
// their number; insertDrawObj then refuses.
NoteObj* Score::DrawObjAnchorAt(const TSelection& ordered) const
{
    const VozOvudo* voice = VoiceAt(ordered.anchor);
    if (!voice || ordered.anchor.object < 0 || ordered.anchor.object >= voice->objects.size())
        return nullptr;
    return voice->objects.at(ordered.anchor.object);
}

int Score::DrawObjNoteRangeOf(const TSelection& ordered) const
{
    if (ordered.anchor.IsBackgr() || ordered.cursor.IsBackgr() || ordered.anchor.object == ordered.cursor.object)
        return 0;
    const VozOvudo* voice = VoiceAt(ordered.anchor);
    if (!voice)
        return 0;
    int count = 0;
    // Both ends are left out: with the anchor at 2 and the cursor at 6, objects 3, 4 and 5 are
    // examined, and if 4 is not musical the result is 2.
    const int last = qMin(ordered.cursor.object - 1, voice->objects.size() - 1);
    for (int i = ordered.anchor.object + 1; i <= last; ++i) {
        if (voice->objects.at(i)->IsMusical())
            ++count;
    }
    // The count is capped at the mask, the largest range that is handed on.
    return qMin(count, int(DrawObj::NoteRangeMask));
}

bool Score::insertDrawObj(TSelection& sel, DrawObj* obj, int placement, const QString& stepName, QString* warning,
                          bool keepStepOpen)
{
    if (warning)
        warning->clear();
    if (!obj || !CanInsertNewDrawObj(sel))
        return false;
    TSelection copy = DrawObjSelectionInOrder(sel);
    NoteObj* anchor = DrawObjAnchorAt(copy);
    VozOvudo* voice = VoiceAt(copy.anchor);
    if (!anchor || !voice)
        return false;
    prepareDocChange(true, false);
    obj->SetOwner(anchor);
    // A selection that stays on one object leaves the range that obj brought with it.
    if (obj->HasNoteRange() && copy.anchor.object != copy.cursor.object)
        obj->SetNoteRange(DrawObjNoteRangeOf(copy));

    // A cursor on the background forces manual placement whatever the argument says. Otherwise 0
    // means manual and 1 automatic, while other values leave the object's own placement.
    if (copy.cursor.IsBackgr()) {
        obj->SetPlacement(AnchorMode::PlacementManual);
    } else if (placement == 0) {
        obj->SetPlacement(AnchorMode::PlacementManual);
        if (obj->IsTwoPointObj())
            obj->AdjustToNotes(0, nullptr);
        obj->rawAnchor = 1;
    } else if (placement == 1) {
        if (!obj->IsSemiAutoPlacement()) {
            obj->SetPlacement(AnchorMode::PlacementAuto);
            if (obj->IsTwoPointObj())
                obj->AdjustToNotes(0, nullptr);
        }
    }

    // The command must be created before the object is attached, so that it sees the anchor in its
    // old state.
    AddCommand(new CmdEditNoteObj(this, voice, anchor, copy.anchor.object));
    anchor->InsertDrawObj(obj);
    UpdateNoteObjNode(anchor, nullptr);

    // The full range 0 to INT_MAX stands for a background object; an object in a system narrows it
    // to that system's page.
    int firstPage = 0;
    int lastPage = INT_MAX;
    if (!copy.cursor.IsBackgr()) {
        if (::System* system = System(copy.cursor.system)) {
            system->SynchVoices(false, false);
            firstPage = lastPage = system->page;
        }
    }
    const QString name = !stepName.isEmpty()
        ? stepName
        : QCoreApplication::translate("Score", "%1 einfügen").arg(obj->description());
    // With keepStepOpen the caller has to close the undo step.
    if (!keepStepOpen)
        CloseUndoCmd(name, firstPage, lastPage, 0);

    sel = copy;
    sel.cursor = sel.anchor;
    sel.Reset();
    SelDrawObjEntry entry;
    entry.pos = sel.cursor;
    // The index exists only once the object is attached, so the new selection entry is built last.
    entry.index = anchor->DrawObjIndex(obj);
    sel.drawObjs.append(entry);

    if (warning && anchor->Type() == NoteObj::TypeRest && static_cast<const Rest*>(anchor)->onlySingle)
        *warning = QCoreApplication::translate(
            "Score", "Achtung: Die als Anker verwendete Pause wurde automatisch für den Stimmenauszug erzeugt "
                     "und wird bei Darstellung als Gesamtpartitur zusammen mit ihren Grafikobjekten gelöscht "
                     "werden.");
    return true;
}
