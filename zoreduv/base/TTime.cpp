/*
 * Does arithmetic on score times stored as value / divisor units. Times are built from the note
 * table, a packed meter word, ticks or a plain fraction. Fractions pass through setReduced(),
 * which keeps the lowest terms that operator== relies on. TTimeToStepDot() runs the other way,
 * from a time back to a note value and tuplet count. INFINITE_VALUE with divisor 1 marks an open
 * end, which addition passes on.
 */
#include "base/TTime.h"

#include <QtGlobal>

#include <climits>
#include <cstdlib>
#include <numeric>

namespace {

// Note values by dots (rows) and step -1 ... 8 (columns).
const int kNoteValues[4][10] = {
    { 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64 },
    { 49152, 24576, 12288, 6144, 3072, 1536, 768, 384, 192, 96 },
    { 57344, 28672, 14336, 7168, 3584, 1792, 896, 448, 224, 112 },
    { 61440, 30720, 15360, 7680, 3840, 1920, 960, 480, 240, 120 },
};

// Keeps a 64-bit intermediate within the range of the stored value.
int clampValue(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Reads the low 15 bits as a signed number, so 0x7FFF gives 32767 - 32768 = -1.
int meterNumerator(unsigned int word)
{
    const int bits = static_cast<int>(word & 0x7FFFu);
    return (bits & 0x4000) ? bits - 0x8000 : bits;
}

// Bits 16 to 23 hold the power of two of the meter's denominator: word 0x20003 is 3 over 2^2, and
// its bar lasts 3 * 4096 = 12288 units.
int meterLog2(unsigned int word)
{
    return static_cast<int>((word >> 16) & 0xFFu);
}

} // namespace

int TTime::NoteValue(int step, int dots)
{
    if (step < -1 || step > 8 || dots < 0 || dots > 3)
        return 0;
    return kNoteValues[dots][step + 1];
}

TTime::TTime(int step, int dots)
    : m_value(NoteValue(step, dots)), m_divisor(1), m_exact(true)
{
    if (m_value == 0)
        qWarning("TTime::TTime(): invalid note value (step %d, dots %d)", step, dots);
}

TTime::TTime(int step, int dots, Tuplet tuplet)
    : TTime(step, dots)
{
    // Counts 0 and 1 (and the indefinite code) describe no tuplet: the plain
    // note value stands.
    if (tuplet.IsIndefinite() || tuplet.Count() < 2)
        return;
    // An eighth (2048) in a triplet becomes 2 * 2048 / 3 = 4096/3 units; a prolonging triplet
    // doubles that to 8192/3.
    long long factor = tuplet.Numerator();
    if (tuplet.IsProlonging())
        factor *= 2;
    setReduced(factor * m_value, tuplet.Denominator());
}

TTime::TTime(unsigned int meterWord)
    : m_value(0), m_divisor(1), m_exact(true)
{
    const int log2 = meterLog2(meterWord);
    if (log2 == 255) {
        SetInfinite();
    } else if (log2 >= 15) {
        // WHOLE >> 14 is still 1 unit, but a larger shift leaves 0, so such a meter is stored as
        // infinite and inexact.
        SetInfinite();
        m_exact = false;
    } else {
        m_value = clampValue(static_cast<long long>(meterNumerator(meterWord)) * (WHOLE >> log2));
    }
}

// Callers pass a divisor of 1 to 15, which fits the unsigned short. The sign stays with the value,
// since std::gcd returns a positive number here, and the exact flag is left alone.
void TTime::setReduced(long long value, long long divisor)
{
    const long long g = std::gcd(value, divisor);
    if (g > 1) {
        value /= g;
        divisor /= g;
    }
    if (value == 0)
        divisor = 1;
    m_value = clampValue(value);
    m_divisor = static_cast<unsigned short>(divisor);
}

TTime TTime::FromValue(int value, int divisor, bool exact)
{
    TTime t;
    if (divisor < 1 || divisor > MAX_DIVISOR) {
        qWarning("TTime::FromValue(): invalid divisor %d", divisor);
        t.m_value = value / (divisor == 0 ? 1 : divisor);
        t.m_exact = false;
        return t;
    }
    t.setReduced(value, divisor);
    t.m_exact = exact;
    return t;
}

TTime TTime::FromTicks(int ticks)
{
    // One tick is 16384 / 1536 = 32/3 units: 384 ticks give 12288/3, reduced to 4096, a quarter
    // note.
    TTime t;
    t.setReduced(32LL * ticks, 3);
    return t;
}

TTime TTime::BeamUnit(unsigned int meterWord, int level, bool preferShortGroups)
{
    TTime t;
    const int log2 = meterLog2(meterWord);
    if (log2 == 255) {
        t.m_value = clampValue(4096LL * level);
        return t;
    }
    const int n = meterNumerator(meterWord);
    // The group length in meter units, multiplied at the end by the length of one unit. It stays
    // 0, a null time, for a level without a case.
    int c = 0;
    switch (level) {
    case 1:
        c = 1;
        break;
    case 2:
        if (n < 5)
            c = 1;
        else if (n == 5)
            c = preferShortGroups ? 3 : 2;
        else if (n % 2 != 0)
            c = (n % 3 == 0) ? 3 : (preferShortGroups ? 2 : 3);
        else
            c = 2;
        break;
    case 3:
        if (n == 12) {
            c = 3;
        } else {
            // Takes the largest proper divisor of n, or n itself when there is none above 1: 8
            // gives 4, 9 gives 3, 7 gives 7. 12 is set apart because this search would give 6.
            int d = 1;
            for (int k = n / 2; k > 1; --k) {
                if (n % k == 0) {
                    d = k;
                    break;
                }
            }
            c = d == 1 ? n : d;
        }
        break;
    case 4:
        c = n;
        break;
    default:
        c = 0;
        break;
    }
    if (log2 > 14) {
        t.SetInfinite();
        return t;
    }
    t.m_value = c * (WHOLE >> log2);
    return t;
}

// Tries candidates from long to short: more dots come first, and even a plain whole note (16384)
// is longer than a half note with three dots (15360). The first fit is therefore the longest: 7000
// gives step 2 with one dot (6144) and exact false. Below 128 the outputs stay untouched.
bool TTime::FindNoteValue(int value, int& step, int& dots, bool* exact)
{
    for (int s = -1; s <= 7; ++s) {
        for (int d = 3; d >= 0; --d) {
            const int v = kNoteValues[d][s + 1];
            if (v <= value) {
                step = s;
                dots = d;
                if (exact)
                    *exact = v == value;
                return true;
            }
        }
    }
    return false;
}

TTime& TTime::operator+=(const TTime& o)
{
    if (o.IsInfinite()) {
        *this = o;
        return *this;
    }
    if (IsInfinite())
        return *this;

    const long long va = m_value;
    const long long vb = o.m_value;
    const long long da = m_divisor;
    const long long db = o.m_divisor;
    if (da == 1 && db == 1) {
        long long s = va + vb;
        if (s > INFINITE_VALUE)
            s = INFINITE_VALUE;
        m_value = clampValue(s);
        return *this;
    }
    if (da == db) {
        long long s = va + vb;
        if (s > INFINITE_VALUE)
            s = INFINITE_VALUE;
        setReduced(s, da);
        return *this;
    }
    // Brings both to the least common multiple: 4096/3 + 8192/5 = (20480 + 24576)/15 = 45056/15.
    const long long g = std::gcd(da, db);
    const long long l = da * db / g;
    if (l <= MAX_DIVISOR) {
        // Kept reduced, so that equal times compare equal.
        setReduced(va * (l / da) + vb * (l / db), l);
    } else {
        // Each term is truncated before adding: 4096/3 + 8192/7 would need divisor 21 and becomes
        // 1365 + 1170 = 2535.
        m_value = clampValue(va / da + vb / db);
        m_divisor = 1;
        m_exact = false;
    }
    return *this;
}

TTime& TTime::operator-=(const TTime& o)
{
    // INT_MIN has no positive counterpart in int, hence the special case. A negated infinite value
    // no longer counts as infinite, so infinite minus infinite stays infinite.
    TTime negated(o);
    negated.m_value = o.m_value == INT_MIN ? INT_MAX : -o.m_value;
    return *this += negated;
}

TTime& TTime::operator*=(int n)
{
    setReduced(static_cast<long long>(m_value) * n, m_divisor);
    return *this;
}

double TTime::ToDouble(int unitsPerWhole) const
{
    return static_cast<double>(m_value) * unitsPerWhole / (static_cast<double>(m_divisor) * WHOLE);
}

bool TTime::TTimeToStepDot(int& step, int& dots, Tuplet* tuplet, bool* exact)
{
    setReduced(m_value, m_divisor);
    if (m_divisor == 1 && m_exact)
        return FindNoteValue(m_value, step, dots, exact);
    if (!tuplet || m_divisor < 2 || m_divisor > MAX_DIVISOR)
        return false;
    // Undoes the tuplet constructor: 4096/3 sets count 3, and factor 2 leaves 2048, an eighth. The
    // count comes from the reduced divisor, so a sextuplet eighth, 8192/6, comes back as a
    // triplet. The tripartite flag is the caller's choice, and the count stays changed even on
    // failure.
    tuplet->SetCount(m_divisor);
    const int factor = Tuplet::FactorFor(tuplet->IsTripartite(), m_divisor);
    if (factor == 0 || m_value % factor != 0)
        return false;
    return FindNoteValue(m_value / factor, step, dots, exact);
}
