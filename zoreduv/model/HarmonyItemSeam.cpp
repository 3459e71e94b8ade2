// The harmony symbol item is not built yet: a harmony symbol makes no item
// in a score view (and says so once per build in the debug log).
#include "model/HarmonyObj.h"

#include <QDebug>

void HarmonyObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    qDebug("HarmonyObj::DoCreateItem - the harmony symbol item is not built yet; the symbol is not shown");
}
