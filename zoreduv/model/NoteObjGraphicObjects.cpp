// The note objects' dealings with their drawing objects: adjusting them to
// the notes and their list in the legacy stream. Ungrouping and the breath
// sign wait for the group object and the simple text, which are not built
// yet: an object without drawing objects gets the neutral answer and anything
// else reports "not built yet".
#include "model/DurationalObj.h"
#include "model/NoteObj.h"

#include "core/StreamArchive.h"
#include "core/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"

int NoteObj::AdjustDrawObjs()
{
    if (!drawObjects)
        return 0;
    int changed = 0;
    for (DrawObj* obj : qAsConst(*drawObjects)) {
        if (obj->IsManualPlacement() && !obj->noAdjust && obj->AdjustToNotes(0, nullptr) != 0)
            ++changed;
    }
    return changed;
}

bool NoteObj::UngroupDrawObj(CGroupObj* group)
{
    if (DrawObjIndex(reinterpret_cast<const DrawObj*>(group)) < 0)
        return false;
    Zoreduv_Tools_ERR("NoteObj::UngroupDrawObj - not built yet");
}

int NoteObj::LegacyStorableDrawObjs() const
{
    return drawObjects ? drawObjects->CountMatching(false, -1) : 0;
}

void NoteObj::SerializeLegacyDrawObjs(StreamArchive& ar)
{
    if (ar.isStoring()) {
        if (drawObjects)
            drawObjects->Serialize(ar, this);
        return;
    }
    CreateDrawObjList();
    drawObjects->Serialize(ar, this);
    if (drawObjects->isEmpty()) {
        delete drawObjects;
        drawObjects = nullptr;
    }
}

void DurationalObj::InsertBreathSign(bool /*autoPlacement*/)
{
    Zoreduv_Tools_ERR("DurationalObj::InsertBreathSign - not built yet");
}
