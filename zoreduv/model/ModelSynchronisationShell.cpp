// Placeholder until the engraving issue builds the synchronisation of a
// system's voices: it does nothing, so objects stay unplaced. The owning issue
// replaces this whole file.
#include "model/System.h"

bool System::SynchVoices(bool /*editFillers*/, bool /*adjustNextSystem*/)
{
    return true;
}
