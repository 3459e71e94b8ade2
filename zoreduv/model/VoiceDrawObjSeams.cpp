// Placeholder of the drawing-object steps of splitting, joining and filling a
// voice until the drawing-object framework issue builds them: the continued
// copies across a split, their removal on joining with the noAdjust flags at
// the seam, attaching the drawing objects of a chord-sequence record, deleting
// a selected drawing object and the automatic shapes of slurs and brackets.
// Before that issue no drawing object can exist in memory, so a voice without
// drawing objects gets the neutral answer (nothing to do) and anything else
// reports "not built yet". The drawing-object framework issue replaces this file.
#include "model/VoiceDrawObjSeams.h"

#include "core/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"

namespace {

bool voiceDrawObjSeamsAny(const VozOvudo* voice, int first, int end)
{
    for (int i = qMax(0, first); i < end && i < voice->NNoteObjs(); ++i) {
        if (voice->GetNoteObj(i)->NDrawObjs() > 0)
            return true;
    }
    return false;
}

} // namespace

void voiceContinueDrawObjsAcrossSplit(VozOvudo* voice, int split, VozOvudo* other)
{
    if (!voiceDrawObjSeamsAny(voice, 0, split) && !voiceDrawObjSeamsAny(other, 0, other->NNoteObjs()))
        return;
    Zoreduv_Tools_ERR("VozOvudo::Split - drawing objects across the split: not built yet");
}

void voiceDropContinuedDrawObjs(VozOvudo* voice, VozOvudo* next)
{
    if (!voiceDrawObjSeamsAny(voice, 0, voice->NNoteObjs()) && !voiceDrawObjSeamsAny(next, 0, next->NNoteObjs()))
        return;
    Zoreduv_Tools_ERR("VozOvudo::Join - continued drawing objects: not built yet");
}

void voiceAttachRecordDrawObjs(NoteObj* /*obj*/, const QVector<ZoreduvDrawObj*>& handles)
{
    if (handles.isEmpty())
        return;
    Zoreduv_Tools_ERR("VozOvudo::InsertChordSequence - drawing objects of a record: not built yet");
}

bool voiceDeleteDrawObj(Score* /*score*/, VozOvudo* voice, int ownerIndex, int index, QString* /*description*/)
{
    const NoteObj* owner = voice ? voice->GetNoteObj(ownerIndex) : nullptr;
    if (!owner || index < 0 || index >= owner->NDrawObjs())
        return false;
    Zoreduv_Tools_ERR("Score::DeleteSelection - deleting drawing objects: not built yet");
    return false;
}

int voiceAdjustAutoShapes(NoteObj* obj)
{
    if (!obj || obj->NDrawObjs() == 0)
        return 0;
    for (int i = 0; i < obj->NDrawObjs(); ++i) {
        const int type = obj->GetDrawObj(i)->objType();
        if (type == DrawObj::TypeSlur || type == DrawObj::TypeBracket)
            Zoreduv_Tools_ERR("NoteObj::AdjustAutoShapes - automatic slur shapes are not built yet");
    }
    return 0;
}
