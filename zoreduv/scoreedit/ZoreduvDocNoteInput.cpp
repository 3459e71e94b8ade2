// Note and rest input at the cursor: notes from MIDI pitches, heads added to
// chords or replaced, rests and multi-bar rests, repeated and tied chords,
// breath signs, halving and doubling of note values, and deletion at and left
// of the cursor.
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/LibraryContext.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"
#include "scoreedit/props/ScorePropsChordsFullRests.h"

#include <QDebug>

#include <climits>
#include <memory>

namespace {

// Null while there is no library context, so every user needs a fallback: the helpers below use
// dot state 0 and duration 2.
ZoreduvInputState* zdNoteInputState()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? &impl->input() : nullptr;
}

int zdNoteInputDots()
{
    const ZoreduvInputState* input = zdNoteInputState();
    return ZoreduvInputState::dotsOfState(input ? input->dotState() : 0);
}

int zdNoteInputDuration()
{
    const ZoreduvInputState* input = zdNoteInputState();
    return input ? input->curDuration() : 2;
}

// After a note or rest the dot state moves on, so one-shot dots end after one entry.
void zdNoteInputNextDotState()
{
    ZoreduvInputState* input = zdNoteInputState();
    if (!input)
        return;
    input->applyDotState(ZoreduvInputState::dotStateAfterNote(input->dotState()));
}

// A stave whose notes take no automatic horizontal shift: a percussion clef
// in effect, or a stave drawn without key signature (percussion layout,
// percussion default clef or a single-line staff).
bool zdNoteInputPercussion(const VozOvudo* voice, const Clef& clef)
{
    if (clef.Form() == Clef::FORM_PERCUSSION)
        return true;
    return voice && voice->stave && voice->stave->IsPercussion();
}

bool zdNoteInputSingleLine(const VozOvudo* voice)
{
    const CStaveLayout* layout = voice && voice->stave ? voice->stave->Layout() : nullptr;
    return layout && layout->notelines.IsSingleLine();
}

NChord* zdNoteInputChordAt(VozOvudo* voice, int index)
{
    NoteObj* obj = voice ? voice->GetNoteObj(index) : nullptr;
    return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
}

DurationalObj* zdNoteInputDurationalAt(VozOvudo* voice, int index)
{
    NoteObj* obj = voice ? voice->GetNoteObj(index) : nullptr;
    return obj && obj->IsDurational() ? static_cast<DurationalObj*>(obj) : nullptr;
}

// The durational objects that the notes iterator of sel visits.
QVector<DurationalObj*> zdNoteInputDurationals(const ZoreduvDoc* doc, const TSelection& sel)
{
    // Holds pointers to the live objects, not copies. makeDoubleHalf goes through the list twice,
    // first to test and then to change, without walking the selection again.
    QVector<DurationalObj*> found;
    std::unique_ptr<TSelNotesIterator> it(sel.CreateNotesIterator(doc));
    if (!it)
        return found;
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        NoteObj* obj = it->Item();
        if (obj && obj->IsDurational())
            found.append(static_cast<DurationalObj*>(obj));
    }
    return found;
}

} // namespace

// The pitch passes through octave shift, entry map and transposition, then becomes a staff line
// with an accidental. After that one of three things happens: addToChord toggles a head in the
// chord at the cursor, a selected head moves to the new line, or a new chord is inserted.
// addToChord takes precedence over a selected head.
void ZoreduvDoc::insertChromaticNote(TSelection& sel, int pitch, bool addToChord, bool writtenPitch,
                                     bool mappedPitch, bool withOctave, int playValue,
                                     Zoreduv::PlayChordReason reason, bool noStep, bool insertFlag)
{
    Score* score = m_score;
    if (sel.cursor.system < 0)
        return;
    const bool singleHeads = editConstraints().testFlag(SingleHeadChords);
    if (addToChord ? singleHeads : !sel.cursor.IsValidInputPos(this, TPos::InputNotes))
        return;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    if (!voice)
        return;
    const Clef clef = curClef(sel.cursor);
    const Key key = curKey(sel.cursor);

    ZoreduvInputState* input = zdNoteInputState();
    int p = pitch;
    // An octave is 12 semitones: pitch 60 with an octave shift of 1 becomes 72.
    if (withOctave && input)
        p += input->octaveShift() * 12;
    // The range has to hold before the lookup below, where p is the index into entryMap.
    if (p < 0 || p > 127)
        return;
    const CStaveLayout* staveLayout = voice->stave ? voice->stave->Layout() : nullptr;
    // A mapped pitch goes through the stave layout's entry map (identity unless the layout sets one).
    if (mappedPitch && staveLayout)
        p = staveLayout->entryMap[p];
    // The layout's transposition is taken off a written pitch: with transpose -2, a written 60
    // becomes 62.
    if (writtenPitch && staveLayout)
        p -= staveLayout->transpose;
    // Tested again because the map and the transposition can push p out of range: 1 with transpose
    // 2 gives -1.
    if (p < 0 || p > 127)
        return;

    int sign = 0;
    if (input) {
        // The chosen alteration is good for one entry. It is used up here, even if the chord
        // refuses the pitch further down, while a pitch rejected above leaves it set.
        sign = input->curAlteration();
        input->setCurAlteration(0);
    }
    int line = 0;
    // Finds the staff line for the pitch under this clef and key. From here on heads are compared
    // by line, no longer by MIDI pitch.
    Clef::ChromaticToLine(p, clef, key.Code(), line, sign);
    const int page = qMax(0, sel.cursor.GetPage(this));

    if (addToChord || sel.head >= 0) {
        NChord* chord = zdNoteInputChordAt(voice, sel.cursor.object);
        if (!chord || !chord->ValidPitch(line, clef, key))
            return;
        if (addToChord) {
            // The added head takes the accidental of the entered pitch.
            // Along a tie chain every chord changes; all of it is one step.
            if (input)
                input->setCurAlteration(sign);
            // ToggleHead has no parameter for the accidental, so it is lent through the input
            // state and reset to 0 right after the call; otherwise the next entry would pick it up
            // again.
            const int added = score->ToggleHead(sel, voice, chord, line, page, true);
            if (input)
                input->setCurAlteration(0);
            if (score->undoList.closed)
                return;   // the chord refused: nothing was recorded
            if (noStep)
                score->finishDocChange(page, page, 0, false);
            else
                score->CloseUndoCmd(added >= 0 ? tr("Notenkopf einfügen") : tr("Notenkopf entfernen"), page, page, 0);
        } else {
            // The index test keeps heads[sel.head] below within the chord, as the selection may
            // hold a head number the chord does not have.
            if (singleHeads || sel.head >= chord->NHeads())
                return;
            // The selected head moves to the new line; when another head stands there already, only
            // the selected one goes. A chord tied on into the next one takes its tied note along: the
            // head of the same line moves in every chord of the chain. One undo step either way.
            score->prepareDocChange(true, false);
            // Remembered before the first change, because the chain is followed by this line: the
            // head index can differ from chord to chord and shifts when heads are reordered or
            // dropped.
            const int oldLine = chord->heads[sel.head].Pitch();
            int at = -1;
            TSelection link = sel;
            // The link cursor moves on together with c, so each command gets the index of its own
            // chord. With tied chords at 4, 5 and 6, three commands are added for those indices
            // before the single step is closed. A tie is followed just to the directly next
            // object; anything but a chord there ends the chain.
            for (NChord* c = chord; c;) {
                auto* cmd = new CmdEditNoteObj(score, voice, c, link.cursor.object);
                cmd->SetCursors(link.cursor, link.cursor);
                const int moved = c->ChangeHeadPitch(oldLine, line, sign);
                // The result for the first chord alone counts for the selection, which stays on
                // that chord.
                if (c == chord)
                    at = moved;
                // Dropping a head can leave small heads only; a chord that is not small yet is
                // then made small as a whole.
                if (!c->IsSmall())
                    c->SetSmallIfAllHeadsSmall();
                score->AddCommand(cmd);
                score->UpdateNoteObjNode(c, nullptr);
                NChord* next = c->TieFlag(true) ? zdNoteInputChordAt(voice, link.cursor.object + 1) : nullptr;
                // The tie of this note ends where the next chord has no head on its line.
                c = next && next->PosOfPitch(oldLine) >= 0 ? next : nullptr;
                ++link.cursor.object;
            }
            score->MarkSystemChanged(sel.cursor.system, 0);
            // A negative result clears the head selection, since a head counts as selected from 0
            // upwards.
            sel.head = qint8(at >= 0 ? at : -1);
            if (noStep)
                score->finishDocChange(page, page, 0, false);
            else
                score->CloseUndoCmd(tr("Notenkopf einfügen"), page, page, 0);
        }
        // A negative playValue means silent entry.
        if (playValue >= 0)
            score->PlayChord(chord, playValue, reason);
        return;
    }

    // Until DoInsert takes the chord, this method owns it, so the early exits below have to delete
    // it.
    auto* chord = new NChord(zdNoteInputDuration(), zdNoteInputDots(), line, sign,
                             input ? input->curHeadShape() : 0);
    // Checked before prepareDocChange, so a refused pitch leaves the score and the selected range
    // as they were.
    if (!chord->ValidPitch(line, clef, key)) {
        delete chord;
        return;
    }
    score->prepareDocChange(true, false);
    // A selected voice range is replaced by the note. The deletion runs with noStep set, which
    // leaves the undo step open, so that undoing once brings the range back and removes the note.
    if (!sel.IsEmpty() && sel.Type(this) == TSelection::TypeVoiceRange) {
        if (deleteSelection(sel, true)) {
            sel.MakeValid(this);
            sel.ResetToStart(this);
        }
    }
    // Looked up again because the deletion may have removed the voice found at the top.
    voice = score->VoiceAt(sel.cursor);
    if (!voice) {
        // The deletion left no voice to enter into.
        delete chord;
        // The deletion is already part of the open step, so the step must be closed although no
        // note follows.
        score->CloseUndoCmd(tr("Note einfügen"), 0, INT_MAX, 0);
        return;
    }
    if (zdNoteInputPercussion(voice, clef))
        chord->noAutoXShift = true;
    score->DoInsert(sel.cursor, chord, insertFlag);
    sel.Reset();
    // Everything after the new note may shift, hence the open end of the page range; a negative
    // page is raised to 0.
    const int first = qMax(0, sel.cursor.GetPage(this));
    if (noStep)
        score->finishDocChange(first, INT_MAX, 0, false);
    else
        score->CloseUndoCmd(tr("Note einfügen"), first, INT_MAX, 0);
    // Reached for a newly inserted chord only. Adding or moving a head returned earlier, as it
    // does not use the dots.
    zdNoteInputNextDotState();
    if (playValue >= 0)
        score->PlayChord(chord, playValue, reason);
}

bool ZoreduvDoc::canInsertRest(const TSelection& sel) const
{
    // Accepts either a plain cursor or a range, which insertRest replaces.
    return sel.cursor.IsValidInputPos(this, TPos::InputNotes) && (sel.IsNormalCursor() || sel.anchor != sel.cursor);
}

void ZoreduvDoc::insertRest(TSelection& sel, bool barRest)
{
    if (!canInsertRest(sel))
        return;
    Score* score = m_score;
    // The range is deleted with noStep set, so that it shares one undo step with the rest. The
    // position is then tested again, because the deletion may leave the cursor where no note can
    // go; in that case the step closes with the deletion alone.
    if (sel.anchor != sel.cursor) {
        deleteSelection(sel, true);
        if (!canInsertRest(sel)) {
            score->CloseUndoCmd(tr("Pause einfügen"), 0, INT_MAX, 0);
            return;
        }
    }
    score->prepareDocChange(true, false);
    const int duration = zdNoteInputDuration();
    Rest* rest = nullptr;
    // The barRest flag has an effect for durations 0 and -1 only. With any other value, such as 2,
    // an ordinary rest with that duration and the current dots is made.
    if (barRest && (duration == 0 || duration == -1)) {
        // A rest filling one bar (two for a breve).
        rest = new Rest(2, 0);
        rest->SetNBars(duration == 0 ? 1 : 2);
    } else {
        rest = new Rest(duration, zdNoteInputDots());
    }
    // Fetched after the possible deletion, not before. For the whole rest handled next, the top
    // bit of verticalPos is kept and the low seven bits are set to 63.
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    // On a single-line stave a whole rest hangs below the line.
    if (rest->Step() == 0 && zdNoteInputSingleLine(voice))
        rest->verticalPos = quint8((rest->verticalPos & 0x80) | (64 - 1));
    score->DoInsert(sel.cursor, rest, false);
    sel.Reset();
    score->CloseUndoCmd(tr("Pause einfügen"), qMax(0, sel.cursor.GetPage(this)), INT_MAX, 0);
    zdNoteInputNextDotState();
}

bool ZoreduvDoc::canInsertFullRest(const TSelection& sel) const
{
    return sel.cursor.IsValidInputPos(this, TPos::InputNotes) && sel.IsNormalCursor();
}

void ZoreduvDoc::insertFullRest(TSelection& sel, const ScorePropsChordsFullRests& params)
{
    if (!canInsertFullRest(sel))
        return;
    Score* score = m_score;
    auto* rest = new Rest(2, 0);
    rest->SetNBars(params.nBars);
    // Any style other than 0 counts as the wide bar: it switches the common duration off and takes
    // the width from params. With style 0 params.width is ignored.
    const bool wideBar = params.barStyle != 0;
    rest->SetCommonDuration(!wideBar);
    // Translates the position number into a placement: 0 gives -1, 1 gives 1 and 2 gives 0.
    // Numbers outside the table also give 0.
    static const int placements[3] = {-1, 1, 0};
    rest->SetNumberPlacement(params.numberPos >= 0 && params.numberPos < 3 ? placements[params.numberPos] : 0);
    if (wideBar)
        rest->width = params.width;
    score->prepareDocChange(true, false);
    score->DoInsert(sel.cursor, rest, false);
    sel.Reset();
    // The dot state does not move on here, unlike in insertRest, because this rest is built
    // without the chosen dots.
    score->CloseUndoCmd(tr("Mehrtaktpause einfügen"), 0, INT_MAX, 0);
}

void ZoreduvDoc::getInsertFullRestParams(const TSelection&, ScorePropsChordsFullRests&) const
{
}

bool ZoreduvDoc::canInsertBreathsign(const TSelection& sel) const
{
    // The sign is attached to the object left of the cursor, so index 0 has nothing to take it.
    if (!sel.IsNormalCursor() || sel.cursor.object <= 0)
        return false;
    return zdNoteInputDurationalAt(m_score->VoiceAt(sel.cursor), sel.cursor.object - 1) != nullptr;
}

void ZoreduvDoc::insertBreathsign(TSelection& sel)
{
    if (!canInsertBreathsign(sel))
        return;
    Score* score = m_score;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    const int index = sel.cursor.object - 1;
    DurationalObj* obj = zdNoteInputDurationalAt(voice, index);
    score->prepareDocChange(true, false);
    // Created before InsertBreathSign, while the object is still unchanged.
    auto* cmd = new CmdEditNoteObj(score, voice, obj, index);
    cmd->SetCursors(sel.cursor, sel.cursor);
    obj->InsertBreathSign(score->useAutoPlacement);
    score->UpdateNoteObjNode(obj, nullptr);
    score->AddCommand(cmd);
    const int page = qMax(0, sel.cursor.GetPage(this));
    score->CloseUndoCmd(tr("Atemzeichen"), page, page, 0);
}

bool ZoreduvDoc::canRepeatChord(const TSelection& sel) const
{
    return sel.IsNormalCursor() && sel.cursor.object > 0
           && zdNoteInputChordAt(m_score->VoiceAt(sel.cursor), sel.cursor.object - 1) != nullptr;
}

void ZoreduvDoc::repeatChord(TSelection& sel, bool tie, int playValue, Zoreduv::PlayChordReason reason)
{
    if (!canRepeatChord(sel))
        return;
    Score* score = m_score;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    const int index = sel.cursor.object - 1;
    NChord* before = zdNoteInputChordAt(voice, index);
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditNoteObj(score, voice, before, index);
    cmd->SetCursors(sel.cursor, sel.cursor);
    score->AddCommand(cmd);

    // The clone supplies the pitches; ties, duration and dots are all set anew below. It is made
    // after the command for the old chord and before that chord's ties change.
    auto* copy = static_cast<NChord*>(before->CloneBasic());
    if (tie) {
        // The first argument is the tie from the previous chord, the second the tie to the next.
        // The old chord keeps its incoming tie and gains an outgoing one, while the copy gets the
        // incoming end.
        before->SetTies(before->TieFlag(false), true);
        copy->SetTies(true, false);
        score->UpdateNoteObjNode(before, nullptr);
    } else {
        // The copy is not tied to what follows the cursor, nor from the chord it repeats.
        copy->SetTies(false, false);
    }
    // The copy takes the value chosen for input, not that of the chord it repeats, so a chord can
    // be repeated with another length.
    copy->SetStep(zdNoteInputDuration());
    copy->SetNDots(zdNoteInputDots());
    if (zdNoteInputPercussion(voice, curClef(sel.cursor)))
        copy->noAutoXShift = true;
    score->DoInsert(sel.cursor, copy, false);
    sel.Reset();
    score->CloseUndoCmd(tie ? tr("Haltebogen") : tr("Note wiederholen"), qMax(0, sel.cursor.GetPage(this)),
                        INT_MAX, 0);
    zdNoteInputNextDotState();
    // Here 0 also plays, but is passed on as -1; a positive value goes through as it is and a
    // negative one stays silent.
    if (playValue >= 0)
        score->PlayChord(copy, playValue == 0 ? -1 : playValue, reason);
}

// The direction has no influence on this answer. Whether a value can really be halved or doubled
// is settled by StepDuration in makeDoubleHalf.
bool ZoreduvDoc::canMakeDoubleHalf(const TSelection& sel, bool) const
{
    if (sel.IsBackgr() || sel.IsDrawObj() || sel.lyricsMode)
        return false;
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    if (qualification.hasDurationals)
        return true;
    return sel.anchor == sel.cursor
           && zdNoteInputDurationalAt(m_score->VoiceAt(sel.cursor), sel.cursor.object) != nullptr;
}

void ZoreduvDoc::makeDoubleHalf(TSelection& sel, bool halve)
{
    if (!canMakeDoubleHalf(sel, halve))
        return;
    Score* score = m_score;
    TSelQualification qualification;
    sel.GetQualification(this, qualification);

    if (qualification.hasDurationals) {
        // A range halves and doubles straight, all or nothing.
        const TSelection ordered = zdChordOrderedSelection(this, sel);
        // A range uses -2 and 2, whereas the single object further down uses -1 and 1.
        const int kind = halve ? -2 : 2;
        const QVector<DurationalObj*> objects = zdNoteInputDurationals(this, ordered);
        if (objects.isEmpty())
            return;
        // With false StepDuration just tests, with true it changes. One refusing object ends the
        // method before prepareDocChange, so nothing has changed by then.
        for (DurationalObj* obj : objects) {
            if (!obj->StepDuration(kind, false))
                return;
        }
        const int first = ordered.anchor.system;
        const int last = ordered.cursor.system;
        score->prepareDocChange(true, false);
        auto* cmd = new CmdEditSelection(score, ordered);
        for (DurationalObj* obj : objects)
            obj->StepDuration(kind, true);
        score->AddCommand(cmd);
        score->UpdateSystemsNode(first, last);
        // The last system is left out because UpdateSystemsFrom starts with it: for systems 2 to
        // 4, the loop covers 2 and 3.
        for (int i = first; i < last; ++i) {
            if (System* system = score->System(i))
                system->SynchVoices(true, true);
        }
        const int lastLaidOut = score->UpdateSystemsFrom(last, false);
        const int firstPage = qMax(0, ordered.anchor.GetPage(this));
        // The new layout can reach beyond the selection, so the page range runs to the later of
        // the two systems. Without such a system it shrinks to the first page.
        const System* lastSystem = score->System(qMax(last, lastLaidOut));
        const int lastPage = lastSystem ? qMax(firstPage, lastSystem->page) : firstPage;
        score->CloseUndoCmd(halve ? tr("Notenwert verkleinern") : tr("Notenwert vergrößern"), firstPage, lastPage, 0);
        return;
    }

    VozOvudo* voice = score->VoiceAt(sel.cursor);
    DurationalObj* obj = zdNoteInputDurationalAt(voice, sel.cursor.object);
    const int kind = halve ? -1 : 1;
    if (!obj || obj->IsFiller() || !obj->StepDuration(kind, false))
        return;
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditNoteObj(score, voice, obj, sel.cursor.object);
    const TTime before = obj->Duration();
    obj->StepDuration(kind, true);
    const TTime after = obj->Duration();
    cmd->SetCursors(sel.cursor, sel.cursor);
    score->AddCommand(cmd);
    score->UpdateNoteObjNode(obj, nullptr);

    System* system = voice->stave ? voice->stave->system : nullptr;
    // Counts the voices of all staves in the system, as a voice that stands alone has nothing to
    // stay aligned with.
    int voices = 0;
    if (system) {
        for (const Stave* stave : system->staves)
            voices += stave->NVoices();
    }
    const ZoreduvInputState* input = zdNoteInputState();
    const bool alignOption = input && input->fillersActive().testFlag(Zoreduv::FillerOnDoubleHalf);
    const bool lengthened = int(after) > int(before);
    // Lengthening always aligns, shortening does so only with FillerOnDoubleHalf switched on.
    // Equal integer lengths leave nothing to balance.
    if (voices > 1 && (alignOption || lengthened) && int(after) != int(before)) {
        // The voice stays aligned with the others: freed time becomes rests, extra time is taken
        // from the filler rests that follow.
        TPos next = sel.cursor;
        ++next.object;
        // The times are brought up to date before obj->time is read below, and once more after the
        // rests have changed.
        voice->CalcTimes();
        if (lengthened) {
            TTime remaining = after - before;
            NoteObj* following = voice->GetNoteObj(next.object);
            // Extra time is taken from a filler directly after the object; any other object there
            // is left alone.
            if (following && following->IsFiller())
                score->ClearDurationAt(voice, next, remaining);
        } else {
            const TTime freed = before - after;
            NoteObj* following = voice->GetNoteObj(next.object);
            // An existing filler is enlarged rather than joined by a second one: if 4 units are
            // freed before a filler of 8, EditFillers is asked for 12.
            if (following && following->IsFiller()) {
                if (!score->EditFillers(next, following->Duration() + freed))
                    qDebug() << "ZoreduvDoc::makeDoubleHalf(): pDoc->EditFillers() returned 0";
            } else {
                // The new rests start where the shortened object now ends and fill the time up to
                // its old end.
                TTime start = obj->time + after;
                score->InsertRestsForDuration(next, freed, &start);
            }
        }
        voice->CalcTimes();
        system->SynchVoices(false, false);
    }
    const int lastLaidOut = score->UpdateSystemsFrom(sel.cursor.system, false);
    const int page = qMax(0, sel.cursor.GetPage(this));
    const System* lastSystem = score->System(qMax(sel.cursor.system, lastLaidOut));
    const int lastPage = lastSystem ? qMax(page, lastSystem->page) : page;
    score->CloseUndoCmd(halve ? tr("Notenwert verkleinern") : tr("Notenwert vergrößern"), page, lastPage, 0);
}

bool ZoreduvDoc::canDeleteSelection(const TSelection& sel) const
{
    if (sel.IsDrawObj())
        return true;
    if (sel.IsBackgr() || sel.lyricsMode)
        return false;
    const bool protect = editConstraints().testFlag(ProtectLeadingSignatures);
    VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    if (!voice)
        return false;
    // A bare cursor needs an object under it, so the position after the last object is refused.
    if (sel.anchor == sel.cursor) {
        if (sel.cursor.object >= voice->NNoteObjs())
            return false;
        if (protect && sel.cursor.object < sel.cursor.GetSignEnd(this))
            return false;
    } else if (protect && sel.anchor.system == sel.cursor.system && sel.anchor.object < sel.anchor.GetSignEnd(this)
               && sel.cursor.object < sel.cursor.GetSignEnd(this)) {
        // A range is refused when both ends lie within the leading signatures of one system; one
        // that reaches beyond them may take signatures along.
        return false;
    }
    // A single head can go only if another one remains: two heads allow it, one does not.
    if (sel.head >= 0) {
        const NChord* chord = zdNoteInputChordAt(voice, sel.cursor.object);
        return chord && chord->NHeads() >= 2;
    }
    return true;
}

// With noStep the undo step stays open and the caller has to close it, as insertChromaticNote and
// insertRest do. False means the selection may not be deleted, or for a range whatever
// DeleteSelection reports.
bool ZoreduvDoc::deleteSelection(TSelection& sel, bool noStep)
{
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setLastError(QString());
    if (!canDeleteSelection(sel))
        return false;
    Score* score = m_score;
    if (!sel.IsEmpty())
        return score->DeleteSelection(sel, noStep, false);
    score->prepareDocChange(true, false);
    score->DoDelete(sel.cursor, false);
    const ZoreduvInputState* input = zdNoteInputState();
    if (input && input->fillersActive().testFlag(Zoreduv::FillerOnDelete)) {
        // The cursor goes to the object that followed the deleted one (the voice end when none did).
        VozOvudo* voice = score->VoiceAt(sel.cursor);
        // An index past the end is pulled back to NNoteObjs, the position after the last object.
        if (voice)
            sel.cursor.object = qMin(sel.cursor.object, voice->NNoteObjs());
        sel.Reset();
    }
    if (!noStep)
        score->CloseUndoCmd(tr("Note löschen"), qMax(0, sel.cursor.GetPage(this)), INT_MAX, 0);
    return true;
}

bool ZoreduvDoc::canDeleteNoteLeft(const TSelection& sel) const
{
    if (sel.IsBackgr())
        return false;
    if (!sel.IsEmpty())
        return canDeleteSelection(sel);
    const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    // The object to delete is at cursor.object - 1. Index 0 therefore has no target, while the
    // position after the last object is allowed.
    if (!voice || sel.cursor.object < 1 || sel.cursor.object > voice->NNoteObjs())
        return false;
    // Tests the object to the left, not the cursor: with a signature end of 3, cursor 3 targets
    // index 2 and is refused, while cursor 4 targets index 3 and passes.
    return !(editConstraints().testFlag(ProtectLeadingSignatures) && sel.cursor.object - 1 < sel.cursor.GetSignEnd(this));
}

void ZoreduvDoc::deleteNoteLeft(TSelection& sel)
{
    if (!canDeleteNoteLeft(sel))
        return;
    if (!sel.IsEmpty()) {
        deleteSelection(sel, false);
        return;
    }
    Score* score = m_score;
    // The cursor steps onto the object first, because DoDelete removes what stands at the cursor.
    --sel.cursor.object;
    score->MakeValid(sel.cursor);
    score->prepareDocChange(true, false);
    score->DoDelete(sel.cursor, false);
    sel.Reset();
    score->CloseUndoCmd(tr("Note löschen"), qMax(0, sel.cursor.GetPage(this)), INT_MAX, 0);
}
