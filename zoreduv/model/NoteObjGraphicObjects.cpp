// The note objects' dealings with their drawing objects: adjusting them to
// the notes, their list in the legacy stream and ungrouping. The breath sign
// is not built yet and reports so.
#include "model/DurationalObj.h"
#include "model/NoteObj.h"

#include "core/StreamArchive.h"
#include "core/ZoreduvTools.h"
#include "drawobj/CGroupObj.h"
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
    const int at = DrawObjIndex(group);
    if (at < 0)
        return false;
    // The members take the group's place in their order and keep their placement.
    const DrawObjList members = group->TakeMembers();
    drawObjects->RemoveAt(at, false);
    for (int i = 0; i < members.size(); ++i) {
        members.at(i)->SetOwner(this);
        drawObjects->insert(at + i, members.at(i));
    }
    delete group;
    return true;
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
