#pragma once

#include "zoreduv_global.h"

#include "base/Tuplet.h"

// Score time: an exact fraction of a whole note. A whole note is 16384 units;
// the time is value / divisor units with a divisor of 1 to 15 (tuplets). When
// an addition would need a divisor above 15 it falls back to whole units and
// the time is no longer exact. Results of the arithmetic are kept reduced, so
// equal times compare equal.
class ZOREDUV_EXPORT TTime
{
public:
    enum {
        WHOLE = 16384,
        INFINITE_VALUE = 67108863,   // open-ended bar (0x3FFFFFF)
        TICKS_PER_WHOLE = 1536,      // external time stamps
        MAX_DIVISOR = 15
    };

    TTime() : m_value(0), m_divisor(1), m_exact(true) {}
    // Note value of a step (-1 breve, 0 whole ... 8 256th) with 0-3 dots.
    TTime(int step, int dots);
    // The same under a tuplet.
    TTime(int step, int dots, Tuplet tuplet);
    // Length of one bar of the meter with the given 32-bit word (a Meter
    // converts to it).
    explicit TTime(unsigned int meterWord);

    // A time of value / divisor units, reduced (divisor 1-15).
    static TTime FromValue(int value, int divisor = 1, bool exact = true);
    static TTime FromTicks(int ticks);
    // Length of a beat group of the meter at beam level 0-4.
    static TTime BeamUnit(unsigned int meterWord, int level, bool preferShortGroups);
    // Longest note value (breve to 128th) not above value.
    static bool FindNoteValue(int value, int& step, int& dots, bool* exact = nullptr);
    // Note value table (steps -1 ... 8, dots 0 ... 3); 0 outside.
    static int NoteValue(int step, int dots);

    int Value() const { return m_value; }
    int Divisor() const { return m_divisor; }
    bool IsExact() const { return m_exact; }
    void SetExact(bool exact) { m_exact = exact; }

    void SetNull() { m_value = 0; m_divisor = 1; m_exact = true; }
    void SetInfinite() { m_value = INFINITE_VALUE; m_divisor = 1; }
    bool IsInfinite() const { return m_value == INFINITE_VALUE && m_divisor == 1; }
    bool IsNull() const { return m_value == 0; }
    bool IsPositive() const { return m_value > 0; }
    bool IsIrregular() const { return m_divisor != 1; }

    // Equal when value and divisor are equal; the exact flag is ignored.
    bool operator==(const TTime& o) const { return m_value == o.m_value && m_divisor == o.m_divisor; }
    bool operator!=(const TTime& o) const { return !(*this == o); }
    // value / divisor, truncated toward zero; orders times.
    operator int() const { return m_value / m_divisor; }

    TTime& operator+=(const TTime& o);
    TTime& operator-=(const TTime& o);
    TTime operator+(const TTime& o) const { TTime t(*this); t += o; return t; }
    TTime operator-(const TTime& o) const { TTime t(*this); t -= o; return t; }
    TTime& operator*=(int n);

    // The time in u units per whole note (1536: ticks, 1: whole notes).
    double ToDouble(int unitsPerWhole) const;
    // Splits the time into one note value; the tuplet (if given) gets the
    // divisor as its count. Reduces the time.
    bool TTimeToStepDot(int& step, int& dots, Tuplet* tuplet = nullptr, bool* exact = nullptr);

private:
    void setReduced(long long value, long long divisor);

    int m_value;
    unsigned short m_divisor;
    bool m_exact;
};
