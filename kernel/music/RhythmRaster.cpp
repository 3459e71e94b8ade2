/*
 * Derives a grid step from a note-value raster and a time signature, finds the coarsest raster
 * that a given length fits, and serialises the raster.
 */
#include "music/RhythmRaster.h"

#include "music/CMusicTime.h"
#include "serializer/CSerializer.h"

namespace {

bool RhythmRaster_isWholeMultiple(CFraction a, CFraction b)
{
    return (a / b).den() == 1;
}

} // namespace

CFraction RhythmRaster::step(const CMusicTime& time, bool tripletStep) const
{
    const CFraction bar = time.toFraction();
    CFraction s(1, denominator > 0 ? denominator : 1);
    if (tripletStep)
        s *= CFraction(2, 3);
    const CFraction finest(1, 1536);
    // A 3/4 bar with denominator 2 starts at 1/2, which gives 3/2 steps, so one halving yields
    // 1/4.
    while (!RhythmRaster_isWholeMultiple(bar, s) && s > finest)
        s *= CFraction(1, 2);
    return s;
}

bool RhythmRaster::fitLength(CFraction length)
{
    triplet = length.den() % 3 == 0;
    denominator = 1;
    // A length of 1/6 gives triplet quarters: steps 2/3 and 1/3 fail, 1/6 fits.
    for (;;) {
        CFraction s(1, denominator);
        if (triplet)
            s *= CFraction(2, 3);
        if (RhythmRaster_isWholeMultiple(length, s))
            return true;
        if (denominator >= 32)
            return false;
        denominator *= 2;
    }
}

void RhythmRaster::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    ser.serInt32(denominator);
    ser.serBool(triplet);
}
