#pragma once

#include "music/CFraction.h"

#include "base/Meter.h"

class CSerializer;

// A time signature: num beats of the note value 1/den per bar. Default 4/4.
// A plain value type.
class CMusicTime
{
public:
    CMusicTime() = default;
    CMusicTime(int num, int den) : num(num), den(den) {}

    bool operator==(const CMusicTime& other) const { return num == other.num && den == other.den; }
    bool operator!=(const CMusicTime& other) const { return !(*this == other); }

    // The bar length num/den as a normalised fraction (6/8 gives 3/4).
    CFraction toFraction() const;
    // The score library's meter of this time signature: numerator and the
    // exponent of the denominator (intLog base 2), as unsigned bytes.
    Meter toMeter() const;

    // Whether a stored time signature is usable: num >= 1 and den a power of
    // two from 1 to 64.
    static bool isValid(int num, int den);

    // int32 version 1, int32 numerator, int32 denominator. Reading a value
    // that is not valid keeps the time signature unchanged and marks the
    // stream damaged.
    void serialize(CSerializer& ser);

    int num = 4;
    int den = 4;
};
