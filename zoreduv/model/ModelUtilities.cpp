/*
 * Integer arithmetic that bounds head positions and unpacks colours, without kept state.
 */
#include "model/ModelUtilities.h"

#include "base/Clef.h"
#include "base/Key.h"

#include <QtGlobal>

int clampRelativeStep(int step, const Clef& clef, const Key& key)
{
    const int offset = key.DiatonicPitch() + clef.Base();
    const int absolute = qBound(0, step + offset, 69);
    // With offset 40, step 35 gives 75, is cut to 69 and returns 29.
    return qBound(-64, absolute - offset, 64);
}

QColor colorFromBGR(int packed, int alpha)
{
    return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, alpha);
}
