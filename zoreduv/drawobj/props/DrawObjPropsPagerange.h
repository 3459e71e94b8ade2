#pragma once

#include "zoreduv_global.h"

#include <cfloat>

// Pages and position of a page-anchored drawing object. Flags: 0 false,
// 1 true, -1 mixed; the coordinates are in the graphic objects' page units,
// DBL_TRISTATE when mixed.
class ZOREDUV_EXPORT DrawObjPropsPagerange
{
public:
    static constexpr double DBL_TRISTATE = 2.2250738585072014e-308;   // the smallest normal double

    int firstPage = 0;             // shown on the first page
    int oddPagesExceptFirst = 0;   // shown on the odd pages after the first
    int evenPages = 0;             // shown on the even pages
    int visibleFlag32 = 0;         // visibility bit 32 (multi-part display)
    int visibleFlag64 = 0;         // visibility bit 64 (single-part display)
    int behindNotes = 0;
    int hasNoteRange = 0;
    int horizontal = 0;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    DrawObjPropsPagerange() = default;

    DrawObjPropsPagerange &operator<<(const DrawObjPropsPagerange &other);
};
