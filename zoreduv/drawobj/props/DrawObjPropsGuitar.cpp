/*
 * Folds one guitar grid record into another: the plain fields use the shared merge helpers, while
 * the dot list needs a separate flag to show a difference.
 */
#include "drawobj/props/DrawObjPropsGuitar.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsGuitar::DrawObjPropsGuitar() : dots(8, 0) {}
DrawObjPropsGuitar::DrawObjPropsGuitar(const DrawObjPropsGuitar &other) = default;
DrawObjPropsGuitar::DrawObjPropsGuitar(DrawObjPropsGuitar &&other) noexcept = default;
DrawObjPropsGuitar &DrawObjPropsGuitar::operator=(const DrawObjPropsGuitar &other) = default;
DrawObjPropsGuitar &DrawObjPropsGuitar::operator=(DrawObjPropsGuitar &&other) noexcept = default;
DrawObjPropsGuitar::~DrawObjPropsGuitar() = default;

DrawObjPropsGuitar &DrawObjPropsGuitar::operator<<(const DrawObjPropsGuitar &other)
{
    mergeFlag(vertical, other.vertical);
    mergeFlag(boldBar, other.boldBar);
    mergeFlag(openEnd, other.openEnd);
    mergeInt(nStrings, other.nStrings);
    mergeInt(nFrets, other.nFrets);
    mergeInt(nGapStrings, other.nGapStrings);
    mergeInt(nGapFrets, other.nGapFrets);
    // One differing entry clears the whole list; dotsMixed then tells this state from a grid whose
    // entries are all 0.
    if (dots != other.dots) {
        dots.fill(0);
        dotsMixed = 1;
    }
    return *this;
}
