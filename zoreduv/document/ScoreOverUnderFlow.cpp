// The systems whose contents are far too wide or too narrow for their page,
// as the synchronisation of a system reports them.
#include "document/Score.h"

#include "model/System.h"

void Score::NoteSystemOverUnderFlow(int system, bool overflow)
{
    if (system < 0 || system >= systems.size())
        return;
    if (overflow) {
        if (!overflowSystems.contains(system))
            overflowSystems.append(system);
        return;
    }
    // The last system may stay short.
    if (system == systems.size() - 1)
        return;
    if (!underflowSystems.contains(system))
        underflowSystems.append(system);
}
