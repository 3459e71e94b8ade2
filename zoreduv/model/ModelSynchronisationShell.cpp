// Placeholder until the voices and engraving issues build the vertical
// placement of staves and the synchronisation of a system's voices: both do
// nothing, so a new score keeps its staves at y 0 and its objects unplaced.
// The owning issue replaces this whole file.
#include "model/System.h"

bool System::SynchVoices(bool /*editFillers*/, bool /*adjustNextSystem*/)
{
    return true;
}

void System::CalcStavePositions()
{
}
