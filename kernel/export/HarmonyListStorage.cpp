#include "export/HarmonyListStorage.h"

#include <algorithm>

void cutInterval(CFraction aStart, CFraction aEnd, CFraction bStart, CFraction bEnd, CFraction& r1Start,
                 CFraction& r1End, CFraction& r2Start, CFraction& r2End)
{
    const CFraction emptyStart(1, 1);
    const CFraction emptyEnd(0, 1);
    r1Start = emptyStart;
    r1End = emptyEnd;
    r2Start = emptyStart;
    r2End = emptyEnd;
    if (aStart >= aEnd)
        return;
    const bool noOverlap = bStart >= bEnd || aEnd < bStart || aStart > bEnd;
    const CFraction oStart = noOverlap ? emptyStart : std::max(aStart, bStart);
    const CFraction oEnd = noOverlap ? emptyEnd : std::min(aEnd, bEnd);
    if (oStart >= oEnd) {
        r1Start = aStart;
        r1End = aEnd;
    } else if (oStart == aStart && oEnd == aEnd) {
        // a lies completely inside b
    } else if (oStart == aStart) {
        r1Start = oEnd;
        r1End = aEnd;
    } else if (oEnd == aEnd) {
        r1Start = aStart;
        r1End = oStart;
    } else {
        r1Start = aStart;
        r1End = oStart;
        r2Start = oEnd;
        r2End = aEnd;
    }
}
