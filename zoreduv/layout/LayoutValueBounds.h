#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

// The ranges the numeric values of a score file's <layout> element must lie
// in. Each range keeps the engraving arithmetic (page positions in 1/100 mm,
// multiplied by line distances, spacing units and percentages) inside int:
// the page measures are bounded by the largest page the library lays out, the
// values in staff spaces or line distances by what a page of that size could
// show. A value outside its range refuses the file with a message naming the
// element, the attribute and the value; nothing is clamped.
//
//   element (below <layout>)      attributes                                unit            range
//   pages                         left top right bottom                     mm              -1200 .. 1200
//   pages                         paperSizeX paperSizeY                     mm              0 .. 1200
//   distances/staffLines          small normal smallSingle normalSingle     mm              0.1 .. 20
//                                 pageObj
//   distances/systems             top between topSingle betweenSingle       line distances  -1000 .. 1000
//   staves/staffLayout/distances  top bottom group                          line distances  -1000 .. 1000
//   style/noteSpaces              firstNote leftBarline rightBarline        staff spaces    -100 .. 100
//   style/widths                  head0 head1 head2 head4 stem noteLine     staff spaces    -100 .. 100
//                                 barline legerLineJut
//   style/stemTouch               xDown2 xDown4 yDown2 yDown4 xUp2 xUp4     staff spaces    -100 .. 100
//                                 yUp2 yUp4
//   style/bracketShape            dx dy width x1 .. x7 y1 .. y7             staff spaces    -100 .. 100
//   spacing                       abs                                       spacing units   -1000 .. 1000
//   spacing                       justifyMinPerc                            percent         0 .. 100
//   beamFlattening                from to fromMax toMax                     percent slope   0 .. 1000
//
// 1200 mm is the side of the largest page (beyond A0) a score may name; the
// largest built-in paper is 432 mm high.
namespace LayoutValueBounds {

struct Range
{
    const char* path;         // element path below <layout>, parts separated by '/'
    const char* attributes;   // attribute names separated by blanks
    bool isFloat;             // read as a decimal number (else as an integer)
    double low;
    double high;
};

// The table above.
ZOREDUV_EXPORT const Range* ranges(int* count);

// 0 when every value present in layout lies in its range; otherwise logs
// "Error: element <e>: attribute "a" value "v" outside low .. high" to the
// XML log and answers 1. Missing attributes are left to the readers.
ZOREDUV_EXPORT int check(XmlNode layout);

} // namespace LayoutValueBounds
