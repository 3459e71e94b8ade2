#pragma once

#include "music/CFraction.h"

#include <QVector>

class CSerializer;
struct RecogHarmony;

// The harmony list of the project file: the entry count (int32), then per
// entry a byte version 1, the chord record, begin and end (numerator and
// denominator each). Reading resizes the list (new entries with the
// defaults); a newer entry version throws WrongVersionException. A count
// that the bytes left cannot hold, or an entry with an unreadable chord or a
// zero denominator, empties the list and leaves the stream status not Ok.
void serializeHarmonyList(CSerializer& ser, QVector<RecogHarmony>& harmonies);

// The parts of the interval [aStart, aEnd) that lie outside [bStart, bEnd),
// as up to two intervals in time order. An interval with start >= end is
// empty; an empty result is written as start 1, end 0. A single remainder is
// always the first result; the second is set only when b lies strictly
// inside a.
void cutInterval(CFraction aStart, CFraction aEnd, CFraction bStart, CFraction bEnd, CFraction& r1Start,
                 CFraction& r1End, CFraction& r2Start, CFraction& r2End);
