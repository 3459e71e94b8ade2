/*
 * Folds one polygon group into another field by field, so a differing rotation does not disturb
 * the point count or the scales.
 */
#include "drawobj/props/DrawObjPropsPoly.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsPoly &DrawObjPropsPoly::operator<<(const DrawObjPropsPoly &other)
{
    mergeInt(nPoints, other.nPoints);
    mergeInt(shape, other.shape);
    mergeInt(depth, other.depth);
    mergeInt(mirror, other.mirror);
    mergeInt(rotate, other.rotate);
    mergeInt(scaleX, other.scaleX);
    mergeInt(scaleY, other.scaleY);
    return *this;
}
