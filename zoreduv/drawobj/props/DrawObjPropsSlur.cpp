/*
 * Converts between this group and SlurTieShape and merges two groups, with the preset deciding
 * whether the shape values are compared at all.
 */
#include "drawobj/props/DrawObjPropsSlur.h"
#include "base/SlurTieShape.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

SlurTieShape DrawObjPropsSlur::shape() const
{
    return SlurTieShape(endWidth, midWidth, dotDist, dotWidth);
}

void DrawObjPropsSlur::setShape(const SlurTieShape &s)
{
    // The preset is left as it was, so a caller that needs another one must set it separately.
    endWidth = s.endWidth;
    midWidth = s.midWidth;
    dotDist = s.dotDist;
    dotWidth = s.dotWidth;
}

DrawObjPropsSlur &DrawObjPropsSlur::operator<<(const DrawObjPropsSlur &other)
{
    if (preset != other.preset || preset == INT_TRISTATE) {
        // Returning here keeps a width that happens to be equal under two presets from passing as
        // a shared value.
        preset = endWidth = midWidth = dotDist = dotWidth = INT_TRISTATE;
        return *this;
    }
    mergeInt(endWidth, other.endWidth);
    mergeInt(midWidth, other.midWidth);
    mergeInt(dotDist, other.dotDist);
    mergeInt(dotWidth, other.dotWidth);
    return *this;
}
