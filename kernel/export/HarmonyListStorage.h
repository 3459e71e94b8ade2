#pragma once

#include "music/CFraction.h"

// The parts of the interval [aStart, aEnd) that lie outside [bStart, bEnd),
// as up to two intervals in time order. An interval with start >= end is
// empty; an empty result is written as start 1, end 0. A single remainder is
// always the first result; the second is set only when b lies strictly
// inside a.
void cutInterval(CFraction aStart, CFraction aEnd, CFraction bStart, CFraction bEnd, CFraction& r1Start,
                 CFraction& r1End, CFraction& r2Start, CFraction& r2End);
