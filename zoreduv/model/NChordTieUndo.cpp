// Placeholder of removing a chord's incoming tie with undo until the editing
// commands exist: a chord without an incoming tie needs nothing, anything else
// reports "not built yet". The score-editing issue replaces this file.
#include "model/NChord.h"

#include "core/ZoreduvTools.h"

void NChord::RemoveIncomingTie(Score* /*score*/)
{
    if (!TieFlag(false))
        return;
    Zoreduv_Tools_ERR("NChord::RemoveIncomingTie - not built yet");
}
