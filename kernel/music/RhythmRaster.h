#pragma once

#include "music/CFraction.h"

class CMusicTime;
class CSerializer;

// The rhythmic grid the user works in: a note-value denominator (8 =
// eighths) and whether the triplet grid is offered as well. A plain value
// type.
class RhythmRaster
{
public:
    RhythmRaster() = default;
    RhythmRaster(int denominator, bool triplet) : denominator(denominator), triplet(triplet) {}

    bool operator==(const RhythmRaster& other) const
    {
        return denominator == other.denominator && triplet == other.triplet;
    }
    bool operator!=(const RhythmRaster& other) const { return !(*this == other); }

    // The grid step in the time signature: 1/denominator, times 2/3 for the
    // triplet grid, halved until the bar length is a whole multiple of it
    // (at most down to 1/1536, for bars no binary or triplet step divides).
    CFraction step(const CMusicTime& time, bool tripletStep) const;

    // Sets the coarsest raster of 1/1 .. 1/32 (triplet when the length's
    // denominator is a multiple of 3) of which length is a whole multiple;
    // false, with denominator 32, when none is.
    bool fitLength(CFraction length);
    // The same for the offset of a position in its bar.
    bool setFromOffset(CFraction offset) { return fitLength(offset); }

    // Version 1 (newer versions throw WrongVersionException): int32
    // denominator, byte triplet flag.
    void serialize(CSerializer& ser);

    int denominator = 8;
    bool triplet = false;
};
