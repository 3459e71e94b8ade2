// Placeholder of the scene items of the note objects until the scene-item
// issue builds them: no item can exist before it, so the item maps stay empty,
// the lookups find nothing and building an item reports "not built yet". The
// scene-item issue replaces this file.
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/PageBackgroundObj.h"
#include "model/Rest.h"

#include "core/ZoreduvTools.h"

void ClefObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("ClefObj::DoCreateItem - not built yet");
}

void KeyObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("KeyObj::DoCreateItem - not built yet");
}

void MeterObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("MeterObj::DoCreateItem - not built yet");
}

void ExplicitBarline::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("ExplicitBarline::DoCreateItem - not built yet");
}

void ImplicitBarline::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("ImplicitBarline::DoCreateItem - not built yet");
}

void HarmonyObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("HarmonyObj::DoCreateItem - not built yet");
}

void Rest::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("Rest::DoCreateItem - not built yet");
}

void NChord::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("NChord::DoCreateItem - not built yet");
}

void PageBackgroundObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("PageBackgroundObj::DoCreateItem - not built yet");
}

void NChord::DoCreateLyricItems(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("NChord::DoCreateLyricItems - not built yet");
}

void DurationalObj::DoCreateBeamItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("DurationalObj::DoCreateBeamItem - not built yet");
}

BeamItem* DurationalObj::FindBeamItem(QObject* viewKey) const
{
    return beamItems.value(viewKey, nullptr);
}

void NoteObj::DetachItems()
{
    // The scenes own the items; none can exist yet.
    items.clear();
}

DurationalObj::~DurationalObj()
{
    // The scenes own the beam items; none can exist yet.
    beamItems.clear();
}
