/*
 * Reduces a pitch to its class and tests that class for black keys.
 */
#include "pitch/PitchBasics.h"

int pitchClass(int p)
{
    const int r = p % 12;
    // The remainder keeps the sign of p, so negative results are shifted up.
    return r < 0 ? r + 12 : r;
}

bool isBlackKey(int p)
{
    switch (pitchClass(p)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}
