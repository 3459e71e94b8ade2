// Placeholder of the system arrangement until its issue builds it: every
// system goes onto page 0 at y 0, which is all a one-system score needs; bar
// numbering reports "not built yet". The arrangement issue replaces this file.
#include "document/Score.h"

#include "core/ZoreduvTools.h"
#include "model/System.h"

void Score::ArrangeSystems(bool /*recalcStaves*/)
{
    const int n = systems.size();
    pageCount = n > 0 ? 1 : 0;
    for (::System* system : qAsConst(systems)) {
        system->page = 0;
        system->y = 0;
    }
    pageUsedHeight.clear();
    pageLastSystem.clear();
    if (n > 0) {
        pageUsedHeight.append(paperHeight - marginsOdd[1] - marginsOdd[3]);
        pageLastSystem.append(n - 1);
    }
}

void Score::ComputeBarNumbers()
{
    Zoreduv_Tools_ERR("Score::ComputeBarNumbers - not built yet");
}
