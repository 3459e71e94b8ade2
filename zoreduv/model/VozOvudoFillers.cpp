// Filler rests: runs of rests made from a duration, reshaping a filler and
// padding a voice to follow another voice of its stave bar by bar.
#include "model/VozOvudo.h"

#include "base/LibraryContext.h"
#include "model/ExplicitBarline.h"
#include "model/MeterObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TNoteObjIterator.h"
#include "scoreedit/ZoreduvInputState.h"

namespace {

// Whether a is earlier (shorter) than b, exactly.
bool vozOvudoFillersBefore(const TTime& a, const TTime& b)
{
    // Equal times give false, so the negated calls below also accept a length that fits exactly.
    return (b - a).IsPositive();
}

// Kind 1 makes an invisible filler, kind 2 a rest marked onlySingle; another value leaves an
// ordinary rest.
void vozOvudoFillersApplyKind(Rest* r, int kind)
{
    if (kind == 1) {
        r->SetFiller(true);
        r->SetInvisible(true);
    } else if (kind == 2) {
        r->onlySingle = true;
    }
}

// A whole-bar rest of the given bar count and kind.
Rest* vozOvudoFillersBarRest(int bars, int kind)
{
    // The step field of a rest of ten bars or more holds 8.
    auto* r = new Rest(bars > 9 ? 8 : 0, 0);
    r->SetNBars(bars);
    vozOvudoFillersApplyKind(r, kind);
    return r;
}

} // namespace

// Builds the duration greedily: each pass takes one note value from what is left, inserts a rest
// for it and goes on with the remainder until a value is exact. If five eighths yield a half
// first, the next pass gets the remaining eighth. A false answer can come after some rests have
// gone in, and these stay.
bool VozOvudo::InsertFillers(int index, const TTime& duration, const TTime& start, int kind, int* nextIndex)
{
    if (nextIndex)
        *nextIndex = index + 1;
    TTime left = duration;
    TTime at = start;
    for (;;) {
        int step = 0;
        int dots = 0;
        Tuplet tuplet;
        bool exact = false;
        // An open-ended time has no note value.
        if (!left.IsPositive() || left.IsInfinite() || !left.TTimeToStepDot(step, dots, &tuplet, &exact))
            return false;
        auto* r = new Rest(step, dots);
        if (!tuplet.IsRegular())
            r->SetTuplet(tuplet);
        vozOvudoFillersApplyKind(r, kind);
        r->time = at;
        InsertElem(r, index);
        if (nextIndex)
            *nextIndex = index + 1;
        if (exact)
            return true;
        // Time, remainder and index move on together by the rest just made, so the rests follow
        // each other without a gap.
        left -= r->Duration();
        at += r->Duration();
        ++index;
    }
}

// Takes any rest, not just a filler. The new value is worked out before the rest is touched, so a
// duration that is not positive or cannot be converted leaves it unchanged. What one value cannot
// hold follows as new filler rests, which may lengthen the object list.
bool VozOvudo::EditFillers(int index, const TTime& duration, const TTime& start)
{
    NoteObj* obj = GetNoteObj(index);
    if (!obj || obj->Type() != NoteObj::TypeRest)
        return false;
    auto* r = static_cast<Rest*>(obj);
    TTime d = duration;
    int step = 0;
    int dots = 0;
    Tuplet tuplet;
    bool exact = false;
    if (!d.IsPositive() || !d.TTimeToStepDot(step, dots, &tuplet, &exact))
        return false;
    // Without its bar count the rest takes its length from the step and dots set next.
    r->SetNBars(0);
    r->SetStep(step);
    r->SetNDots(dots);
    r->time = start;
    // A regular value makes the rest regular again, so a reshaped triplet filler does not keep its tuplet.
    r->SetTuplet(tuplet);
    if (exact)
        return true;
    return InsertFillers(index + 1, duration - r->Duration(), start + r->Duration(), 1);
}

// Appends rests that follow the source voice up to until, or to its end when until is null. Three
// times steer it: filled is how far this voice is written, pending the source time not yet
// written, and inBar the time since the last bar boundary.
void VozOvudo::FillRests(Stave* source, int sourceIndex, int kind, bool copyMeters, bool copyClefs, bool copyKeys,
                         const TTime& until)
{
    TTime barLength(source->defaultTime.Word());
    TNoteObjIterator it;
    it.Init(source->GetVoice(sourceIndex), 0);
    TTime inBar;
    TTime pending;
    TTime filled = endTime;
    if (endTime.IsPositive()) {
        copyMeters = true;
        // A voice that already has content may end inside a bar, so inBar is counted back to the
        // last barline or linked object.
        for (int i = objects.size() - 1; i >= 0; --i) {
            const NoteObj* o = objects.at(i);
            if (o->Type() == NoteObj::TypeExplicitBarline || o->LinkedObj())
                break;
            inBar += o->Duration();
        }
    }
    while (!it.IsDone() && int(it.time) < int(filled))
        it.Advance();
    // The last source object skipped may reach beyond this voice's end; the difference is filled
    // first so both stand at the same time.
    if (int(it.time) > int(filled)) {
        const TTime gap = it.time - filled;
        InsertFillers(objects.size(), gap, filled, kind);
        filled += gap;
        inBar += gap;
    }
    for (; !it.IsDone() && (until.IsNull() || int(it.time) < int(until)); it.Advance()) {
        NoteObj* h = it.Item();
        const int type = h->Type();
        if (h->IsDurational()) {
            inBar += h->Duration();
            pending += h->Duration();
            // A bar is complete. If pending is shorter than the bar, its beginning was written
            // earlier and only the remainder is added in note values; otherwise one whole-bar rest
            // stands for it. Two half notes in a bar of four quarters thus become a single bar
            // rest.
            if (int(inBar) >= int(barLength)) {
                if (int(pending) < int(barLength)) {
                    InsertFillers(objects.size(), pending, filled, kind);
                    filled += pending;
                } else {
                    const int bars = (type == NoteObj::TypeRest && static_cast<Rest*>(h)->NBars() > 0)
                                         ? static_cast<Rest*>(h)->NBars()
                                         : 1;
                    Rest* r = vozOvudoFillersBarRest(bars, kind);
                    r->time = filled;
                    InsertElem(r, -1);
                    filled += inBar;
                }
                pending = TTime();
                inBar = TTime();
            }
            // Signatures ahead of the first note are copied only on request, those after it
            // regardless of the argument; clefs and keys still need their own flags.
            copyMeters = true;
            continue;
        }
        const bool copied = type == NoteObj::TypeExplicitBarline
                            || (copyMeters
                                && (type == NoteObj::TypeMeter || (copyClefs && type == NoteObj::TypeClef)
                                    || (copyKeys && type == NoteObj::TypeKey)));
        if (copied) {
            // Time still pending is written out first, so that the copied object lands at its own
            // time.
            if (pending.IsPositive()) {
                if (kind == 1 || int(pending) < int(barLength)) {
                    InsertFillers(objects.size(), pending, filled, kind);
                } else {
                    Rest* r = vozOvudoFillersBarRest(1, kind == 2 ? 2 : 0);
                    r->time = filled;
                    InsertElem(r, -1);
                }
                filled += pending;
            }
            if (!objects.isEmpty() && objects.last()->Type() == NoteObj::TypeExplicitBarline)
                delete objects.takeLast();
            NoteObj* c = h->Clone();
            c->DeleteDrawObjs();
            c->time = filled;
            InsertElem(c, -1);
            inBar = TTime();
            pending = TTime();
        }
        // Read whether or not the meter was copied, since the bars are measured by the source's
        // meter.
        if (type == NoteObj::TypeMeter)
            barLength = TTime(static_cast<MeterObj*>(h)->meterValue.Word());
    }
    if (pending.IsPositive())
        InsertFillers(objects.size(), pending, filled, kind);
}

void VozOvudo::InsertFillersInOtherVoices(const TTime& time, const TTime& duration)
{
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return;
    for (Stave* s : system->staves) {
        for (VozOvudo* v : qAsConst(s->voices)) {
            if (v == this)
                continue;
            // Moves on to the first durational object that starts at or after time. A note begun
            // earlier is not cut, and signatures or barlines passed on the way stay ahead of the
            // filler.
            int k = v->INoteObjAt(time, -1);
            while (k < v->objects.size()
                   && !(v->objects.at(k)->IsDurational() && !vozOvudoFillersBefore(v->objects.at(k)->time, time)))
                ++k;
            v->InsertFillers(k, duration, time, 1);
            v->CalcTimes();
        }
    }
}

// Pastes clones of the source objects from sourceStart on and leaves index behind them. With
// insertMode 0 the pasted notes first use up filler rests at the position, and the paste turns to
// inserting once these run out. The answer tells whether it inserted, either from the start or
// from that point on.
bool VozOvudo::PasteObjects(int* index, int positionIndex, VozOvudo* source, int sourceStart, int insertMode)
{
    int i = *index;
    bool insert = insertMode != 0;
    bool pushed = insert;
    TTime time = i < objects.size() ? objects.at(i)->time : endTime;
    Meter meter = objects.isEmpty() ? (stave ? stave->defaultTime : Meter()) : MeterAtIndex(qMin(i, objects.size()));
    const System* system = stave ? stave->system : nullptr;
    if (!insert && i < objects.size() && objects.at(i)->IsFiller() && !objects.at(i)->Duration().IsIrregular()
        && system && positionIndex >= 0 && positionIndex < system->_systemPositions.size())
        time = system->_systemPositions.at(positionIndex).time;   // the column inside the filler
    const TTime pastePoint = time;
    TTime pushedTime;
    TTime carried;   // remainder of a source filler handed on to the next source filler
    for (int k = sourceStart; k < source->objects.size(); ++k) {
        NoteObj* s = source->objects.at(k);
        // Set on the source object itself before it is cloned; a meter among the source objects
        // takes over for those behind it.
        if (s->IsDurational())
            s->meter = meter;
        else if (s->Type() == NoteObj::TypeMeter)
            meter = static_cast<MeterObj*>(s)->meterValue;
        const TTime d = s->Duration();

        if (!insert && s->IsFiller() && i < objects.size()) {
            // A source filler keeps what the target holds where it fits.
            TTime rest = carried + d;
            carried = TTime();
            // Target objects that fit wholly into the source filler are stepped over and kept: a
            // half-note filler over two quarter notes passes both and inserts nothing.
            while (rest.IsPositive() && i < objects.size()
                   && !vozOvudoFillersBefore(rest, objects.at(i)->Duration())) {
                rest -= objects.at(i)->Duration();
                time += objects.at(i)->Duration();
                ++i;
            }
            if (!rest.IsPositive())
                continue;
            const NoteObj* next = k + 1 < source->objects.size() ? source->objects.at(k + 1) : nullptr;
            if (i < objects.size() && objects.at(i)->IsFiller()) {
                // The index stays on this filler while time moves into it; the next pasted note
                // then finds a filler that began earlier and splits it below.
                time += rest;   // the target filler absorbs it
            } else if (next && next->IsFiller()) {
                carried = rest;
            } else {
                int after = i;
                InsertFillers(i, rest, time, 1, &after);
                i = after;
                time += rest;
                // The target objects behind move on by the inserted time.
                for (int j = i; j < objects.size(); ++j)
                    objects.at(j)->time += rest;
            }
            continue;
        }

        TTime pushedHere = insert ? d : TTime();
        if (!insert && !s->IsFiller()) {
            TTime left = d;
            // Clears room for the note by eating fillers until its duration is covered or
            // something else stands at i.
            while (left.IsPositive() && i < objects.size() && objects.at(i)->IsFiller()) {
                NoteObj* f = objects.at(i);
                const TTime start = f->time;
                const TTime length = f->Duration();
                const TTime end = start + length;
                if (vozOvudoFillersBefore(start, time)) {
                    // The paste point lies inside the filler: it keeps the part before, the part after
                    // the pasted time stays behind the paste as filler rests.
                    const int before = objects.size();
                    EditFillers(i, time - start, start);
                    // EditFillers() may need several rests for the part before, so the growth of
                    // the list tells how far to step. One extra rest moves i by 2.
                    i += 1 + objects.size() - before;
                    const TTime pasteEnd = time + left;
                    // With a filler over quarters 0 to 4 and a quarter note pasted at 1, the
                    // filler keeps 0 to 1, new fillers cover 2 to 4, and the clone goes in between
                    // at i.
                    if (vozOvudoFillersBefore(pasteEnd, end)) {
                        InsertFillers(i, end - pasteEnd, pasteEnd, 1);
                        left = TTime();
                    } else {
                        left -= end - time;
                    }
                } else if (vozOvudoFillersBefore(left, length)) {
                    // The filler outlasts the note, so it loses its front: a half-note filler
                    // under a quarter note becomes a quarter starting one quarter later.
                    EditFillers(i, length - left, start + left);
                    left = TTime();
                } else {
                    left -= length;
                    f->DetachItems();
                    objects.remove(i);
                    delete f;
                }
            }
            // Only the part no filler could cover pushes the music behind. From here on insert
            // stays set, so later source objects are inserted at full length.
            if (left.IsPositive()) {
                pushed = true;
                insert = true;
                pushedHere = left;
            }
        }

        // An equal signature or barline already standing here is stepped over instead of being
        // doubled.
        if (!s->IsDurational() && i < objects.size() && objects.at(i)->IsEqual(s)) {
            ++i;
            continue;
        }
        NoteObj* c = s->Clone();
        c->time = time;
        InsertElem(c, i);
        ++i;
        time += d;
        pushedTime += pushedHere;
    }
    CalcTimes();
    *index = i;
    const LibraryContext* impl = LibraryContext::instance();
    const bool keepInStep = impl && impl->input().fillersActive().testFlag(Zoreduv::FillerOnInsert);
    // The other voices need the extra time only if something follows the paste in this one. They
    // get the pushed part alone: a half note over a quarter filler gives them one quarter at the
    // paste point.
    if (keepInStep && system && system->NVoices() > 1 && pushedTime.IsPositive() && i < objects.size())
        InsertFillersInOtherVoices(pastePoint, pushedTime);
    return pushed;
}
