// Placeholder of the harmony description and its laid-out symbol until the
// harmony-symbols issue builds them: before it no harmony description can
// exist, so a harmony object owns none and every operation that would need
// one reports "not built yet". The metrics are the least a score read from a
// file needs to be laid out: a harmony object without a symbol takes no room.
// The harmony-symbols issue replaces this file.
#include "model/HarmonyObj.h"

#include "core/ZoreduvTools.h"

HarmonyObj::~HarmonyObj()
{
    if (source || symbol)
        Zoreduv_Tools_ERR("HarmonyObj::~HarmonyObj - harmony descriptions not built yet");
}

void HarmonyObj::SetSource(HarmonyData* data)
{
    if (data)
        Zoreduv_Tools_ERR("HarmonyObj::SetSource - harmony descriptions not built yet");
    source = nullptr;
}

HarmonyData* HarmonyObj::CloneSource() const
{
    if (source)
        Zoreduv_Tools_ERR("HarmonyObj::CloneSource - harmony descriptions not built yet");
    return nullptr;
}

void HarmonyObj::RecalcMetrics()
{
    // No symbol can be built yet: the object takes no room of its own.
    dxLeft = 0;
    dxRight = 0;
}
