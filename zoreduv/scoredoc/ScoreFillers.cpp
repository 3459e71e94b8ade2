// Single insertion and deletion that keep the voices of a system equally long
// with invisible filler rests, and the filler operations they are built from.
// Every change goes through a command of the open undo step.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/Tuplet.h"
#include "model/DurationalObj.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/CmdDelete.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdInsert.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QtDebug>

namespace {

// The library-wide filler conditions; without a library instance the default set.
Zoreduv::FillerConditions scoreFillersConditions()
{
    const LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->input().fillersActive() : Zoreduv::FillerConditions(15);
}

// One note value for t: false when none fits. exact tells whether it is t itself.
bool scoreFillersNoteValue(const TTime& t, int& step, int& dots, Tuplet& tuplet, bool& exact)
{
    // The outputs are reset first, so they are defined even when false is returned. True with
    // exact false is still a success: the caller writes the value found and goes on with the
    // remainder.
    TTime value = t;
    step = dots = 0;
    tuplet = Tuplet();
    exact = false;
    if (!value.IsPositive() || value.IsInfinite())
        return false;
    return value.TTimeToStepDot(step, dots, &tuplet, &exact);
}

// Whether t is exactly one note value.
bool scoreFillersIsOneValue(const TTime& t)
{
    int step = 0;
    int dots = 0;
    Tuplet tuplet;
    bool exact = false;
    return scoreFillersNoteValue(t, step, dots, tuplet, exact) && exact;
}

Rest* scoreFillersRest(Rest* r)
{
    r->SetFiller(true);
    r->SetInvisible(true);
    return r;
}

// These objects reach the filler handling of DoInsert although they are not durational: a filler
// lying across the insertion point must be split around them.
bool scoreFillersIsSign(const NoteObj* obj)
{
    const int type = obj->Type();
    return type == NoteObj::TypeExplicitBarline || type == NoteObj::TypeKey || type == NoteObj::TypeMeter;
}

} // namespace

// Writes rests at pos until the duration is used up and leaves pos.object behind the last one. A
// length of 5/8, if a half is found first, leaves 1/8 for the next round. With start given, each
// rest gets its time at once; without it the times wait for the next CalcTimes. False can come
// after some rests have already been inserted.
bool Score::InsertRestsForDuration(TPos& pos, const TTime& duration, TTime* start)
{
    VozOvudo* voice = VoiceAt(pos);
    if (!voice)
        return false;
    TTime left = duration;
    TTime at = start ? *start : TTime();
    for (;;) {
        int step = 0;
        int dots = 0;
        Tuplet tuplet;
        bool exact = false;
        if (!scoreFillersNoteValue(left, step, dots, tuplet, exact))
            return false;
        Rest* r = scoreFillersRest(new Rest(step, dots));
        if (tuplet.IsIrregular())
            r->SetTuplet(tuplet);
        if (start)
            r->time = at;
        // Measured on the rest itself, with dots and tuplet, because that is the length really
        // used up.
        const TTime length = r->Duration();
        if (!DoCommand(new CmdInsert(voice, pos, r)))
            return false;
        ++pos.object;
        if (exact)
            return true;
        left -= length;
        at += length;
    }
}

// Gives the rest at pos a new length, adding further fillers behind it when one note value is not
// enough, and leaves pos.object behind the last of them. Only the type is tested here, so callers
// must make sure that the rest is a filler.
bool Score::EditFillers(TPos& pos, const TTime& value)
{
    VozOvudo* voice = VoiceAt(pos);
    NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    if (!obj || obj->Type() != NoteObj::TypeRest)
        return false;
    int step = 0;
    int dots = 0;
    Tuplet tuplet;
    bool exact = false;
    if (!scoreFillersNoteValue(value, step, dots, tuplet, exact))
        return false;
    auto* rest = static_cast<Rest*>(obj);
    // Must be created before the setters run, as this is the last moment the old values of the
    // rest exist.
    AddCommand(new CmdEditNoteObj(this, voice, rest, pos.object));
    changeOpen = true;
    // Clears the bar count, so that the length follows from step, dots and tuplet and no longer
    // from the meter.
    rest->SetNBars(0);
    rest->SetStep(step);
    rest->SetNDots(dots);
    rest->SetTuplet(tuplet);
    UpdateNoteObjNode(rest, nullptr);
    MarkSystemChanged(pos.system, 0);
    ++pos.object;
    if (exact)
        return true;
    TTime start = rest->time + rest->Duration();
    // The rest keeps its time, so the remainder starts directly behind its new length.
    return InsertRestsForDuration(pos, value - rest->Duration(), &start);
}

// Takes up to remaining out of the fillers from pos on and lowers remaining by what it got.
// Callers read the progress from remaining, because the return value stays false when a filler was
// merely shortened. The first object is not tested for being a filler; the callers in DoInsert do
// that.
bool Score::ClearDurationAt(VozOvudo* voice, TPos& pos, TTime& remaining)
{
    bool result = false;
    NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    if (!obj)
        return false;
    TTime d = obj->Duration();
    while (int(remaining) >= int(d)) {
        remaining -= d;
        // For a filler, DoDelete neither adds a replacement nor touches other voices. The next
        // object moves up to the same index, so pos stays.
        DoDelete(pos, true);
        result = true;
        obj = voice->GetNoteObj(pos.object);
        if (!obj || !obj->IsFiller()) {
            // A zero length makes the test after the loop return, with the uncleared part still in
            // remaining.
            d = TTime();
            break;
        }
        d = obj->Duration();
    }
    if (int(remaining) >= int(d))
        return result;
    auto* rest = obj->Type() == NoteObj::TypeRest ? static_cast<Rest*>(obj) : nullptr;
    // The rest is longer than what is wanted and keeps the difference: a half with 1/8 remaining
    // becomes 3/8.
    if (!rest || rest->NBars() < 2) {
        EditFillers(pos, d - remaining);
        remaining = TTime();
        return result;
    }
    // A rest of several bars gives up one bar; the part of that bar not consumed stays as fillers.
    const TTime bar(rest->meter.Word());
    AddCommand(new CmdEditNoteObj(this, voice, rest, pos.object));
    changeOpen = true;
    rest->SetNBars(rest->NBars() - 1);
    UpdateNoteObjNode(rest, nullptr);
    MarkSystemChanged(pos.system, 0);
    // With a 4/4 bar and 1/4 remaining, fillers of 3/4 are placed in front of the reduced rest.
    // With 5/4 remaining the whole bar goes and 1/4 stays for the caller's next round.
    if (int(remaining) < int(bar)) {
        if (InsertRestsForDuration(pos, bar - remaining, nullptr)) {
            result = true;
            remaining = TTime();
        }
    } else {
        remaining -= bar;
    }
    return result;
}

// Takes the span out of every voice but the one at pos, which works only where fillers cover it
// completely. A refusal can come after earlier voices were handled, so DoDelete first runs it with
// apply false, which changes no objects, and repeats it with apply true only if that succeeds.
bool Score::ClearSpanInOtherVoices(const TPos& pos, const TTime& start, const TTime& duration, bool apply)
{
    if (pos.system < 0 || pos.system >= systems.size())
        return false;
    ::System* system = systems.at(pos.system);
    const TTime end = start + duration;
    for (int s = 0; s < system->NStaves(); ++s) {
        Stave* stave = system->GetStave(s);
        for (int w = 0; w < stave->NVoices(); ++w) {
            if (s == pos.stave && w == pos.voice)
                continue;
            VozOvudo* voice = stave->GetVoice(w);
            // The search and all comparisons below use the stored times, so they must be current.
            // CalcTimes is not called here again until the voice is finished: the remaining
            // fillers are compared by their times from before the edits.
            voice->CalcTimes();
            TPos at(pos.system, s, w, voice->INoteObjAt(start, 7), 0, 0, 0);
            const NoteObj* first = voice->GetNoteObj(at.object);
            if (!first || !first->IsFiller())
                return false;
            bool changed = false;
            bool reached = false;
            for (;;) {
                NoteObj* obj = voice->GetNoteObj(at.object);
                if (!obj || !obj->IsFiller())
                    break;
                const TTime fStart = obj->time;
                const TTime fEnd = fStart + obj->Duration();
                if (int(fEnd) <= int(start)) {
                    ++at.object;
                    continue;
                }
                if (int(fEnd) > int(end)) {
                    // The filler reaching beyond the span keeps its parts outside the span.
                    TTime kept = fEnd - end;
                    if (int(fStart) < int(start))
                        kept += start - fStart;
                    if (!scoreFillersIsOneValue(kept))
                        return false;
                    if (apply) {
                        EditFillers(at, kept);
                        changed = true;
                    }
                    reached = true;
                    break;
                }
                // A filler ending exactly with the span completes it, but must still be cut or
                // deleted below before the loop ends.
                if (int(fEnd) == int(end))
                    reached = true;
                if (int(fStart) < int(start)) {
                    // A filler running into the span is cut at its start.
                    if (!scoreFillersIsOneValue(start - fStart))
                        return false;
                    if (apply) {
                        EditFillers(at, start - fStart);
                        changed = true;
                    } else {
                        ++at.object;
                    }
                } else if (apply) {
                    // Deleting brings the next object to this index, so at is advanced only when
                    // nothing is removed.
                    DoCommand(new CmdDelete(voice, at));
                    changed = true;
                } else {
                    ++at.object;
                }
                if (reached)
                    break;
            }
            // The fillers ended before the span did, so a note or the end of the voice is in the
            // way.
            if (!reached)
                return false;
            if (changed)
                voice->CalcTimes();
        }
    }
    return true;
}

void Score::DoDelete(TPos& pos, bool noRelayout)
{
    VozOvudo* voice = VoiceAt(pos);
    NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    if (!obj)
        return;
    ::System* system = systems.at(pos.system);
    voice->CalcTimes();
    // Start, length and note value are read before the deletion, because obj is handed over to the
    // command then.
    const TTime start = obj->time;
    TTime d;
    bool fillerNeeded = false;
    int step = 0;
    int dots = 0;
    Tuplet tuplet;
    if (scoreFillersConditions().testFlag(Zoreduv::FillerOnDelete) && system->NVoices() > 1
        && obj->IsDurational() && !obj->IsFiller()) {
        d = obj->Duration();
        if (int(d) >= 1) {
            for (Stave* s : system->staves) {
                for (VozOvudo* v : qAsConst(s->voices)) {
                    if (v == voice)
                        continue;
                    v->CalcTimes();
                    // A replacement is needed only if another voice still has music after this
                    // point; at the common end the voice may simply become shorter.
                    if (int(v->musicEnd) > int(start))
                        fillerNeeded = true;
                }
            }
        }
        const auto* durational = static_cast<const DurationalObj*>(obj);
        const auto* rest = obj->Type() == NoteObj::TypeRest ? static_cast<const Rest*>(obj) : nullptr;
        // A whole-bar rest takes its length from the meter, so it needs a note value of its own
        // before a filler can stand in for it. If none fits exactly, the zero d also keeps the
        // other voices untouched.
        if (rest && rest->NBars() == 1) {
            bool exact = false;
            if (!scoreFillersNoteValue(d, step, dots, tuplet, exact) || !exact) {
                qWarning("Score::DoDelete(): deletedDuration.TTimeToStepDot() returns 0");
                fillerNeeded = false;
                d = TTime();
            }
        } else if (rest && rest->NBars() > 1) {
            fillerNeeded = false;
            d = TTime();
        } else {
            step = durational->Step();
            dots = durational->NDots();
            tuplet = durational->GetTuplet();
        }
    }
    DoCommand(new CmdDelete(voice, pos));
    voice->CalcTimes();
    // An empty span has nothing to take out of the other voices.
    bool spanTaken = false;
    // Closing the gap in all voices comes first, a filler second. If a quarter is deleted and
    // every other voice has fillers there, the quarter disappears everywhere; if one has a note
    // there, a quarter filler takes the old place.
    if (int(d) > 0 && ClearSpanInOtherVoices(pos, start, d, false))
        spanTaken = ClearSpanInOtherVoices(pos, start, d, true);
    if (!spanTaken && fillerNeeded) {
        Rest* filler = scoreFillersRest(new Rest(step, dots));
        filler->SetTuplet(tuplet);
        filler->time = start;
        DoCommand(new CmdInsert(voice, pos, filler));
        voice->CalcTimes();
    }
    // ClearDurationAt suppresses this for its single deletions; DoInsert lays out once at its end.
    if (!noRelayout)
        UpdateSystemsFrom(pos.system, false);
}

void Score::DoInsert(TPos& pos, NoteObj* obj, bool noCursorStep)
{
    VozOvudo* voice = VoiceAt(pos);
    if (!obj)
        return;
    if (!voice) {
        // The method takes ownership of obj, so it has to be freed when there is no voice to
        // receive it.
        delete obj;
        return;
    }
    ::System* system = systems.at(pos.system);
    voice->CalcTimes();
    pos.object = qBound(0, pos.object, voice->NNoteObjs());
    int order = 7;
    TTime t = voice->TimeAt(pos.object, &order);
    const NoteObj* atPos = voice->GetNoteObj(pos.object);
    // Inside a regular filler the column gives the time, so t can lie in the middle of it. A
    // filler with an irregular length is entered only at its start.
    if (atPos && atPos->IsFiller() && !atPos->Duration().IsIrregular())
        t = voice->TimeAtEx(pos.object, pos.column);

    // The signatures in effect give durations such as whole-bar rests their length.
    const NoteObj* from = atPos ? atPos : (voice->NNoteObjs() > 0 ? voice->GetNoteObj(voice->NNoteObjs() - 1) : nullptr);
    if (from) {
        obj->meter = from->meter;
        obj->clef = from->clef;
        obj->key = from->key;
    } else if (voice->stave) {
        obj->meter = voice->stave->defaultTime;
    }
    // Must follow the signatures set above, since a whole-bar rest has no proper length without
    // its meter.
    TTime d = obj->Duration();
    const TTime tEnd = t + d;

    if (!obj->IsFiller() && (obj->IsDurational() || scoreFillersIsSign(obj))) {
        bool firstRound = true;
        // d is the part of the new object that no filler has absorbed yet. Signs have no length to
        // absorb, so firstRound gives them one pass, enough to split a filler lying across t.
        while (pos.object < voice->NNoteObjs() && (int(d) > 0 || (firstRound && scoreFillersIsSign(obj)))) {
            firstRound = false;
            NoteObj* at = voice->GetNoteObj(pos.object);
            if (!at->IsFiller() || at->Type() != NoteObj::TypeRest)
                break;
            auto* filler = static_cast<Rest*>(at);
            // The new object adopts the tuplet of the filler it replaces, so its length is
            // calculated again.
            if (filler->GetTuplet().IsIrregular() && obj->IsDurational()) {
                static_cast<DurationalObj*>(obj)->SetTuplet(filler->GetTuplet());
                d = obj->Duration();
            }
            const TTime fStart = filler->time;
            const TTime fLength = filler->Duration();
            const TTime fEnd = fStart + fLength;
            TTime taken;
            if (int(fStart) < int(t)) {
                // The insertion point lies inside the filler.
                if (filler->NBars() > 1) {
                    qWarning("Score::DoInsert() Mehrtakt-Füllpausen reduzieren ist noch nicht implementiert");
                    break;
                }
                // Splits the filler into before, the new object and after. For a filler from 0 to
                // 1 with t and d both 1/4, before is 1/4, after is 1/2 and taken is 1/4, which
                // leaves d at zero.
                const TTime before = t - fStart;
                TTime after;
                TTime overhang;
                if (int(t + d) < int(fEnd)) {
                    after = fEnd - t - d;
                    TPos behind = pos;
                    ++behind.object;
                    TTime afterStart = t + d;
                    // Inserted first, while the next index is still directly behind the filler.
                    // Fillers that EditFillers may add for the front part then land before it.
                    if (!InsertRestsForDuration(behind, after, &afterStart))
                        break;
                } else if (int(fEnd) < int(t + d)) {
                    overhang = t + d - fEnd;
                }
                // Leaves pos behind the front part, exactly where the new object goes.
                if (!EditFillers(pos, before))
                    break;
                if (int(overhang) > 0) {
                    const NoteObj* next = voice->GetNoteObj(pos.object);
                    if (next && next->IsFiller()) {
                        TTime left = overhang;
                        TPos clear = pos;
                        // Works on a copy of the position, so that pos stays at the insertion
                        // point. With a filler from 0 to 1/2, t at 1/4 and d of 1/2, an overhang
                        // of 1/4 is taken from the next filler.
                        ClearDurationAt(voice, clear, left);
                        overhang -= left;
                    }
                }
                taken = fLength - before - after;
                d -= taken + overhang;
                t += taken;
                break;
            }
            TTime left = d;
            // Again a copy: a shortened filler stays at pos, and the new object is inserted in
            // front of it.
            TPos clear = pos;
            ClearDurationAt(voice, clear, left);
            taken = d - left;
            d = left;
            // Without this the loop would repeat the same round for ever when nothing could be
            // taken.
            if (!taken.IsPositive())
                break;
            t += taken;
            // The next round reads the filler's time, which the deletions have made out of date.
            voice->CalcTimes();
            const NoteObj* now = voice->GetNoteObj(pos.object);
            if (now && now->time == t)
                order = now->Order();
        }
        // Nothing follows in this voice that would be pushed back, so the other voices need not
        // make room.
        if (pos.object >= voice->NNoteObjs())
            d = TTime();
    }

    DoCommand(new CmdInsert(voice, pos, obj));
    voice->CalcTimes();

    const Zoreduv::FillerConditions conditions = scoreFillersConditions();
    const bool severalVoices = system->NVoices() > 1;
    // t has moved past the absorbed part. If fillers took 1/8 of a quarter, the other voices get
    // only the missing 1/8, placed at t, and their later notes move back together with those of
    // this voice.
    if (conditions.testFlag(Zoreduv::FillerOnInsert) && int(d) > 0 && severalVoices) {
        // The other voices make room for the part of the object that no filler absorbed.
        for (int s = 0; s < system->NStaves(); ++s) {
            Stave* stave = system->GetStave(s);
            for (int w = 0; w < stave->NVoices(); ++w) {
                VozOvudo* other = stave->GetVoice(w);
                if (other == voice)
                    continue;
                other->CalcTimes();
                TPos at(pos.system, s, w, other->INoteObjAt(t, order), 0, 0, 0);
                // The index found may still point at an earlier object; the fillers belong in
                // front of the first one at or after t.
                while (at.object < other->NNoteObjs() && int(other->GetNoteObj(at.object)->time) < int(t))
                    ++at.object;
                TTime restStart = t;
                InsertRestsForDuration(at, d, &restStart);
                other->CalcTimes();
            }
        }
    }
    if (conditions.testFlag(Zoreduv::FillerOnInsertOwn) && severalVoices) {
        // Voices that end earlier are padded up to the new object's end.
        for (int s = 0; s < system->NStaves(); ++s) {
            Stave* stave = system->GetStave(s);
            for (int w = 0; w < stave->NVoices(); ++w) {
                VozOvudo* other = stave->GetVoice(w);
                if (other == voice)
                    continue;
                // The block above may have lengthened this voice, so its end is calculated again.
                // A voice ending at 1/2 while tEnd is 3/4 is padded with 1/4.
                other->CalcTimes();
                if (int(other->endTime) >= int(tEnd))
                    continue;
                TPos at(pos.system, s, w, other->NNoteObjs(), 0, 0, 0);
                TTime restStart = other->endTime;
                InsertRestsForDuration(at, tEnd - other->endTime, &restStart);
                other->CalcTimes();
            }
        }
    }

    UpdateSystemsFrom(pos.system, false);
    // Looked up again by pointer, because the steps above can have changed the index. A negative
    // index leaves pos as it was.
    const int index = voice->INoteObj(obj);
    if (index >= 0)
        pos.object = index;
    if (!noCursorStep)
        CursorStep(pos, 1, 0);
}
