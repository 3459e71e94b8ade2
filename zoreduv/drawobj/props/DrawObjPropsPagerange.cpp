/*
 * Folds the page flags and coordinates of one object into those of another, field by field, so a
 * difference in one leaves the others usable. It returns the target, so several merges can be
 * chained.
 */
#include "drawobj/props/DrawObjPropsPagerange.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsPagerange &DrawObjPropsPagerange::operator<<(const DrawObjPropsPagerange &other)
{
    mergeFlag(firstPage, other.firstPage);
    mergeFlag(oddPagesExceptFirst, other.oddPagesExceptFirst);
    mergeFlag(evenPages, other.evenPages);
    mergeFlag(visibleFlag32, other.visibleFlag32);
    mergeFlag(visibleFlag64, other.visibleFlag64);
    mergeFlag(behindNotes, other.behindNotes);
    mergeFlag(hasNoteRange, other.hasNoteRange);
    mergeFlag(horizontal, other.horizontal);
    // The marker is passed explicitly because 0.0 is itself a valid coordinate.
    mergeDouble(x1, other.x1, DBL_TRISTATE);
    mergeDouble(y1, other.y1, DBL_TRISTATE);
    mergeDouble(x2, other.x2, DBL_TRISTATE);
    mergeDouble(y2, other.y2, DBL_TRISTATE);
    return *this;
}
