// Taking voices, staves and systems out of a score, and deleting what a
// selection covers as one named undo step.
#include "scoredoc/Score.h"
#include "scoredoc/ScoreDeletionSteps.h"

#include "base/LibraryContext.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/TSelNotesIteratorSec.h"
#include "model/VozOvudo.h"
#include "scoreedit/CmdDeleteNotes.h"
#include "scoreedit/CmdDeleteStave.h"
#include "scoreedit/CmdDeleteSystem.h"
#include "scoreedit/CmdDeleteVoice.h"
#include "scoreedit/CmdVoiceFormat.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QCoreApplication>

using ScoreDeletionSteps::signEnd;

namespace {

// Whether a position stands behind the last object of its voice (end bound order 7).
bool scoreDeletionAtVoiceEnd(const Score* score, const TPos& pos)
{
    // A position without a voice counts as standing at the end, so DeleteSelection then treats its
    // system as covered to the end.
    const VozOvudo* voice = score->VoiceAt(pos);
    if (!voice)
        return true;
    TTime time;
    int order = 7;
    TSelNotesIterator::BoundOf(score, pos, true, time, order);
    return order == 7 && int(time) >= int(voice->TimeAt(voice->NNoteObjs()));
}

// The end of the voice of system n that ends last: a section bound without limit.
TPos scoreDeletionSystemEnd(const Score* score, int n)
{
    // Uses the longest voice because a shorter one would end the time range too early and leave
    // the tail of the others. If no such voice is found, voice 0 of stave 0 serves.
    TPos end(n, 0, 0, 0, 0, 0, 0);
    const ::System* system = score->System(n);
    int stave = 0;
    int voice = 0;
    if (system && system->FindLongestVoice(&stave, &voice, false, false, false)) {
        end.stave = stave;
        end.voice = voice;
    }
    const VozOvudo* v = score->VoiceAt(end);
    end.object = v ? v->NNoteObjs() : 0;
    return end;
}

} // namespace

// Removing a voice can go further up: the only voice of a stave takes the stave with it, and the
// only stave takes the system. After a call, pointers and indices to the stave or system may no
// longer hold. Returns false for a position out of range or a stave that refuses deletion.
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
            // RemoveVoice hands the voice over, so without an undo command to keep it, it is
            // deleted here, and its node is removed in the same branch.
            delete stave->RemoveVoice(pos.voice);
            DeleteVoiceNode(pos.system, pos.stave, pos.voice);
        }
        // A voice left alone in its stave gets stem direction 0 again. With undo this is a command
        // of its own, so undoing the deletion also brings the old direction back.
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
    // This is the only voice, so the stave would have to go. If it does not allow that, no voice
    // or stave has been touched yet.
    if (!stave->isDeletable())
        return false;
    if (withUndo) {
        DoCommand(new CmdDeleteStave(system, pos.stave));
        // Skipped for a system that has just lost its last stave; that one is removed below and
        // the systems are arranged after it.
        if (system->NStaves() > 0)
            ArrangeSystems(true);
    } else {
        delete system->RemoveStave(pos.stave);
        DeleteStaffNode(pos.system, pos.stave);
    }
    // A system without staves is not kept.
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
    // The clefs, keys and meters at the front stay. A voice that holds nothing else gets no
    // command, and so no empty change.
    const int first = signEnd(voice);
    if (first < voice->NNoteObjs())
        DoCommand(new CmdDeleteNotes(voice, first, voice->NNoteObjs()));
}

// Only the system numbers of sel are used; both systems and those between them go entirely.
// Returns false when the last voice of the score had to be kept, which DeleteSelection answers by
// emptying that voice.
bool Score::DeleteSystems(TSelection& sel)
{
    bool result = true;
    const int first = qMin(sel.anchor.system, sel.cursor.system);
    const int last = qMax(sel.anchor.system, sel.cursor.system);
    // Runs from the last system to the first, because each removal shifts the numbers of the
    // systems behind it.
    for (int n = qMin(last, systems.size() - 1); n >= qMax(0, first); --n) {
        ::System* system = systems.at(n);
        // With one system left in a single part, the hidden voices go first. The shown ones are
        // thus left for the pass below, which keeps the very last voice.
        if (systems.size() == 1 && layout.singlePart) {
            for (int s = system->NStaves() - 1; s >= 0; --s) {
                Stave* stave = system->GetStave(s);
                for (int v = stave->NVoices() - 1; v >= 0; --v) {
                    if (system->IsStaveSuppressed(s) || stave->IsVoiceSuppressed(v))
                        DeleteVoice(TPos(n, s, v, 0, 0, 0, 0), true);
                }
            }
        }
        // DeleteVoice may have removed the whole system, and number n then names another system or
        // none. Comparing the pointer tells whether this one is still in the score.
        for (int s = system->NStaves() - 1; s >= 0 && n < systems.size() && systems.at(n) == system; --s) {
            Stave* stave = system->GetStave(s);
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                if (systems.size() == 1 && system->NStaves() == 1 && stave->NVoices() == 1) {
                    result = false;   // the score's very last voice stays
                    break;
                }
                DeleteVoice(TPos(n, s, v, 0, 0, 0, 0), true);
                // The same check after each voice. The stave itself goes with voice 0, which is
                // the last turn of this loop, so it is not used afterwards.
                if (n >= systems.size() || systems.at(n) != system)
                    break;
            }
        }
    }
    ArrangeSystems(false);
    return result;
}

// Cuts one time range out of every voice of the anchor's system. The range is fixed once from the
// selection and turned into object numbers voice by voice, since voices hold different numbers of
// objects for the same time.
void Score::DeleteSystemSection(TSelection& sel, bool noVoiceCleanup)
{
    const int n = sel.anchor.system;
    if (n < 0 || n >= systems.size())
        return;
    TTime startTime;
    TTime endTime;
    int startOrder = -1;
    int endOrder = 7;
    {
        // The bounds are copied out so that the iterator is gone before the voices change.
        const TSelNotesIteratorSec section(this, sel.anchor, sel.cursor);
        startTime = section.MinTime();
        startOrder = section.MinOrder();
        endTime = section.MaxTime();
        endOrder = section.MaxOrder();
    }

    ::System* system = systems.at(n);
    for (int s = 0; s < system->NStaves(); ++s) {
        Stave* stave = system->GetStave(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            VozOvudo* voice = stave->GetVoice(v);
            // The lookups below go by the times of the objects, so these must be current.
            voice->CalcTimes();
            // The rest of the system stays, and with it the leading signatures of its voices.
            int h = voice->INoteObjAt(endTime, endOrder);
            // The range g to h excludes h. With two signatures at the front, a start found at 0
            // and an end at 5 it becomes 2 to 5; with the end at 1 it becomes 2 to 2 and no notes
            // are deleted.
            int g = qMin(qMax(voice->INoteObjAt(startTime, startOrder), signEnd(voice)), qMax(h, signEnd(voice)));
            h = qMax(h, g);
            TPos at(n, s, v, 0, 0, 0, 0);
            // A filler reaching over the end keeps its part behind the end; one
            // that holds the whole section keeps what lies outside it.
            const NoteObj* last = voice->GetNoteObj(h);
            if (last && last->IsFiller() && int(last->time) < int(endTime)
                && int(last->time + last->Duration()) > int(endTime)) {
                at.object = h;
                // Both bounds lie in one filler, so it is shortened by the part they cover. For a
                // filler at time 0 of length 96 and a section from 24 to 72, from is 24 and the
                // new length is 96 - 48 = 48.
                if (g == h) {
                    const TTime from = int(last->time) < int(startTime) ? startTime : last->time;
                    EditFillers(at, last->Duration() - (endTime - from));
                    g = h = at.object;   // the section lay inside this filler
                } else {
                    // Only the tail is kept: a filler at 48 of length 48, cut at 72, keeps 48 + 48
                    // - 72 = 24. It stands at h and is therefore outside the deleted range.
                    EditFillers(at, last->time + last->Duration() - endTime);
                }
            }
            const NoteObj* first = voice->GetNoteObj(g);
            if (g < h && first && first->IsFiller() && int(first->time) < int(startTime)) {
                // A new length may need another number of fillers, so the count is compared before
                // and after and h is shifted by the difference. For a filler at 0 and a section
                // starting at 24, a length of 24 is kept in front.
                const int before = voice->NNoteObjs();
                at.object = g;
                if (EditFillers(at, startTime - first->time)) {
                    h += voice->NNoteObjs() - before;
                    g = at.object;
                } else {
                    // The filler was not changed, so it is left out of the range instead of being
                    // deleted whole.
                    ++g;
                }
            }
            if (g < h)
                DoCommand(new CmdDeleteNotes(voice, g, h));
            // The voice is shorter now; the place of the cut must not lie behind its end, since
            // the cursor and the signature check use it.
            g = qMin(g, voice->NNoteObjs());
            if (sel.cursor.system == n && sel.cursor.stave == s && sel.cursor.voice == v)
                sel.cursor.object = g;
            if (!noVoiceCleanup)
                VozOvudo::RemoveRedundantSignatures(voice, this, TPos(n, s, v, g, 0, 0, 0), nullptr);
            voice->CalcTimes();
        }
    }
    // Done once, after every voice has been cut, so that the systems are not laid out with voices
    // of unequal length.
    UpdateSystemsFrom(n, false);
}

// Picks the way of deleting by the type of the selection, then repairs the selection and closes
// the undo step. An empty step name means that no step is closed here. Returns false when
// something refused to be deleted.
bool Score::DeleteSelection(TSelection& sel, bool keepStepOpen, bool noVoiceCleanup)
{
    if (sel.IsDrawObj())
        return ScoreDeletionSteps::deleteDrawObjs(*this, sel, keepStepOpen);
    prepareDocChange(true, false);
    const ZoreduvDoc* doc = zoreduvDoc;
    // The branches below expect the anchor before the cursor. A selection made backwards is turned
    // round here and turned back near the end.
    const bool reversed = sel.IsReverse(doc);
    if (reversed)
        sel.Reverse();
    QString stepName;
    bool result = true;
    const int type = sel.Type(doc);
    TPos start = sel.anchor;
    TPos end = sel.cursor;
    const bool keepSigns = editConstraints & ZoreduvDoc::ProtectLeadingSignatures;

    if (type == TSelection::TypeHead) {
        VozOvudo* voice = VoiceAt(start);
        NoteObj* obj = voice ? voice->GetNoteObj(start.object) : nullptr;
        if (obj && obj->Type() == NoteObj::TypeChord && sel.head >= 0) {
            auto* chord = static_cast<NChord*>(obj);
            // Toggling the pitch that the chord already has at this head takes the head out. No
            // step name is set, so the undo step is not closed in this case.
            if (sel.head < chord->NHeads())
                ToggleHead(sel, voice, chord, chord->heads[sel.head].Pitch(), start.GetPage(doc), false);
            systems.at(start.system)->SynchVoices(false, false);
        }
    } else if (type == TSelection::TypeVoiceRange) {
        VozOvudo* voice = VoiceAt(start);
        ::System* system = systems.at(start.system);
        int a = qMin(start.object, end.object);
        const int b = qMax(start.object, end.object);
        // A range from 0 to the last object means the voice itself; anything less means only its
        // notes. The test uses the range before the protected signatures are taken off it.
        if (voice && (a != 0 || b != voice->NNoteObjs())) {
            if (keepSigns)
                a = qMax(a, signEnd(voice));
            // With a single voice in the system the range can be cut out in one command. Beside
            // other voices each object goes through DoDelete, and fillers are passed over.
            if (system->NVoices() == 1) {
                if (a < b)
                    DoCommand(new CmdDeleteNotes(voice, a, b));
                sel.ResetToStart(doc);
            } else {
                // Object numbers change during the loop, so the object behind the range is
                // remembered by pointer. Its new number becomes the cursor; if there was none, or
                // it is gone, the cursor goes to the end of the voice.
                const NoteObj* behind = voice->GetNoteObj(b);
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
            // The last voice of the score is emptied rather than removed, and so is a voice whose
            // leading signatures are protected.
            if ((systems.size() == 1 && system->NStaves() == 1 && system->GetStave(0)->NVoices() == 1) || keepSigns) {
                const int first = signEnd(voice);
                if (first < voice->NNoteObjs())
                    DoCommand(new CmdDeleteNotes(voice, first, voice->NNoteObjs()));
                stepName = QCoreApplication::translate("Score", "Noten löschen");
            } else if (DeleteVoice(start, true)) {
                stepName = QCoreApplication::translate("Score", "Stimme löschen");
            } else {
                ScoreDeletionSteps::setError(QCoreApplication::translate(
                    "Score", "Eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht werden. Bitte erst als "
                             "einfachen Stimmenauszug speichern!"));
                result = false;
            }
            // The voice, its stave or its system may be gone, so both ends must be brought back to
            // existing places.
            MakeValid(sel.anchor);
            MakeValid(sel.cursor);
        }
    } else if (type == TSelection::TypeLayoutStaves) {
        result = ScoreDeletionSteps::deleteLayoutStaves(*this, sel, stepName);
    } else if (type == TSelection::TypeBlock) {
        result = ScoreDeletionSteps::deleteBlock(*this, sel, stepName);
    } else if (type == TSelection::TypeNotesMulti) {
        // Single notes from the last to the first, so earlier positions stay valid.
        QVector<TPos> notes = sel.notes;
        std::sort(notes.begin(), notes.end());
        // Collects each affected system once, so that it is updated a single time after the
        // deletions, however many of its notes were selected.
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
        const int first = start.system;
        const int last = end.system;
        // A system is deleted whole only when the selection reaches the end of
        // its reference voice or goes on into the next system; otherwise its
        // covered section is cut out.
        const bool toEnd = first != last || scoreDeletionAtVoiceEnd(this, end);
        if (first != last)
            stepName = QCoreApplication::translate("Score", "Systeme löschen");
        else if (start.object > 0 || !toEnd)
            stepName = QCoreApplication::translate("Score", "Systemabschnitt löschen");
        else
            stepName = QCoreApplication::translate("Score", "System löschen");
        if (first != last) {
            TSelection part;
            // The last system is handled first, so the numbers of the earlier ones still hold. If
            // the selection ends inside it, the part from object 0 to that end is cut out.
            if (scoreDeletionAtVoiceEnd(this, end)) {
                part.anchor = part.cursor = TPos(last, 0, 0, 0, 0, 0, 0);
                DeleteSystems(part);
            } else {
                part.anchor = part.cursor = end;
                part.anchor.object = part.anchor.column = 0;
                DeleteSystemSection(part, noVoiceCleanup);
            }
            // The systems strictly between: for a selection from 2 to 5 these are 3 and 4. With
            // neighbouring first and last systems there are none.
            if (last - 1 > first) {
                part.anchor = TPos(first + 1, 0, 0, 0, 0, 0, 0);
                part.cursor = TPos(last - 1, 0, 0, 0, 0, 0, 0);
                DeleteSystems(part);
            }
        }
        int a = start.object;
        // Protected signatures move the start behind them. As a is then no longer 0, the system
        // cannot be deleted whole below.
        if (keepSigns)
            a = qMax(a, signEnd(VoiceAt(start)));
        if (a != 0 || !toEnd) {
            TSelection section;
            section.anchor = start;
            if (a != start.object) {
                section.anchor.object = a;
                section.anchor.column = 0;
            }
            // When the selection goes on into further systems, the section in the first one runs
            // to the end of its longest voice.
            section.cursor = first != last ? scoreDeletionSystemEnd(this, first) : end;
            DeleteSystemSection(section, noVoiceCleanup);
        } else {
            TSelection whole;
            whole.anchor = whole.cursor = TPos(first, 0, 0, 0, 0, 0, 0);
            if (!DeleteSystems(whole) && !systems.isEmpty()) {
                // The score's last voice stays: it is emptied instead.
                VozOvudo* voice = systems.at(0)->GetStave(0)->GetVoice(0);
                const int from = signEnd(voice);
                if (from < voice->NNoteObjs())
                    DoCommand(new CmdDeleteNotes(voice, from, voice->NNoteObjs()));
                systems.at(0)->SynchVoices(false, false);
            }
        }
        // What was selected no longer exists, so the selection shrinks to its start, which may
        // itself need correcting.
        sel.anchor = sel.cursor = start;
        sel.allStaves = false;
        MakeValid(sel.anchor);
        MakeValid(sel.cursor);
    }

    ComputeBarNumbers();
    MakeValid(sel.cursor);
    if (reversed)
        sel.Reverse();
    sel.ResetToStart(doc);
    // With keepStepOpen the caller can add more changes to the same undo step and close it later.
    if (!keepStepOpen && !stepName.isEmpty())
        CloseUndoCmd(stepName, 0, qMax(0, pageCount - 1), 0);
    return result;
}
