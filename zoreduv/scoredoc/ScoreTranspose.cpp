// Transposing: one chord by steps along its ties, a selection as a whole
// (chords by steps, intervals or chromatic steps, voices with their keys), and
// the two passes over sections and note selections that test every voice
// before any of them moves.
#include "scoredoc/Score.h"

#include "base/DiatonicNote.h"
#include "base/Interval.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/TSelNotesIteratorSec.h"
#include "model/TVoicesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/TransposeJob.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <memory>

namespace {

// One voice range of a transposition pass.
struct ScoreTransposeRange
{
    // The range is half open: first is included, end is not, so end may equal the voice's object
    // count. The voice is only borrowed.
    VozOvudo* voice = nullptr;
    int first = 0;
    int end = 0;
    bool continues = false;   // the voice does not lie in the selection's last system
};

// Staves that transposition leaves alone (percussion and the like).
bool scoreTransposeExcluded(const Stave* stave)
{
    // A null stave counts as excluded. TransposeSelection relies on this, as it uses the stave
    // pointer right after this test.
    return !stave || stave->IsPercussion();
}

// A stave or voice that the single-part view hides, unless the caller includes them.
bool scoreTransposeHidden(const Score* score, const Stave* stave, int voice, bool allVoices)
{
    // Suppression matters only in the single-part layout; otherwise everything counts as shown.
    if (allVoices || !score->layout.singlePart)
        return false;
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    if (!layout)
        return false;
    // A voice of -1 asks about the stave alone. The upper bound keeps a voice beyond the slots
    // from reading past voiceSuppressed.
    return layout->suppressSingle || (voice >= 0 && voice < CStaveLayout::NVoiceSlots && layout->voiceSuppressed[voice]);
}

// Finds the stave and the voice number through the object's own voice. An object without a voice
// or stave has no layout to consult and counts as shown.
bool scoreTransposeObjHidden(const Score* score, const NoteObj* obj, bool allVoices)
{
    const VozOvudo* voice = obj->voice;
    const Stave* stave = voice ? voice->stave : nullptr;
    return scoreTransposeHidden(score, stave, stave ? stave->voices.indexOf(const_cast<VozOvudo*>(voice)) : -1,
                                allVoices);
}

// The chord's interval test; besides the staff range the chord checks, every moved head stays inside
// MIDI 0..127.
bool scoreTransposeIntervalFits(const NChord* chord, const Interval& interval)
{
    // The chord's own test comes first, so the loop below only adds the pitch limit.
    if (!chord->CanTransposeInterval(interval))
        return false;
    // One head out of range refuses the whole chord: if two moved heads land on 120 and 128, the
    // second makes the result false. The heads themselves are not changed here.
    for (int i = 0; i < chord->NHeads(); ++i) {
        const NoteHead& head = chord->heads[i];
        const DiatonicNote moved = interval.Transpose(DiatonicNote(head.Pitch(), head.Alter()), true);
        const int c = Clef::ChromaticAtLine(chord->clef, chord->key.Code(), moved.Step(), moved.Alteration());
        if (c < 0 || c > 127)
            return false;
    }
    return true;
}

const Stave* scoreTransposeStaveOf(const NoteObj* obj)
{
    return obj->voice ? obj->voice->stave : nullptr;
}

// A given interval decides the kind of move, and semitones and modeFlag are then ignored; a null
// interval selects the move by steps. Callers run this with checkOnly set first and without it
// only after success.
bool scoreTransposeVoiceRange(const ScoreTransposeRange& r, const Interval* interval, int semitones, bool modeFlag,
                              bool checkOnly)
{
    return interval ? r.voice->Transpose(r.first, r.end, *interval, checkOnly)
                    : r.voice->TransposeSteps(r.first, r.end, semitones, modeFlag ? 1 : 0, checkOnly);
}

// The objects a selection covers, in the iterator's order (a selected head covers its chord).
QVector<NoteObj*> scoreTransposeObjects(const TSelection& sel, const ZoreduvDoc* doc)
{
    // Works on a copy. A single selected head has anchor and cursor on the same object, which
    // would be an empty range; moving the cursor from 5 to 6 makes the range cover object 5.
    TSelection walk = sel;
    if (walk.head >= 0 && walk.anchor == walk.cursor)
        ++walk.cursor.object;
    QVector<NoteObj*> out;
    std::unique_ptr<TSelNotesIterator> it(walk.CreateNotesIterator(doc));
    for (; it && !it->IsDone(); it->Advance()) {
        if (NoteObj* obj = it->Item())
            out << obj;
    }
    return out;
}

// The selection whose systems a snapshot keeps: for single notes the span of their systems.
TSelection scoreTransposeSnapshotSel(const TSelection& sel)
{
    // Without single notes the selection is returned as it is. With anchor and cursor in system 2
    // and notes in systems 1 and 4, the result runs from the note in 1 to the note in 4.
    TSelection range = sel;
    for (const TPos& p : sel.notes) {
        if (p.system < range.anchor.system)
            range.anchor = p;
        if (p.system > range.cursor.system)
            range.cursor = p;
    }
    return range;
}

// Restores the members of a job that a transposition may change on the way.
struct ScoreTransposeJobGuard
{
    explicit ScoreTransposeJobGuard(TransposeJob& j)
        : job(j), mode(j.mode), semitones(j.semitones), intervalB(j.intervalB), intervalC(j.intervalC)
    {}
    // Runs on every way out of Transpose, so the values put in for the unison job do not remain
    // after a refusal either.
    ~ScoreTransposeJobGuard()
    {
        job.mode = mode;
        job.semitones = semitones;
        job.intervalB = intervalB;
        job.intervalC = intervalC;
    }
    // Held by reference, so the job must outlive the guard.
    TransposeJob& job;
    int mode;
    int semitones;
    int intervalB;
    int intervalC;
};

} // namespace

// Moves a chord and then follows its ties through the voice, adding one command per chord. True
// means only that the last chord is still tied when the voice ends, so the caller has to go on in
// the next system. False covers a finished chain as well as a refused move, so it must not be read
// as a plain failure.
bool Score::ShiftChordPitch(TSelection sel, VozOvudo* voice, NChord* chord, bool chromatic, int steps)
{
    while (voice && chord) {
        const int index = voice->INoteObj(chord);
        // The chord does not belong to this voice, so there is no position to record or to
        // continue from.
        if (index < 0)
            return false;
        // Created before the pitch changes, and deleted again if the chord cannot move by these
        // steps.
        auto* cmd = new CmdEditNoteObj(this, voice, chord, index);
        if (!(chromatic ? chord->CanTransposeChromatic(steps) : chord->CanTransposeDiatonic(steps))) {
            delete cmd;
            return false;
        }
        if (chromatic)
            chord->TransposeChromatic(steps, false);
        else
            chord->TransposeDiatonic(steps, false);
        cmd->SetCursors(sel.cursor, sel.cursor);
        AddCommand(cmd);
        UpdateNoteObjNode(chord, nullptr);
        if (const ::System* sys = voice->stave ? voice->stave->system : nullptr)
            MarkSystemChanged(sys->FindIndex(), 0);

        if (!chord->TieFlag(true))
            return false;
        // The tie leads to the next note of the voice (signatures, barlines and filler rests aside).
        const NoteObj* next = nullptr;
        // With a chord followed by a barline, a filler rest and another chord, the search passes
        // over the two objects between and stops at the second chord. A real rest also stops it,
        // and then fails the chord test below.
        for (int i = index + 1; i < voice->NNoteObjs() && !next; ++i) {
            const NoteObj* obj = voice->GetNoteObj(i);
            if (obj->IsDurational() && !obj->IsFiller())
                next = obj;
        }
        if (!next)
            return true;   // still tied at the voice's end: the caller goes on in the next system
        // Both ends must agree on the tie: the note found has to be a chord with its own
        // TieFlag(false) set. Otherwise the chain ends here.
        if (next->Type() != NoteObj::TypeChord || !static_cast<const NChord*>(next)->TieFlag(false))
            return false;
        chord = static_cast<NChord*>(const_cast<NoteObj*>(next));
        // The cursor follows the chain, so the next command records the chord it really changes.
        sel.cursor.object = voice->INoteObj(chord);
    }
    return false;
}

// Translates a position into an object index of another voice, going by time and order because the
// voices need not hold the same number of objects. Without a voice at pos, or without a target
// voice, the result is 0.
int Score::IndexInVoiceAt(const VozOvudo* voice, const TPos& pos) const
{
    const VozOvudo* own = VoiceAt(pos);
    if (!voice || !own)
        return 0;
    if (voice == own)
        return pos.object;
    if (const NoteObj* obj = own->GetNoteObj(pos.object))
        return voice->INoteObjAt(obj->time, obj->Order());
    // The position lies behind the last object of its own voice, so that voice's end time is
    // looked up instead.
    return voice->INoteObjAt(own->endTime, 7);
}

// Transposes one time span in all shown, non-excluded voices of a single system, the one the
// cursor is in. Voice ranges are found by time, since the same moment has a different index in
// each voice. False means that no voice was moved.
bool Score::TransposeSection(const TSelection& sel, bool allVoices, const Interval* interval, int semitones,
                             bool modeFlag)
{
    const TSelNotesIteratorSec section(this, sel.anchor, sel.cursor);
    const ::System* system = System(sel.cursor.system);
    // Without the system there is nothing to move, and this counts as success.
    if (!system)
        return true;
    QVector<ScoreTransposeRange> ranges;
    for (Stave* stave : system->staves) {
        if (scoreTransposeExcluded(stave))
            continue;
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (scoreTransposeHidden(this, stave, v, allVoices))
                continue;
            ScoreTransposeRange r;
            r.voice = stave->GetVoice(v);
            r.first = r.voice->INoteObjAt(section.MinTime(), -1);
            r.end = r.voice->INoteObjAt(section.MaxTime(), 7);
            ranges << r;
        }
    }
    // All ranges are tested before the second loop moves the first one, so a refusal in the last
    // voice cannot leave the others transposed.
    for (const ScoreTransposeRange& r : qAsConst(ranges)) {
        if (!scoreTransposeVoiceRange(r, interval, semitones, modeFlag, true))
            return false;
    }
    for (const ScoreTransposeRange& r : qAsConst(ranges))
        scoreTransposeVoiceRange(r, interval, semitones, modeFlag, false);
    return true;
}

// Transposes the voices a selection covers, possibly across several systems, and skips excluded
// and hidden ones. False is returned only from the test pass, before any voice has moved.
bool Score::TransposeSelection(const TSelection& sel, bool allVoices, const Interval* interval, int semitones,
                               bool modeFlag)
{
    // The ranges are fixed before anything moves: a key put into one voice shifts its own indexes.
    QVector<ScoreTransposeRange> ranges;
    std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(this, sel));
    for (; voices && !voices->IsDone(); voices->Advance()) {
        VozOvudo* voice = voices->ItemVoice();
        const Stave* stave = voice ? voice->stave : nullptr;
        if (!voice || scoreTransposeExcluded(stave)
            || scoreTransposeHidden(this, stave, stave->voices.indexOf(voice), allVoices))
            continue;
        ScoreTransposeRange r;
        r.voice = voice;
        // Only the first system is cut at the anchor and only the last at the cursor. For a
        // selection from system 1 to 3, voices in system 2 run from 0 to their object count.
        r.first = voices->AtStartSystem() ? IndexInVoiceAt(voice, sel.anchor) : 0;
        r.end = voices->AtEndSystem() ? IndexInVoiceAt(voice, sel.cursor) : voice->NNoteObjs();
        // The two ends are looked up separately and can come out in descending order; the range
        // must ascend.
        if (r.end < r.first)
            std::swap(r.first, r.end);
        r.continues = !voices->AtEndSystem();
        ranges << r;
    }
    for (const ScoreTransposeRange& r : qAsConst(ranges)) {
        // Set anew for each range before its voice is called, in the test as well as in the move,
        // and cleared on both ways out.
        isTransposing = r.continues;
        if (!scoreTransposeVoiceRange(r, interval, semitones, modeFlag, true)) {
            isTransposing = false;
            return false;
        }
    }
    for (const ScoreTransposeRange& r : qAsConst(ranges)) {
        isTransposing = r.continues;
        scoreTransposeVoiceRange(r, interval, semitones, modeFlag, false);
        // The times are calculated again once the voice has moved, since keys may have been put
        // into it.
        r.voice->CalcTimes();
    }
    isTransposing = false;
    return true;
}

// Runs a whole transposition job: tests first, then moves, then lays out the systems and mends the
// job's selection. False means that a test refused and no note has moved. An empty stepName leaves
// out the undo snapshot and the undo step.
bool Score::Transpose(TransposeJob& job, const QString& stepName)
{
    const ScoreTransposeJobGuard guard(job);
    const ZoreduvDoc* doc = zoreduvDoc;
    TSelection S = job.sel;
    // S is turned into forward order while job.sel keeps its direction. The flag is needed at the
    // end to tell which end of job.sel is the earlier one.
    const bool jobReversed = S.IsReverse(doc);
    if (jobReversed)
        S.Reverse();

    // 1.
    CmdEditSelection* snapshot = nullptr;
    // The snapshot has to be taken before anything moves. It stays in this function's hands until
    // AddCommand, so the refusal path must delete it.
    if (!stepName.isEmpty()) {
        prepareDocChange(true, false);
        snapshot = new CmdEditSelection(this, scoreTransposeSnapshotSel(S));
    }
    // 2. The unison job.
    if (job.kind == TransposeJob::KindUnison) {
        // The unison job runs through the chord branch with a zero interval. With useSteps off,
        // the chords use the interval test and the interval move.
        job.mode = TransposeJob::ModeChords;
        job.useSteps = false;
        job.semitones = 0;
        job.intervalB = Interval::PERFECT;
        job.intervalC = 0;
    }
    // The direction goes into the sign here, so 3 semitones down become -3; the interval takes the
    // direction as a separate argument.
    const int signedSemitones = job.down ? -job.semitones : job.semitones;
    const Interval interval(job.intervalC, job.intervalB, !job.down);
    // 3. The musical objects whose attached drawing objects follow; they move only once every test passed.
    QVector<NoteObj*> musical;
    // Collected as pointers, because the indexes in S may no longer fit once keys have been put
    // in.
    if (job.mode == TransposeJob::ModeVoices || job.mode == TransposeJob::ModeChords) {
        for (NoteObj* obj : scoreTransposeObjects(S, doc)) {
            if (obj->IsMusical())
                musical << obj;
        }
    }

    // 4.
    int T = S.Type(doc);
    // With scope 3, a selection inside one system is widened to all of it, from the first object
    // of the first voice to the end of the last voice. Only the local S changes. Head and single
    // notes are cleared so that the selection counts as a plain range, and T is set by hand to
    // reach the matching case below.
    if (job.scope == 3 && S.anchor.system == S.cursor.system && System(S.anchor.system)
        && System(S.anchor.system)->NStaves() > 0) {
        const ::System* sys = System(S.anchor.system);
        const int lastStave = sys->NStaves() - 1;
        const int lastVoice = sys->GetStave(lastStave)->NVoices() - 1;
        S.anchor.SetPos(S.anchor.system, 0, 0, 0, 0, 0, 0);
        S.cursor.SetPos(S.anchor.system, lastStave, lastVoice,
                        sys->GetStave(lastStave)->GetVoice(lastVoice)->NNoteObjs(), 0, 0, 0);
        S.head = -1;
        S.notes.clear();
        T = 5;
    }

    bool ok = true;
    if (job.mode == TransposeJob::ModeChords || job.mode == TransposeJob::ModeChromatic) {
        // 5. and 6. Chords: every chord is tested before any of them moves.
        const bool chromatic = job.mode == TransposeJob::ModeChromatic;
        // The field holds one less than the number of steps: a stored 2 means 3 steps, or -3 with
        // chromDown.
        const int n = job.chromDown ? -(job.chromStepsMinus1 + 1) : job.chromStepsMinus1 + 1;
        QVector<NChord*> chords;
        // Hidden chords are left out before the test, so they can neither move nor cause a
        // refusal.
        for (NoteObj* obj : scoreTransposeObjects(S, doc)) {
            if (!obj->IsChord() || scoreTransposeObjHidden(this, obj, job.allVoices))
                continue;
            // A range picked inside one voice is transposed even on an excluded stave.
            if (!chromatic && T != TSelection::TypeVoiceRange && scoreTransposeExcluded(scoreTransposeStaveOf(obj)))
                continue;
            chords << static_cast<NChord*>(obj);
        }
        for (NChord* chord : qAsConst(chords)) {
            // These three choices must match those of the move below; otherwise a chord would be
            // tested for one kind of move and given another.
            const bool possible = chromatic      ? chord->CanTransposeChromatic(n)
                                  : job.useSteps ? chord->CanTransposeDiatonic(signedSemitones)
                                                 : scoreTransposeIntervalFits(chord, interval);
            if (!possible) {
                ok = false;
                break;
            }
        }
        if (ok) {
            for (NChord* chord : qAsConst(chords)) {
                if (chromatic)
                    chord->TransposeChromatic(n, false);
                else if (job.useSteps)
                    chord->TransposeDiatonic(signedSemitones, false);
                else
                    chord->TransposeInterval(interval, false);
            }
        }
    } else if (job.mode == TransposeJob::ModeVoices) {
        // 7. and 8. Voices with their keys.
        const bool byInterval = job.chromaticMode == 0;
        // Mode 0 hands the interval on. Modes 1 and 2 hand on null, which makes
        // scoreTransposeVoiceRange go by semitones, with the flag set for mode 1 only.
        const Interval* by = byInterval ? &interval : nullptr;
        const bool modeFlag = job.chromaticMode == 1;
        if (byInterval || job.chromaticMode == 1 || job.chromaticMode == 2) {
            // Tests and moves a single voice range. A missing voice, an excluded stave where that
            // is checked, or a failed test returns false before the move.
            auto voiceRange = [&](VozOvudo* voice, int first, int end, bool checkExclusion) {
                ScoreTransposeRange r;
                r.voice = voice;
                r.first = first;
                r.end = end;
                if (!voice || (checkExclusion && scoreTransposeExcluded(voice->stave))
                    || !scoreTransposeVoiceRange(r, by, signedSemitones, modeFlag, true))
                    return false;
                scoreTransposeVoiceRange(r, by, signedSemitones, modeFlag, false);
                return true;
            };
            // For a block, one excluded stave refuses the whole job, whereas the system cases let
            // TransposeSelection pass over such staves.
            auto anyExcluded = [&]() {
                std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(this, S));
                for (; voices && !voices->IsDone(); voices->Advance()) {
                    const VozOvudo* voice = voices->ItemVoice();
                    if (voice && scoreTransposeExcluded(voice->stave))
                        return true;
                }
                return false;
            };
            // Switches on T instead of asking S again, because the widening above sets T itself.
            switch (T) {
            case TSelection::TypeHead:
                // Covers exactly the one object under the cursor, and the exclusion test is off: a
                // picked head moves on an excluded stave too.
                ok = voiceRange(VoiceAt(S.cursor), S.cursor.object, S.cursor.object + 1, false);
                break;
            case TSelection::TypeVoiceRange:
                ok = voiceRange(VoiceAt(S.anchor), qMin(S.anchor.object, S.cursor.object),
                                qMax(S.anchor.object, S.cursor.object), true);
                break;
            case TSelection::TypeSystem:
                ok = TransposeSection(S, job.allVoices, by, signedSemitones, modeFlag);
                break;
            case TSelection::TypeLayoutStaves: {
                // Here the stave at the cursor decides: if it is excluded or missing, the job is
                // refused.
                const VozOvudo* end = VoiceAt(S.cursor);
                ok = end && !scoreTransposeExcluded(end->stave)
                     && TransposeSelection(S, job.allVoices, by, signedSemitones, modeFlag);
                break;
            }
            case TSelection::TypeBlock:
                ok = !anyExcluded() && TransposeSelection(S, job.allVoices, by, signedSemitones, modeFlag);
                break;
            case 5:
            case TSelection::TypeSystems:
                ok = TransposeSelection(S, job.allVoices, by, signedSemitones, modeFlag);
                break;
            case TSelection::TypeNotesMulti:
                if (byInterval) {
                    // Single notes, each in its voice at its own place; found again by object, as keys
                    // put in before them shift their indexes.
                    QVector<NoteObj*> notes;
                    // Two selected heads of one chord lead to the same object. The contains test
                    // keeps it in the list once, so the chord is not moved twice.
                    for (const TPos& p : qAsConst(S.notes)) {
                        const VozOvudo* voice = VoiceAt(p);
                        NoteObj* obj = voice ? voice->GetNoteObj(p.object) : nullptr;
                        if (obj && !scoreTransposeExcluded(voice->stave) && !notes.contains(obj))
                            notes << obj;
                    }
                    // Every note is tested first, so a note that cannot move changes none.
                    for (NoteObj* obj : qAsConst(notes)) {
                        const int i = obj->voice->INoteObj(obj);
                        ok = ok && obj->voice->Transpose(i, i + 1, interval, true);
                    }
                    for (NoteObj* obj : qAsConst(notes)) {
                        // Looked up again for each note, as the move before it may have put a key
                        // into the same voice.
                        const int i = obj->voice->INoteObj(obj);
                        if (ok)
                            obj->voice->Transpose(i, i + 1, interval, false);
                    }
                }
                break;
            default:
                break;
            }
        }
    }

    if (!ok) {
        // 10.
        delete snapshot;
        return false;
    }
    // 3., after the tests (see above).
    // The attached objects follow: transposable ones show the variant of the new root.
    for (NoteObj* obj : qAsConst(musical))
        obj->Transpose(signedSemitones);

    // 9.
    const TSelection kept = S;
    // Both ends are limited to existing systems: with 5 systems, a span from 2 to 7 becomes 2 to
    // 4.
    const int firstSystem = qMax(0, qMin(kept.anchor.system, kept.cursor.system));
    const int lastSystem = qMin(NSystems() - 1, qMax(kept.anchor.system, kept.cursor.system));
    // Scope 2 with wholeScoreUpdate lays out every system instead of just the selected span.
    const bool whole = job.wholeScoreUpdate && job.scope == 2;
    const int layoutFirst = whole ? 0 : firstSystem;
    const int layoutLast = whole ? NSystems() - 1 : lastSystem;
    for (int i = layoutFirst; i <= layoutLast; ++i)
        systems.at(i)->SynchVoices(false, false);
    // The object count may differ after the layout, so the cursor is limited before S is walked
    // again.
    if (const VozOvudo* voice = VoiceAt(S.cursor))
        S.cursor.object = qMin(S.cursor.object, voice->NNoteObjs());
    for (NoteObj* obj : scoreTransposeObjects(S, doc))
        obj->AdjustDrawObjs();
    // Keys put into the voices shift the old indexes, so both ends are found again by the job's
    // start and end times. The earlier time goes to the cursor if the job's selection was
    // reversed.
    if (job.mode == TransposeJob::ModeVoices) {
        TPos& startPos = jobReversed ? job.sel.cursor : job.sel.anchor;
        TPos& endPos = jobReversed ? job.sel.anchor : job.sel.cursor;
        if (const VozOvudo* voice = VoiceAt(startPos))
            startPos.object = voice->INoteObjAt(job.startTime, -1);
        if (const VozOvudo* voice = VoiceAt(endPos))
            endPos.object = voice->INoteObjAt(job.endTime, -1);
    }
    // Falls back in stages: first to the start of the document, then to a null selection, and
    // finally to a stave that is not suppressed.
    if (!job.sel.IsPosValid(doc))
        job.sel.ResetToStart(doc);
    if (!job.sel.IsPosValid(doc))
        job.sel.SetNull();
    if (!job.sel.IsPosValid(doc)) {
        if (const ::System* sys = System(job.sel.anchor.system)) {
            int stave = job.sel.anchor.stave;
            // With staves 0 and 1 suppressed and the anchor on 0, this stops at stave 2.
            while (stave < sys->NStaves() && sys->IsStaveSuppressed(stave))
                ++stave;
            job.sel.anchor.stave = stave;
            job.sel.cursor = job.sel.anchor;
        }
    }
    UpdateSystemsNode(layoutFirst, layoutLast);
    if (snapshot) {
        // From here on the command belongs to the score. The pages come from kept, because job.sel
        // may have been reset by now.
        AddCommand(snapshot);
        CloseUndoCmd(stepName, kept.anchor.GetPage(doc), kept.cursor.GetPage(doc), 0);
    }
    return true;
}
