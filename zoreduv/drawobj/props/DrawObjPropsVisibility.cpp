/*
 * Folds one set of visibility flags into another; each merges alone, so objects that differ only
 * in stemUp keep definite values for the other six.
 */
#include "drawobj/props/DrawObjPropsVisibility.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsVisibility &DrawObjPropsVisibility::operator<<(const DrawObjPropsVisibility &other)
{
    mergeFlag(stemUp, other.stemUp);
    mergeFlag(stemDown, other.stemDown);
    mergeFlag(voiceStemUp, other.voiceStemUp);
    mergeFlag(voiceStemAuto, other.voiceStemAuto);
    mergeFlag(voiceStemDown, other.voiceStemDown);
    mergeFlag(multiPart, other.multiPart);
    mergeFlag(singlePart, other.singlePart);
    return *this;
}
