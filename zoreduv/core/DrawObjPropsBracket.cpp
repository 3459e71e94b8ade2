/*
 * Merges another bracket's properties into this one, field by field; returning *this allows
 * chained merges.
 */
#include "core/DrawObjPropsBracket.h"
#include "core/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsBracket &DrawObjPropsBracket::operator<<(const DrawObjPropsBracket &other)
{
    mergeInt(orientation, other.orientation);
    mergeInt(number, other.number);
    return *this;
}
