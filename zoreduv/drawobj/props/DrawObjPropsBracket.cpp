/*
 * Folds one bracket record into another, field by field; differing values become INT_MIN.
 */
#include "drawobj/props/DrawObjPropsBracket.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsBracket &DrawObjPropsBracket::operator<<(const DrawObjPropsBracket &other)
{
    mergeInt(orientation, other.orientation);
    mergeInt(number, other.number);
    return *this;
}
