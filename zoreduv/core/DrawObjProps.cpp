/*
 * Answers questions about a selection from two lists, the object types and the anchor types in it,
 * without changing either.
 */
#include "core/DrawObjProps.h"

DrawObjProps::DrawObjProps() = default;
DrawObjProps::DrawObjProps(const DrawObjProps &other) = default;
DrawObjProps::DrawObjProps(DrawObjProps &&other) noexcept = default;
DrawObjProps &DrawObjProps::operator=(const DrawObjProps &other) = default;
DrawObjProps &DrawObjProps::operator=(DrawObjProps &&other) noexcept = default;
DrawObjProps::~DrawObjProps() = default;

bool DrawObjProps::containsType(int objType) const
{
    return objTypes.contains(objType);
}

bool DrawObjProps::containsAnchorType(int anchorType) const
{
    return anchorTypes.contains(anchorType);
}

bool DrawObjProps::isMultiselect() const
{
    return objTypes.size() > 1;
}

bool DrawObjProps::isOfType(int objType) const
{
    // Here -1 stands for "no object type at all". Any other type must be the sole entry, so a
    // mixed selection matches none.
    if (objType == -1)
        return objTypes.isEmpty();
    return objTypes.size() == 1 && objTypes.first() == objType;
}
