// Splitting a voice at a time into the voice of the same stave in the next
// system, and joining the voice of the next system back onto it.
#include "model/VozOvudo.h"

#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/VozOvudoDrawObjSteps.h"
#include "scoreedit/TPos.h"

#include <QDebug>

namespace {

ExplicitBarline* vozOvudoSplitJoinBarline(NoteObj* o, int barType)
{
    if (!o || o->Type() != NoteObj::TypeExplicitBarline)
        return nullptr;
    auto* b = static_cast<ExplicitBarline*>(o);
    return b->type == barType ? b : nullptr;
}

} // namespace

void VozOvudo::Split(const TTime& time, int order, VozOvudo* other)
{
    int i = INoteObjAt(time, order);

    // A filler rest that the split falls into is cut in two at time.
    NoteObj* at = GetNoteObj(i);
    if (at && at->IsFiller() && (time - at->time).IsPositive() && (at->time + at->Duration() - time).IsPositive()) {
        const TTime start = at->time;
        const TTime end = start + at->Duration();
        if (!InsertFillers(i + 1, end - time, time, 1))
            qWarning("VozOvudo::Split(): InsertFillers() returns 0");
        // Reshaping may need more than one rest for the part before time: the
        // move starts behind all of them.
        const int countBefore = objects.size();
        if (!EditFillers(i, time - start, start))
            qWarning("VozOvudo::Split(): EditFillers() returns 0");
        i += 1 + (objects.size() - countBefore);
    }

    Clef clef;
    Key key;
    Meter meter;
    GetClefKeyMeter(i, &clef, &key, &meter);
    at = GetNoteObj(i);
    if (!at || at->Type() != NoteObj::TypeClef)
        other->InsertElem(new ClefObj(clef), -1);
    other->InsertElem(new KeyObj(key), -1);
    if (other->stave)
        other->stave->defaultTime = meter;

    // The first index to move. An object at time 0 at the very start stays.
    int minStart = 0;
    if (i == 0 && !objects.isEmpty() && objects.at(0)->time.Value() == 0) {
        minStart = 1;
        i = 1;
    }
    int candidate = i;
    NoteObj* before = i - 1 >= minStart ? GetNoteObj(i - 1) : nullptr;
    if (vozOvudoSplitJoinBarline(before, ExplicitBarline::RepEndBegin)
        || vozOvudoSplitJoinBarline(before, ExplicitBarline::RepBegin))
        candidate = i - 1;
    else if (vozOvudoSplitJoinBarline(GetNoteObj(i), ExplicitBarline::RepEnd))
        candidate = i + 1;
    int move = candidate;
    if (ExplicitBarline* b = vozOvudoSplitJoinBarline(GetNoteObj(candidate), ExplicitBarline::RepEndBegin)) {
        // The repeat ends in this system and begins again in the next one.
        b->type = ExplicitBarline::RepEnd;
        other->InsertElem(new ExplicitBarline(ExplicitBarline::RepBegin, b->range), -1);
        move = candidate + 1;
    }
    move = qMin(move, objects.size());

    for (int k = move; k < objects.size(); ++k)
        other->InsertElem(objects.at(k), -1);
    objects.resize(move);
    CalcTimes();
    other->CalcTimes();

    voiceContinueDrawObjsAcrossSplit(this, move, other);
    RemoveRedundantSignatures(other, nullptr, TPos(), nullptr);
}

void VozOvudo::Join(VozOvudo* next)
{
    if (lastVerse < firstVerse && next->firstVerse <= next->lastVerse)
        CopyLyricSettings(*next);
    firstVerse = qMin(firstVerse, next->firstVerse);
    lastVerse = qMax(lastVerse, next->lastVerse);
    if (stemDir == 0)
        stemDir = next->stemDir;

    // The signatures in effect at the start of next must hold on after the seam.
    if (!objects.isEmpty() && !next->objects.isEmpty()) {
        const NoteObj* last = objects.last();
        const NoteObj* first = next->objects.first();
        const Key nextKey = first->key;
        const Meter nextMeter = first->meter;
        if (last->meter != nextMeter || last->key != nextKey) {
            int clefIndex = -1;
            int keyIndex = -1;
            int meterIndex = -1;
            next->GetSigns(0, nullptr, &clefIndex, nullptr, &keyIndex, nullptr, &meterIndex);
            if (last->key != nextKey && keyIndex < 0) {
                keyIndex = clefIndex >= 0 ? clefIndex + 1 : 0;
                next->InsertElem(new KeyObj(nextKey), keyIndex);
                if (meterIndex >= keyIndex)
                    ++meterIndex;
            }
            if (last->meter != nextMeter && meterIndex < 0) {
                const int place = keyIndex >= 0 ? keyIndex + 1 : (clefIndex >= 0 ? clefIndex + 1 : 0);
                next->InsertElem(new MeterObj(nextMeter), place);
            }
        }
    }

    // A repeat that ends here and begins again in next becomes one barline.
    if (ExplicitBarline* end = objects.isEmpty() ? nullptr
                                                 : vozOvudoSplitJoinBarline(objects.last(), ExplicitBarline::RepEnd)) {
        for (int k = 0; k < next->objects.size() && !next->objects.at(k)->IsDurational(); ++k) {
            if (vozOvudoSplitJoinBarline(next->objects.at(k), ExplicitBarline::RepBegin)) {
                end->type = ExplicitBarline::RepEndBegin;
                delete next->RemoveNoteObjs(k, 1);
                break;
            }
        }
    }

    voiceDropContinuedDrawObjs(this, next);

    for (NoteObj* o : qAsConst(next->objects))
        InsertElem(o, -1);
    next->objects.clear();
    next->CalcTimes();
    CalcTimes();
    RemoveRedundantSignatures(this, nullptr, TPos(), nullptr);
}
