// Filler rests: runs of rests made from a duration, reshaping a filler and
// padding a voice to follow another voice of its stave bar by bar.
#include "model/VozOvudo.h"

#include "model/ExplicitBarline.h"
#include "model/MeterObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/TNoteObjIterator.h"

namespace {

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
        if (!left.IsPositive() || !left.TTimeToStepDot(step, dots, &tuplet, &exact))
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
        left -= r->Duration();
        at += r->Duration();
        ++index;
    }
}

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
        for (int i = objects.size() - 1; i >= 0; --i) {
            const NoteObj* o = objects.at(i);
            if (o->Type() == NoteObj::TypeExplicitBarline || o->LinkedObj())
                break;
            inBar += o->Duration();
        }
    }
    while (!it.IsDone() && int(it.time) < int(filled))
        it.Advance();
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
            copyMeters = true;
            continue;
        }
        const bool copied = type == NoteObj::TypeExplicitBarline
                            || (copyMeters
                                && (type == NoteObj::TypeMeter || (copyClefs && type == NoteObj::TypeClef)
                                    || (copyKeys && type == NoteObj::TypeKey)));
        if (copied) {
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
        if (type == NoteObj::TypeMeter)
            barLength = TTime(static_cast<MeterObj*>(h)->meterValue.Word());
    }
    if (pending.IsPositive())
        InsertFillers(objects.size(), pending, filled, kind);
}
