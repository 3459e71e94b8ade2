/*
 * Defines the mixed marker of the note-lines text and the merge that sets it when two texts
 * differ.
 */
#include "drawobj/props/DrawObjPropsNotelines.h"
#include "drawobj/props/DrawObjPropsMerge.h"

// The marker has 11 characters, the same length as a real pattern, so compare with the constant
// and do not rely on the length.
const QString DrawObjPropsNotelines::STR_TRISTATE = QStringLiteral("_TRISTATE__");

DrawObjPropsNotelines::DrawObjPropsNotelines() = default;
DrawObjPropsNotelines::DrawObjPropsNotelines(const DrawObjPropsNotelines &other) = default;
DrawObjPropsNotelines::DrawObjPropsNotelines(DrawObjPropsNotelines &&other) noexcept = default;
DrawObjPropsNotelines &DrawObjPropsNotelines::operator=(const DrawObjPropsNotelines &other) = default;
DrawObjPropsNotelines &DrawObjPropsNotelines::operator=(DrawObjPropsNotelines &&other) noexcept = default;
DrawObjPropsNotelines::~DrawObjPropsNotelines() = default;

DrawObjPropsNotelines &DrawObjPropsNotelines::operator<<(const DrawObjPropsNotelines &other)
{
    DrawObjPropsMerge::mergeString(text, other.text, STR_TRISTATE);
    return *this;
}
