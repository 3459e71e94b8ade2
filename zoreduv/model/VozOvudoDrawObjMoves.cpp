// The voice's moves of drawing objects: copies into other voices (for the
// single-part display and for a scope's voices), the objects of explicit
// barlines, and the two countings of note ranges.
#include "model/VozOvudo.h"

#include "drawobj/DrawObj.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"

namespace {

// The visibility byte's bits of the multi-part and the single-part display.
constexpr quint8 kVoiceMoveDisplayBits = 0xC0;

bool voiceMoveIsBarline(const NoteObj* obj)
{
    return obj->Type() == NoteObj::TypeExplicitBarline;
}

// Whether obj comes before the end of endObject in time and same-time order:
// a durational end ends at its end time, a barline (no duration) after the
// objects of its time that stand before it or with it.
bool voiceMoveBeforeEnd(const NoteObj* obj, const NoteObj* endObject)
{
    const TTime duration = endObject->Duration();
    if (int(duration) > 0)
        return int(obj->time) < int(endObject->time + duration);
    if (int(obj->time) != int(endObject->time))
        return int(obj->time) < int(endObject->time);
    return obj->Order() <= endObject->Order();
}

// The layout indices of two staves lie in one bracket of the given kind (2 brace, 1 square bracket).
bool voiceMoveSharedBracket(const Score* score, int a, int b, int kind)
{
    for (const LayoutBracket* bracket : score->layout.brackets) {
        if (bracket->kind() != kind)
            continue;
        const int from = qMin(bracket->from, bracket->to);
        const int to = qMax(bracket->from, bracket->to);
        if (a >= from && a <= to && b >= from && b <= to)
            return true;
    }
    return false;
}

// Whether a drawing object of the given scope on stave mine also belongs to a voice of stave other.
bool voiceMoveScopeTakesIn(int scope, const Stave* mine, const Stave* other)
{
    if (!mine || !other)
        return false;
    switch (scope) {
    case AnchorMode::ScopeStaff: {
        const CStaveLayout* a = mine->Layout();
        const CStaveLayout* b = other->Layout();
        return mine == other || (a && b && a->name == b->name);
    }
    case AnchorMode::ScopeBrace:
    case AnchorMode::ScopeBracket: {
        const Score* score = mine->system ? mine->system->score : nullptr;
        return score && voiceMoveSharedBracket(score, mine->layoutIndex, other->layoutIndex,
                                               scope == AnchorMode::ScopeBrace ? 2 : 1);
    }
    case AnchorMode::ScopeSystem:
        return true;
    default:
        return false;
    }
}

// Musical objects after from up to the first durational object reached after count of them (count
// durational objects passed); shortfall: how many durational objects were missing at the voice's end.
int voiceMoveMusicalForDurational(const VozOvudo* voice, int from, int count, int* shortfall)
{
    int musical = 0;
    int durational = 0;
    for (int i = from + 1; i < voice->NNoteObjs() && durational < count; ++i) {
        const NoteObj* obj = voice->GetNoteObj(i);
        if (!obj->IsMusical())
            continue;
        ++musical;
        if (obj->IsDurational())
            ++durational;
    }
    *shortfall = count - durational;
    return musical;
}

// Durational objects among the count musical objects after from; shortfall as above.
int voiceMoveDurationalForMusical(const VozOvudo* voice, int from, int count, int* shortfall)
{
    int musical = 0;
    int durational = 0;
    for (int i = from + 1; i < voice->NNoteObjs() && musical < count; ++i) {
        const NoteObj* obj = voice->GetNoteObj(i);
        if (!obj->IsMusical())
            continue;
        ++musical;
        if (obj->IsDurational())
            ++durational;
    }
    *shortfall = count - musical;
    return durational;
}

} // namespace

bool VozOvudo::MoveDrawObjToVoice(DrawObj* drawObj, VozOvudo* otherVoice, NoteObj* endObject, bool noUndo)
{
    NoteObj* owner = drawObj ? drawObj->Owner() : nullptr;
    if (!owner || !otherVoice || otherVoice == owner->voice)
        return false;
    const TTime anchor = owner->time;
    const QVector<NoteObj*>& others = otherVoice->objects;
    const int n = others.size();
    // The object at the anchor's time and order; back over the objects that start later (the one
    // sounding at the anchor time may have started before it), then on to the first musical object
    // that has not ended before the anchor time.
    int target = otherVoice->INoteObjAt(anchor, owner->Order());
    while (target > 0 && (target >= n || int(others.at(target)->time) > int(anchor)))
        --target;
    while (target < n
           && !(others.at(target)->IsMusical()
                && int(others.at(target)->time + others.at(target)->Duration()) >= int(anchor)))
        ++target;
    if (target >= n)
        return false;
    NoteObj* targetObj = others.at(target);

    DrawObj* copy = drawObj->Clone();
    if (!copy)
        return false;
    AnchorMode mode;
    drawObj->GetAnchorMode(mode);
    if (noUndo)
        mode.onlySingle = true;
    else
        mode.visibility ^= kVoiceMoveDisplayBits;
    copy->SetAnchorMode(mode);

    if (endObject && endObject->voice) {
        const VozOvudo* source = endObject->voice;
        int lastMusical = -1;
        for (int i = source->NNoteObjs() - 1; i >= 0 && lastMusical < 0; --i) {
            if (source->GetNoteObj(i)->IsMusical())
                lastMusical = i;
        }
        int shortfall = 0;
        drawObj->RangeNote(drawObj->NoteRange(), &shortfall);
        const bool toTheEnd = shortfall > 0 || source->INoteObj(endObject) == lastMusical;
        int range = 0;
        for (int i = target + 1; i < n; ++i) {
            const NoteObj* obj = others.at(i);
            if (obj->IsMusical() && (toTheEnd || voiceMoveBeforeEnd(obj, endObject)))
                ++range;
        }
        copy->SetNoteRange(range + shortfall);
    }

    Score* score = otherVoice->stave && otherVoice->stave->system ? otherVoice->stave->system->score : nullptr;
    if (!noUndo && score)
        score->AddCommand(new CmdEditNoteObj(score, otherVoice, targetObj, target));
    targetObj->InsertDrawObj(copy);
    if (!noUndo && score)
        score->UpdateNoteObjNode(targetObj, nullptr);
    return true;
}

int VozOvudo::MoveCrossVoiceDrawObjs(VozOvudo* otherVoice)
{
    if (!otherVoice || otherVoice == this)
        return 0;
    int moved = 0;
    // The copies land in the other voice, so this voice's lists stay as they are during the walk.
    for (NoteObj* obj : qAsConst(objects)) {
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            DrawObj* d = obj->GetDrawObj(k);
            AnchorMode mode;
            d->GetAnchorMode(mode);
            if (mode.onlySingle || mode.scope == AnchorMode::ScopeVoice
                || !voiceMoveScopeTakesIn(mode.scope, stave, otherVoice->stave))
                continue;
            NoteObj* end = d->HasNoteRange() && d->NoteRange() > 0 ? d->EndNote() : nullptr;
            if (MoveDrawObjToVoice(d, otherVoice, end, true))
                ++moved;
        }
    }
    return moved;
}

void VozOvudo::MoveBarlineDrawObjs()
{
    const int n = objects.size();
    for (int i = 0; i < n; ++i) {
        NoteObj* barline = objects.at(i);
        if (!voiceMoveIsBarline(barline) || barline->NDrawObjs() == 0)
            continue;
        NoteObj* target = nullptr;
        bool next = true;
        for (int j = i + 1; j < n && !target; ++j) {
            if (objects.at(j)->IsDurational())
                target = objects.at(j);
        }
        for (int j = i - 1; j >= 0 && !target; --j) {
            if (objects.at(j)->IsDurational()) {
                target = objects.at(j);
                next = false;
            }
        }
        if (!target)
            continue;
        // Moved forward, a range starts the musical objects passed later (one, unless barlines follow
        // each other); moved back to the last note, it keeps its length.
        const int passed = next ? MusicalDistance(barline, target) : 0;
        while (barline->NDrawObjs() > 0) {
            DrawObj* d = barline->GetDrawObj(0);
            barline->RemoveDrawObj(d);
            d->SetNoteRange(qMax(0, d->NoteRange() - passed));
            target->InsertDrawObj(d);
        }
    }
    for (int i = 0; i < n; ++i) {
        NoteObj* obj = objects.at(i);
        if (!obj->IsDurational())
            continue;
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            DrawObj* d = obj->GetDrawObj(k);
            if (d->NoteRange() == 0)
                continue;
            int shortfall = 0;
            const int durational = voiceMoveDurationalForMusical(this, i, d->NoteRange(), &shortfall);
            d->SetNoteRange(durational + shortfall);
        }
    }
}

void VozOvudo::RecountDrawObjRanges()
{
    for (int i = 0; i < objects.size(); ++i) {
        NoteObj* obj = objects.at(i);
        if (!obj->IsDurational())
            continue;
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            DrawObj* d = obj->GetDrawObj(k);
            if (d->NoteRange() == 0)
                continue;
            int shortfall = 0;
            const int musical = voiceMoveMusicalForDurational(this, i, d->NoteRange(), &shortfall);
            d->SetNoteRange(musical + shortfall);
        }
    }
}

bool VozOvudo::RemoveForeignDrawObjs()
{
    bool removed = false;
    for (NoteObj* obj : qAsConst(objects)) {
        for (int k = obj->NDrawObjs() - 1; k >= 0; --k) {
            DrawObj* d = obj->GetDrawObj(k);
            AnchorMode mode;
            d->GetAnchorMode(mode);
            if (!mode.onlySingle || !obj->RemoveDrawObj(d))
                continue;
            delete d;
            removed = true;
        }
    }
    return removed;
}
