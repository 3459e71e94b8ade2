/*
 * Defaults the special member functions of the text properties: copies go member by member, and
 * the noexcept move lets containers move elements.
 */
#include "core/DrawObjPropsText.h"

DrawObjPropsText::DrawObjPropsText() = default;
DrawObjPropsText::DrawObjPropsText(const DrawObjPropsText &other) = default;
DrawObjPropsText::DrawObjPropsText(DrawObjPropsText &&other) noexcept = default;
DrawObjPropsText &DrawObjPropsText::operator=(const DrawObjPropsText &other) = default;
DrawObjPropsText &DrawObjPropsText::operator=(DrawObjPropsText &&other) noexcept = default;
DrawObjPropsText::~DrawObjPropsText() = default;
