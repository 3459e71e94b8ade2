// Placeholder of the note objects' dealings with graphic objects until the
// graphic-objects issue builds them: placement-aware adjusting, ungrouping,
// the breath sign and the drawing-object list of the legacy stream. Before
// that issue no graphic object can exist, so an object without drawing
// objects gets the neutral answer and anything else reports "not built yet".
// The graphic-objects issue replaces this file.
#include "model/DurationalObj.h"
#include "model/NoteObj.h"

#include "core/ZoreduvTools.h"
#include "drawobj/DrawObjList.h"

int NoteObj::AdjustDrawObjs()
{
    if (NDrawObjs() == 0)
        return 0;
    Zoreduv_Tools_ERR("NoteObj::AdjustDrawObjs - not built yet");
}

bool NoteObj::UngroupDrawObj(CGroupObj* group)
{
    if (DrawObjIndex(reinterpret_cast<const DrawObj*>(group)) < 0)
        return false;
    Zoreduv_Tools_ERR("NoteObj::UngroupDrawObj - not built yet");
}

int NoteObj::LegacyStorableDrawObjs() const
{
    if (NDrawObjs() == 0)
        return 0;
    Zoreduv_Tools_ERR("NoteObj::LegacyStorableDrawObjs - not built yet");
}

void NoteObj::SerializeLegacyDrawObjs(StreamArchive& /*ar*/)
{
    Zoreduv_Tools_ERR("NoteObj::SerializeLegacyDrawObjs - not built yet");
}

void DurationalObj::InsertBreathSign(bool /*autoPlacement*/)
{
    Zoreduv_Tools_ERR("DurationalObj::InsertBreathSign - not built yet");
}
