/*
 * Folds wavy lines and trills together, with type 15 governing trillSign and type 8 the wave
 * fields. The parent's types must not yet include those of the other group.
 */
#include "drawobj/props/DrawObjPropsWavy.h"

#include "drawobj/props/DrawObjProps.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsWavy &DrawObjPropsWavy::operator<<(const DrawObjPropsWavy &other)
{
    auto holds = [](const DrawObjProps *record, int type) { return record && record->objTypes.contains(type); };
    if (holds(other.parent, 15)) {
        // Without an earlier trill, trillSign is only the default 1; merging it with 0 would
        // report a mix that no object has.
        if (holds(parent, 15))
            mergeFlag(trillSign, other.trillSign);
        else
            trillSign = other.trillSign;
    }
    if (holds(other.parent, 8)) {
        if (holds(parent, 8)) {
            mergeInt(waveLen, other.waveLen);
            mergeFlag(fullWaves, other.fullWaves);
        } else {
            waveLen = other.waveLen;
            fullWaves = other.fullWaves;
        }
    }
    return *this;
}
