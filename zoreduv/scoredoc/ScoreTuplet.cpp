// Setting a tuplet value on a selection, with its tuplet brackets.
#include "scoredoc/Score.h"

#include "drawobj/CBracketObj.h"
#include "model/DurationalObj.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/TupletGrouping.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <memory>

namespace {

// Removes and deletes the tuplet brackets of the durational objects first..end-1.
void scoreTupletRemoveBrackets(VozOvudo* voice, int first, int end)
{
    // A negative first starts at 0, and an end beyond the voice stops at its last object. A null
    // voice skips the loop.
    for (int i = qMax(0, first); voice && i < end && i < voice->NNoteObjs(); ++i) {
        NoteObj* obj = voice->GetNoteObj(i);
        if (!obj->IsDurational())
            continue;
        // Backwards, since each removal shortens the list of drawing objects. The bracket is
        // detached from its owner before it is deleted.
        for (int k = obj->NDrawObjs() - 1; k >= 0; --k) {
            DrawObj* d = obj->GetDrawObj(k);
            if (d->objType() != DrawObj::TypeBracket)
                continue;
            obj->RemoveDrawObj(d);
            delete d;
        }
    }
}

// A bracket on owner over noteRange following musical objects, attached and
// fitted to its notes: automatic with the score's automatic placement,
// otherwise its shape counts as set by hand.
void scoreTupletMakeBracket(NoteObj* owner, int noteRange, int number, int orientation, bool autoPlacement)
{
    auto* bracket = new CBracketObj(owner);
    bracket->SetNoteRange(noteRange);
    // Limited to 1 to 15 before the cast, so 17 becomes 15 and 0 becomes 1.
    bracket->number = quint8(qBound(1, number, 15));
    bracket->orientation = qint8(qBound(0, orientation, 2));
    // Attached first, so that the bracket already belongs to its owner when it is fitted to the
    // notes.
    owner->InsertDrawObj(bracket);
    bracket->AdjustToNotes(0, nullptr);
    if (autoPlacement) {
        bracket->SetPlacement(0);
        bracket->UpdateAutoPlacementHint(true);
    } else {
        bracket->noAdjust = true;
    }
}

} // namespace

// Sets the tuplet value first, then synchronises, and rebuilds brackets only when the selection
// lies within one voice of one system.
void Score::SetTuplet(TSelection sel, const Tuplet& tuplet, const bool show[2])
{
    const ZoreduvDoc* doc = zoreduvDoc;
    if (sel.IsReverse(doc))
        sel.Reverse();
    const bool headSelection = sel.Type(doc) == TSelection::TypeHead;
    if (headSelection && sel.anchor == sel.cursor)
        ++sel.cursor.object;   // a selected head covers its chord

    // An indefinite tuplet leaves the note values as they are; the layout and bracket steps below
    // still run.
    if (!tuplet.IsIndefinite()) {
        std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
        for (; it && !it->IsDone(); it->Advance()) {
            NoteObj* obj = it->Item();
            if (obj && obj->IsDurational())
                static_cast<DurationalObj*>(obj)->SetTuplet(tuplet);
        }
    }

    const TPos& start = sel.anchor;
    const TPos& end = sel.cursor;
    // The inner qMax keeps the upper limit at 0 for an empty score, as qBound needs a maximum not
    // below its minimum. The empty list is then caught before any system is used.
    const int firstSystem = qBound(0, qMin(start.system, end.system), qMax(0, systems.size() - 1));
    const int lastSystem = qBound(0, qMax(start.system, end.system), qMax(0, systems.size() - 1));
    if (systems.isEmpty())
        return;
    // Across voices, staves or systems the values are set and the systems laid out, but existing
    // brackets are neither removed nor added to.
    if (start.system != end.system || start.stave != end.stave || start.voice != end.voice) {
        for (int i = firstSystem; i <= lastSystem; ++i)
            systems.at(i)->SynchVoices(false, false);
        UpdateSystemsNode(firstSystem, lastSystem);
        return;
    }

    VozOvudo* voice = VoiceAt(start);
    systems.at(firstSystem)->SynchVoices(false, false);
    if (voice) {
        const int s = start.object;
        const int e = end.object;
        scoreTupletRemoveBrackets(voice, s, e);
        // Planned after the old brackets are gone. Making a bracket adds to a note's drawing
        // objects and not to the voice, so the indexes of later plans stay valid.
        const QVector<TupletBracketPlan> plans = tupletBracketPlans(voice, s, e, tuplet, show, headSelection);
        for (const TupletBracketPlan& plan : plans) {
            scoreTupletMakeBracket(voice->GetNoteObj(plan.index), plan.noteRange, plan.number, plan.orientation,
                                   useAutoPlacement);
        }
    }
    UpdateSystemsNode(firstSystem, firstSystem);
}
