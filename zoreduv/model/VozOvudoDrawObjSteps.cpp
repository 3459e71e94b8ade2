/*
 * Keeps the drawing objects of note objects consistent while a voice is split, joined, filled or
 * edited. The split puts a copy marked as continued on the other voice for a range that crosses
 * the cut, and the join finds and deletes such copies by that mark. Both measure a range against
 * the musical objects left up to the seam, so the join step has to run while voice still ends
 * there.
 */
#include "model/VozOvudoDrawObjSteps.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"

#include <QDebug>

namespace {

NoteObj* firstMusical(const VozOvudo* voice)
{
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        if (voice->GetNoteObj(i)->IsMusical())
            return voice->GetNoteObj(i);
    }
    return nullptr;
}

// Musical objects of voice at indices first to end - 1.
int musicalBetween(const VozOvudo* voice, int first, int end)
{
    int n = 0;
    for (int i = qMax(0, first); i < end && i < voice->NNoteObjs(); ++i) {
        if (voice->GetNoteObj(i)->IsMusical())
            ++n;
    }
    return n;
}

} // namespace

void voiceContinueDrawObjsAcrossSplit(VozOvudo* voice, int split, VozOvudo* other)
{
    NoteObj* target = firstMusical(other);
    if (!target)
        return;
    const int end = qMin(split, voice->NNoteObjs());
    for (int i = end - 1; i >= 0; --i) {
        NoteObj* obj = voice->GetNoteObj(i);
        if (obj->NDrawObjs() == 0)
            continue;
        // A barline that closes the first part is let in whether or not it counts as musical.
        // Nothing lies between it and the split, so left is 0 and a range of 1 already crosses.
        const bool barlineAtSplit = i == end - 1 && obj->Type() == NoteObj::TypeExplicitBarline;
        if (!obj->IsMusical() && !barlineAtSplit)
            continue;
        // Musical objects left between this one and the split.
        const int left = musicalBetween(voice, i + 1, end);
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            DrawObj* d = obj->GetDrawObj(k);
            if (!d->HasNoteRange() || d->NoteRange() <= left)
                continue;
            DrawObj* copy = d->Clone();
            // The objects left before the split use up part of the range, and the step onto target
            // uses one more. A range of 5 with 2 left gives the copy 2; a range of 3 gives 0, a
            // copy that ends on target itself.
            copy->SetNoteRange(d->NoteRange() - left - 1);
            copy->continued = true;
            copy->drawNormal = barlineAtSplit;
            copy->noAdjust = false;
            d->noAdjust = false;
            target->InsertDrawObj(copy);
        }
    }
}

void voiceDropContinuedDrawObjs(VozOvudo* voice, VozOvudo* next)
{
    if (NoteObj* first = firstMusical(next)) {
        // Backwards, so that a removal does not shift the entries still to be visited.
        for (int k = first->NDrawObjs() - 1; k >= 0; --k) {
            DrawObj* d = first->GetDrawObj(k);
            if (!d->continued)
                continue;
            if (!first->RemoveDrawObj(d)) {
                qWarning("VozOvudo::Join(): RemoveDrawObj() returns 0");
                continue;
            }
            delete d;
        }
    }
    const int n = voice->NNoteObjs();
    for (int i = 0; i < n; ++i) {
        NoteObj* obj = voice->GetNoteObj(i);
        if (!obj->IsMusical() || obj->NDrawObjs() == 0)
            continue;
        const int left = musicalBetween(voice, i + 1, n);
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            DrawObj* d = obj->GetDrawObj(k);
            // The second test matters on the last musical object, where left is 0 and a range of 0
            // would pass the first.
            if (d->NoteRange() >= left && d->NoteRange() > 0)
                d->noAdjust = false;
        }
    }
}

void voiceAttachRecordDrawObjs(NoteObj* obj, const QVector<ZoreduvDrawObj*>& handles)
{
    for (ZoreduvDrawObj* handle : handles) {
        if (handle && handle->drawObj())
            obj->InsertDrawObj(handle->drawObj());
    }
}

bool voiceDeleteDrawObj(Score* score, VozOvudo* voice, int ownerIndex, int index, QString* description)
{
    NoteObj* owner = voice ? voice->GetNoteObj(ownerIndex) : nullptr;
    DrawObj* d = owner ? owner->GetDrawObj(index) : nullptr;
    if (!d)
        return false;
    if (description)
        *description = d->description();
    // The command is recorded while owner still holds the drawing object, and the node is
    // refreshed once it is gone. Without a score the deletion goes ahead unrecorded.
    if (score)
        score->AddCommand(new CmdEditNoteObj(score, voice, owner, ownerIndex));
    owner->RemoveDrawObj(d);
    delete d;
    if (score)
        score->UpdateNoteObjNode(owner, nullptr);
    return true;
}

int voiceAdjustAutoShapes(NoteObj* obj)
{
    if (!obj || obj->NDrawObjs() == 0)
        return 0;
    int changed = 0;
    for (int i = 0; i < obj->NDrawObjs(); ++i) {
        DrawObj* d = obj->GetDrawObj(i);
        if (d->objType() != DrawObj::TypeSlur && d->objType() != DrawObj::TypeBracket)
            continue;
        // A non-zero answer counts as one changed shape; kinds other than slur and bracket never
        // get here.
        if (d->AdjustToNotes(0, nullptr) != 0)
            ++changed;
    }
    return changed;
}
