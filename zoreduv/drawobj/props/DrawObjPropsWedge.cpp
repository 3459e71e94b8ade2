/*
 * Folds one hairpin group into another, merging direction and opening height independently.
 */
#include "drawobj/props/DrawObjPropsWedge.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsWedge &DrawObjPropsWedge::operator<<(const DrawObjPropsWedge &other)
{
    mergeFlag(decrescendo, other.decrescendo);
    mergeInt(span, other.span);
    return *this;
}
