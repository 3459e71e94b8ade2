// The systems whose contents are far too wide or too narrow for their page,
// as the synchronisation of a system reports them; the end of the document
// change hands the lists to the host.
#include "scoredoc/Score.h"

#include "scoreedit/ZoreduvDoc.h"

void Score::NoteSystemOverUnderFlow(int system, bool overflow)
{
    // Nobody listens: the lists are not kept.
    if (!zoreduvDoc || !zoreduvDoc->hasOverUnderFlowReceiver())
        return;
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
