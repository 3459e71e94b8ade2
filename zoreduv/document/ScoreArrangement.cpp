// Placeholder of the system arrangement until its issue builds it: every
// system goes onto page 0 at y 0, which is all a one-system score needs. The
// bar numbering is whole (the synchronisation of a system renumbers the bars
// when they move). The arrangement issue replaces this file.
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
    int running = 1;
    for (::System* system : qAsConst(systems)) {
        if (!system)
            break;
        if (system->reset)
            running = 1;
        const int first = running + system->nAdd;
        system->firstBarNumber = first;
        system->barCount = quint16(system->NBars());
        running = first + system->barCount;
    }
}

void Score::GetPageSystems(int page, int& first, int& last) const
{
    if (page >= pageLastSystem.size()) {
        first = 0;
        last = -1;
        qDebug("Score::GetPageSystems(): ArrangeSystems() nicht gelaufen?");
        return;
    }
    first = page > 0 ? pageLastSystem.at(page - 1) + 1 : 0;
    last = page >= 0 ? pageLastSystem.at(page) : -1;
}
