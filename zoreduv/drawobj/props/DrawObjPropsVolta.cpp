/*
 * Folds one volta group into another, merging the two numbers separately, so a differing
 * lastNumber leaves a shared firstNumber intact.
 */
#include "drawobj/props/DrawObjPropsVolta.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsVolta &DrawObjPropsVolta::operator<<(const DrawObjPropsVolta &other)
{
    mergeFlag(leftBent, other.leftBent);
    mergeFlag(rightBent, other.rightBent);
    mergeFlag(upBent, other.upBent);
    mergeFlag(dotted, other.dotted);
    mergeFlag(allNumbers, other.allNumbers);
    mergeInt(firstNumber, other.firstNumber);
    mergeInt(lastNumber, other.lastNumber);
    return *this;
}
