// Placeholder of the system arrangement until its issue builds it: every
// system goes onto page 0 at y 0, which is all a one-system score needs; bar
// numbering only counts the bars of the systems in order (with each system's
// reset and addition), the least that opening a file needs. The arrangement
// issue replaces this file.
#include "document/Score.h"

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
    int next = 1;
    for (::System* system : qAsConst(systems)) {
        if (system->reset)
            next = 1;
        next += system->nAdd;
        system->firstBarNumber = next;
        next += system->NBars();
    }
}
