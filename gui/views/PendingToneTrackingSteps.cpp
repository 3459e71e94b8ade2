// The tone drag's view steps wait for the tone carpet's drag overlay: until
// it is built a gesture chooses its offsets but writes nothing into the
// document, shows no status text and keeps the cursor it began with.
#include "views/ToneTracking.h"

void ToneTracking::apply(bool)
{
}

void ToneTracking::showStatus()
{
}

void ToneTracking::updateCursor()
{
}
