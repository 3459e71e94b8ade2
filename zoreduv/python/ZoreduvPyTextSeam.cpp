#include "python/ZoreduvPyTextSeam.h"

// The text kind of graphic objects is not built yet, so there is no simple
// text whose rectangle could be measured.
bool pyScriptTextExtent(const DrawObj*, QRect&)
{
    return false;
}
