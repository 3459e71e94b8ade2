/*
 * Folds one rectangle or ellipse group into another and, unlike the plain fields, remembers which
 * kinds took part.
 */
#include "drawobj/props/DrawObjPropsRectEllipse.h"
#include "drawobj/props/DrawObjPropsMerge.h"

using namespace DrawObjPropsMerge;

DrawObjPropsRectEllipse::DrawObjPropsRectEllipse() = default;
DrawObjPropsRectEllipse::DrawObjPropsRectEllipse(const DrawObjPropsRectEllipse &other) = default;
DrawObjPropsRectEllipse::DrawObjPropsRectEllipse(DrawObjPropsRectEllipse &&other) noexcept = default;
DrawObjPropsRectEllipse &DrawObjPropsRectEllipse::operator=(const DrawObjPropsRectEllipse &other) = default;
DrawObjPropsRectEllipse &DrawObjPropsRectEllipse::operator=(DrawObjPropsRectEllipse &&other) noexcept = default;
DrawObjPropsRectEllipse::~DrawObjPropsRectEllipse() = default;

DrawObjPropsRectEllipse &DrawObjPropsRectEllipse::operator<<(const DrawObjPropsRectEllipse &other)
{
    // Merging kinds 0, 1 and 3 gives kinds [0, 1], then [0, 1, 3], with kind INT_TRISTATE. The own
    // kind is added only to an empty list, so the marker left by the first merge is not listed as
    // a kind. While all kinds agree, the list stays empty.
    if (kind != other.kind) {
        if (kinds.isEmpty())
            kinds.append(kind);
        if (!kinds.contains(other.kind))
            kinds.append(other.kind);
        kind = INT_TRISTATE;
    }
    mergeInt(radius, other.radius);
    mergeInt(width, other.width);
    mergeInt(height, other.height);
    mergeFlag(sizeEditable, other.sizeEditable);
    return *this;
}
