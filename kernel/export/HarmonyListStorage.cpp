/*
 * Moves a harmony list through the serializer with one code path for storing and reading, and
 * separately subtracts one time interval from another. The two functions share no state.
 */
#include "export/HarmonyListStorage.h"

#include "document/RecogHarmonies.h"
#include "serializer/CSerializer.h"

#include <algorithm>

void serializeHarmonyList(CSerializer& ser, QVector<RecogHarmony>& harmonies)
{
    int count = harmonies.size();
    ser.serInt32(count);
    if (!ser.isStoring()) {
        // An entry takes 33 bytes: its version, the chord record, four ints.
        if (!ser.canReadCount(count, 33)) {
            harmonies.clear();
            return;
        }
        // Resized only after the count has passed the check, so a corrupt count cannot cause a
        // huge allocation.
        harmonies.resize(count);
    }
    for (RecogHarmony& harmony : harmonies) {
        unsigned char version = 1;
        ser.serVersion8(version);
        harmony.chord.serialize(ser);
        harmony.begin.serialize(ser);
        harmony.end.serialize(ser);
        // Negative denominators are refused as well as zero; the status check below then empties
        // the list.
        if (!ser.isStoring() && (harmony.begin.den() <= 0 || harmony.end.den() <= 0))
            ser.setReadCorrupt();
        if (!ser.isStreamOk()) {
            harmonies.clear();
            return;
        }
    }
}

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
    // Intervals that merely touch pass the strict comparisons above and end here with oStart ==
    // oEnd: [0, 1) minus [1, 2) stays [0, 1).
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
        // Example: [0, 1) minus [1/4, 1/2) leaves [0, 1/4) and [1/2, 1).
        r1Start = aStart;
        r1End = oStart;
        r2Start = oEnd;
        r2End = aEnd;
    }
}
