// Taking voices, staves and systems out of a score, and deleting what a
// selection covers as one named undo step.
#include "document/Score.h"

#include "core/ZoreduvImpl.h"
#include "core/ZoreduvInputState.h"
#include "edit/CmdDeleteNotes.h"
#include "edit/CmdDeleteStave.h"
#include "edit/CmdDeleteSystem.h"
#include "edit/CmdDeleteVoice.h"
#include "edit/CmdVoiceFormat.h"
#include "edit/TSelection.h"
#include "edit/ZoreduvDoc.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QCoreApplication>

namespace {

// The index behind the leading clef, key and time signature objects of a voice.
int scoreDeletionSignEnd(const VozOvudo* voice)
{
    // The three types may come in any order and number: clef, key, chord gives 2. A voice of
    // nothing but signatures gives its full length, an empty one 0.
    int i = 0;
    while (i < voice->NNoteObjs()) {
        const int type = voice->GetNoteObj(i)->Type();
        if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
            break;
        ++i;
    }
    return i;
}

int scoreDeletionVoiceCount(const System* system)
{
    int n = 0;
    for (const Stave* s : system->staves)
        n += s->NVoices();
    return n;
}

void scoreDeletionSetError(const QString& text)
{
    if (ZoreduvImpl* impl = ZoreduvImpl::instance())
        impl->setLastError(text);
}

Zoreduv::FillerConditions scoreDeletionFillers()
{
    const ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->input().fillersActive() : Zoreduv::FillerConditions(15);
}

} // namespace

// Works upwards: the voice goes alone while its stave has others, else the whole stave goes, and
// the system too once it has no stave left. Callers must therefore expect their stave and system
// pointers to be invalid afterwards. It returns false for a position out of range or a stave that
// may not be deleted. With withUndo each change is a command; without it the objects are deleted
// at once and their nodes updated directly.
bool Score::DeleteVoice(const TPos& pos, bool withUndo)
{
    openChange();
    if (pos.system < 0 || pos.system >= systems.size())
        return false;
    ::System* system = systems.at(pos.system);
    if (pos.stave < 0 || pos.stave >= system->NStaves())
        return false;
    Stave* stave = system->GetStave(pos.stave);
    if (pos.voice < 0 || pos.voice >= stave->NVoices())
        return false;
    if (stave->NVoices() > 1) {
        if (withUndo) {
            DoCommand(new CmdDeleteVoice(stave, pos.voice));
        } else {
            delete stave->RemoveVoice(pos.voice);
            DeleteVoiceNode(pos.system, pos.stave, pos.voice);
        }
        // A voice left alone in its stave goes back to stemDir 0, by a command of its own in the
        // undo case so that undoing also restores the old value.
        if (stave->NVoices() == 1 && stave->GetVoice(0)->stemDir != 0) {
            if (withUndo) {
                auto* cmd = new CmdVoiceFormat(stave->GetVoice(0));
                cmd->stemDir = 0;
                DoCommand(cmd);
            } else {
                stave->GetVoice(0)->stemDir = 0;
            }
            UpdateStaveNode(pos.system, pos.stave);
        }
        return true;
    }
    if (!stave->isDeletable())
        return false;
    if (withUndo) {
        DoCommand(new CmdDeleteStave(system, pos.stave));
        // With no stave left the arranging waits until the empty system is gone, further down.
        if (system->NStaves() > 0)
            ArrangeSystems(true);
    } else {
        delete system->RemoveStave(pos.stave);
        DeleteStaffNode(pos.system, pos.stave);
    }
    if (system->NStaves() == 0) {
        if (withUndo) {
            DoCommand(new CmdDeleteSystem(this, pos.system));
            ArrangeSystems(false);
        } else {
            delete RemoveSystem(pos.system);
            RemoveSystemNode(pos.system);
        }
    }
    return true;
}

void Score::ClearVoice(const TPos& pos)
{
    VozOvudo* voice = VoiceAt(pos);
    if (!voice)
        return;
    // The leading signatures stay: with clef, key and three chords, objects 2 to 4 go. If nothing
    // follows the signatures, no command is created.
    const int first = scoreDeletionSignEnd(voice);
    if (first < voice->NNoteObjs())
        DoCommand(new CmdDeleteNotes(voice, first, voice->NNoteObjs()));
}

// Deletes the systems voice by voice through DeleteVoice(), always with undo. The result is false
// only when the score's very last voice was reached and kept; DeleteSelection() then empties that
// voice.
bool Score::DeleteSystems(TSelection& sel)
{
    bool result = true;
    const int first = qMin(sel.anchor.system, sel.cursor.system);
    const int last = qMax(sel.anchor.system, sel.cursor.system);
    // Runs from the last system to the first, so a removed system does not shift those still to
    // come. The range is cut to the existing systems: with 5 systems, a selection of 3 to 9
    // handles 4, then 3.
    for (int n = qMin(last, systems.size() - 1); n >= qMax(0, first); --n) {
        ::System* system = systems.at(n);
        // In the last system of such a score the suppressed staves and voices go first, before the
        // loop below picks the one voice that stays.
        if (systems.size() == 1 && layout.singlePart) {
            for (int s = system->NStaves() - 1; s >= 0; --s) {
                Stave* stave = system->GetStave(s);
                for (int v = stave->NVoices() - 1; v >= 0; --v) {
                    if (system->IsStaveSuppressed(s) || stave->IsVoiceSuppressed(v))
                        DeleteVoice(TPos(n, s, v, 0, 0, 0, 0), true);
                }
            }
        }
        // DeleteVoice() removes the system along with its last stave, so each further pass first
        // checks that index n still holds this same system.
        for (int s = system->NStaves() - 1; s >= 0 && n < systems.size() && systems.at(n) == system; --s) {
            Stave* stave = system->GetStave(s);
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                if (systems.size() == 1 && system->NStaves() == 1 && stave->NVoices() == 1) {
                    result = false;   // the score's very last voice stays
                    break;
                }
                DeleteVoice(TPos(n, s, v, 0, 0, 0, 0), true);
                // The system is gone, and stave with it; the condition of the outer loop ends that
                // loop as well.
                if (n >= systems.size() || systems.at(n) != system)
                    break;
            }
        }
    }
    ArrangeSystems(false);
    return result;
}

// Puts the selection in forward order, deletes according to its type, then renumbers the bars,
// makes the cursor valid and restores the direction. keepStepOpen leaves the undo step open so
// that the caller can add to it; noVoiceCleanup skips the removal of redundant signatures. The
// result is false for drawing objects, kinds not handled here and a voice that could not be
// deleted.
bool Score::DeleteSelection(TSelection& sel, bool keepStepOpen, bool noVoiceCleanup)
{
    if (sel.IsDrawObj())
        return false;   // drawing objects are deleted by their own framework
    prepareDocChange(true, false);
    const ZoreduvDoc* doc = zoreduvDoc;
    const bool reversed = sel.IsReverse(doc);
    if (reversed)
        sel.Reverse();
    QString stepName;
    bool result = true;
    const int type = sel.Type(doc);
    // Copied after the reversal, so that start is the front end of the selection.
    TPos start = sel.anchor;
    TPos end = sel.cursor;
    const bool keepSigns = editConstraints & ZoreduvDoc::ProtectLeadingSignatures;

    // stepName stays empty for a single head, so the end of this method closes no undo step for
    // it.
    if (type == TSelection::TypeHead) {
        VozOvudo* voice = VoiceAt(start);
        NoteObj* obj = voice ? voice->GetNoteObj(start.object) : nullptr;
        if (obj && obj->Type() == NoteObj::TypeChord && sel.head >= 0) {
            auto* chord = static_cast<NChord*>(obj);
            if (sel.head < chord->NHeads())
                ToggleHead(sel, voice, chord, chord->heads[sel.head].Pitch(), start.GetPage(doc), false);
            systems.at(start.system)->SynchVoices(false, false);
        }
    } else if (type == TSelection::TypeVoiceRange) {
        VozOvudo* voice = VoiceAt(start);
        ::System* system = systems.at(start.system);
        int a = qMin(start.object, end.object);
        const int b = qMax(start.object, end.object);
        // The range runs from a up to but not including b. Covering all objects means deleting the
        // voice itself, which is the next branch; an empty voice, with a and b both 0, goes there
        // too.
        if (voice && (a != 0 || b != voice->NNoteObjs())) {
            // With three leading signatures, a range from 1 to 6 shrinks to 3 to 6. If a reaches
            // b, nothing is deleted.
            if (keepSigns)
                a = qMax(a, scoreDeletionSignEnd(voice));
            // A system's only voice has no other to be kept in step with, so one command takes out
            // the whole range.
            if (scoreDeletionVoiceCount(system) == 1) {
                if (a < b)
                    DoCommand(new CmdDeleteNotes(voice, a, b));
                sel.ResetToStart(doc);
            } else {
                // Remembers the object behind the range rather than its index, which the
                // deletions, the system update and the cleanup can change. The cursor is set on it
                // again below, or at the voice's end if there is none or it is no longer found.
                const NoteObj* behind = voice->GetNoteObj(b);
                // Backwards, so that the indexes still to be visited stay valid; fillers are
                // passed over.
                for (int i = b - 1; i >= a; --i) {
                    TPos at = start;
                    at.object = i;
                    if (!voice->GetNoteObj(i)->IsFiller())
                        DoDelete(at, true);
                }
                UpdateSystemsFrom(start.system, false);
                if (!noVoiceCleanup)
                    VozOvudo::RemoveRedundantSignatures(voice, this, start, nullptr);
                const int index = behind ? voice->INoteObj(behind) : voice->NNoteObjs();
                sel.cursor.object = index >= 0 ? index : voice->NNoteObjs();
                sel.anchor.object = qMin(sel.anchor.object, sel.cursor.object);
            }
            stepName = QCoreApplication::translate("Score", "Noten löschen");
        } else if (voice) {
            // The score's only voice, or one whose signatures are protected, is emptied down to
            // its signatures instead of being deleted.
            if ((systems.size() == 1 && system->NStaves() == 1 && system->GetStave(0)->NVoices() == 1) || keepSigns) {
                const int first = scoreDeletionSignEnd(voice);
                if (first < voice->NNoteObjs())
                    DoCommand(new CmdDeleteNotes(voice, first, voice->NNoteObjs()));
                stepName = QCoreApplication::translate("Score", "Noten löschen");
            } else if (DeleteVoice(start, true)) {
                stepName = QCoreApplication::translate("Score", "Stimme löschen");
            } else {
                // The position is known to exist here, so the refusal comes from the stave's
                // isDeletable().
                scoreDeletionSetError(QCoreApplication::translate(
                    "Score", "Eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht werden. Bitte erst als "
                             "einfachen Stimmenauszug speichern!"));
                result = false;
            }
            // The voice, its stave or its system may no longer exist, so both ends need a valid
            // place again.
            MakeValid(sel.anchor);
            MakeValid(sel.cursor);
        }
    } else if (type == TSelection::TypeNotesMulti) {
        // Single notes from the last to the first, so earlier positions stay valid.
        QVector<TPos> notes = sel.notes;
        std::sort(notes.begin(), notes.end());
        // Collects each changed system once, so that the updates run after all deletions, in
        // ascending order, and not once per note.
        QVector<int> touched;
        for (int k = notes.size() - 1; k >= 0; --k) {
            TPos at = notes.at(k);
            VozOvudo* voice = VoiceAt(at);
            const NoteObj* obj = voice ? voice->GetNoteObj(at.object) : nullptr;
            if (!obj || obj->IsFiller())
                continue;
            DoDelete(at, true);
            if (!touched.contains(at.system))
                touched << at.system;
            if (!noVoiceCleanup)
                VozOvudo::RemoveRedundantSignatures(voice, this, at, nullptr);
        }
        std::sort(touched.begin(), touched.end());
        for (int system : qAsConst(touched))
            UpdateSystemsFrom(system, false);
        sel.Reset();
        MakeValid(sel.anchor);
        MakeValid(sel.cursor);
        stepName = QCoreApplication::translate("Score", "Einzelne Noten löschen");
    } else if (type == TSelection::TypeSystem || type == TSelection::TypeSystems) {
        if (start.system != end.system)
            stepName = QCoreApplication::translate("Score", "Systeme löschen");
        else
            stepName = QCoreApplication::translate("Score", "System löschen");
        // DeleteSystems() gets a copy, since it takes a modifiable selection and sel.anchor is
        // still needed afterwards.
        TSelection whole = sel;
        if (!DeleteSystems(whole)) {
            // The score's last voice stays: it is emptied instead.
            if (!systems.isEmpty()) {
                // After a false result just one system with one stave and one voice is left, so
                // the zeros lead to that voice.
                VozOvudo* voice = systems.at(0)->GetStave(0)->GetVoice(0);
                const int first = scoreDeletionSignEnd(voice);
                if (first < voice->NNoteObjs())
                    DoCommand(new CmdDeleteNotes(voice, first, voice->NNoteObjs()));
                systems.at(0)->SynchVoices(false, false);
            }
        }
        // The selection shrinks to its start, which may lie in a deleted system until MakeValid()
        // has moved it.
        sel.cursor = sel.anchor;
        MakeValid(sel.anchor);
        MakeValid(sel.cursor);
    } else {
        // Kinds across staves and stave layouts are not handled here yet.
        result = false;
    }

    // Runs for every type, since a deletion can change the number of bars in a system and so the
    // numbers of all that follow.
    ComputeBarNumbers();
    MakeValid(sel.cursor);
    if (reversed)
        sel.Reverse();
    // Only a named step is closed. qMax keeps the page argument at 0 for a score without systems,
    // where pageCount is 0.
    if (!keepStepOpen && !stepName.isEmpty())
        CloseUndoCmd(stepName, 0, qMax(0, pageCount - 1), 0);
    return result;
}
