/*
 * Folds one transposition group into another, merging the variant flag and the reference note
 * independently.
 */
#include "drawobj/props/DrawObjPropsTransp.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsTransp &DrawObjPropsTransp::operator<<(const DrawObjPropsTransp &other)
{
    mergeFlag(twelveSteps, other.twelveSteps);
    mergeInt(refNote, other.refNote);
    return *this;
}
