#include "music/CFraction.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "serializer/CSerializer.h"

namespace {

constexpr qint64 kFractionInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kFractionInt32Max = std::numeric_limits<qint32>::max();

quint64 magnitude(qint64 v)
{
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

// Divides n and d by their common divisor when it exceeds 1 (d >= 0).
void reduce(qint64& n, qint64& d)
{
    // A power of two as denominator (the plain note values and their sums)
    // shares only a power of two with n: shifts instead of divisions.
    if (d > 0 && (d & (d - 1)) == 0) {
        if (n == 0) {
            d = 1;
            return;
        }
        const quint64 m = magnitude(n);
        const int shift = std::min(__builtin_ctzll(m), __builtin_ctzll(quint64(d)));
        n = n < 0 ? -qint64(m >> shift) : qint64(m >> shift);
        d >>= shift;
        return;
    }
    const quint64 g = std::gcd(magnitude(n), quint64(d));
    if (g > 1) {
        n /= qint64(g);
        d /= qint64(g);
    }
}

// Turns a double holding an integral value into an integer of the given range
// without undefined behaviour: NaN gives 0, values beyond the range the
// nearest bound.
qint64 clampedInteger(double v, qint64 lo, qint64 hi)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(lo))
        return lo;
    if (v >= double(hi))
        return hi;
    return qint64(v);
}

// floor(y + 0.5) in doubles (a fraction's raw range exceeds int), formed the
// way the grids of the program have always rounded: halves go toward positive
// infinity in both ranges.
double roundHalfUpWide(double y)
{
    if (y >= 0)
        return std::trunc(y + 0.5);
    const double t = std::trunc(y - 1);
    return t + std::trunc(y - t + 0.5);
}

} // namespace

CFraction::CFraction(int num, int den)
{
    *this = fromRaw(num, den);
}

CFraction CFraction::fromRaw(qint64 num, qint64 den)
{
    // Inputs are products of two 32-bit values (or sums of two such), so
    // negation cannot overflow.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    reduce(num, den);
    if (num >= kFractionInt32Min && num <= kFractionInt32Max && den <= kFractionInt32Max)
        return CFraction(Unreduced{}, qint32(num), qint32(den));

    // The exact value needs more than 32 bits even in lowest terms (den > 0
    // here: a zero denominator always reduces to +-1/0). Integers beyond the
    // range end at the nearest bound; other values become the nearest multiple
    // of 1/D for the largest D that keeps numerator and denominator in range.
    const double value = double(num) / double(den);
    if (value >= double(kFractionInt32Max))
        return CFraction(Unreduced{}, qint32(kFractionInt32Max), 1);
    if (value <= double(kFractionInt32Min))
        return CFraction(Unreduced{}, qint32(kFractionInt32Min), 1);
    const double maxDen = std::floor(double(den) * double(kFractionInt32Max) / double(magnitude(num)));
    qint64 d = qint64(qBound(1.0, maxDen, double(qMin(den, kFractionInt32Max))));
    qint64 n = qBound(kFractionInt32Min, qint64(std::llround(value * double(d))), kFractionInt32Max);
    reduce(n, d);
    return CFraction(Unreduced{}, qint32(n), qint32(d));
}

CFraction CFraction::operator+(CFraction other) const
{
    return fromRaw(qint64(m_num) * other.m_den + qint64(other.m_num) * m_den,
                   qint64(m_den) * other.m_den);
}

CFraction CFraction::operator-(CFraction other) const
{
    return fromRaw(qint64(m_num) * other.m_den - qint64(other.m_num) * m_den,
                   qint64(m_den) * other.m_den);
}

CFraction CFraction::operator-() const
{
    if (m_num == std::numeric_limits<qint32>::min())
        return fromRaw(-qint64(m_num), m_den);
    return CFraction(Unreduced{}, -m_num, m_den);
}

CFraction CFraction::operator*(CFraction other) const
{
    return fromRaw(qint64(m_num) * other.m_num, qint64(m_den) * other.m_den);
}

CFraction CFraction::operator/(CFraction other) const
{
    return fromRaw(qint64(m_num) * other.m_den, qint64(m_den) * other.m_num);
}

CFraction CFraction::operator+=(CFraction other)
{
    *this = *this + other;
    return *this;
}

CFraction CFraction::operator*=(CFraction other)
{
    *this = *this * other;
    return *this;
}

CFraction CFraction::operator/=(CFraction other)
{
    *this = *this / other;
    return *this;
}

CFraction CFraction::fromDouble(double x)
{
    const double n = roundHalfUpWide(x * 1536);
    return fromRaw(clampedInteger(n, kFractionInt32Min * 1536, kFractionInt32Max * 1536), 1536);
}

CFraction CFraction::fromDouble32(double x)
{
    const double n = roundHalfUpWide(x * 32);
    return fromRaw(clampedInteger(n, kFractionInt32Min * 32, kFractionInt32Max * 32), 32);
}

QString CFraction::toString(bool zeroAsPlain) const
{
    if (zeroAsPlain && m_num == 0)
        return QStringLiteral("0");
    return QStringLiteral("%1/%2").arg(m_num).arg(m_den);
}

void CFraction::serialize(CSerializer& ser)
{
    int n = m_num;
    int d = m_den;
    ser.serInt32(n);
    ser.serInt32(d);
    m_num = n;
    m_den = d;
}

CFraction CFraction::abs() const
{
    return *this < CFraction(Unreduced{}, 0, 1) ? -*this : *this;
}

int CFraction::floorDiv(CFraction a, CFraction b)
{
    const CFraction q = a / b;
    return int(clampedInteger(std::floor(double(q.m_num) / double(q.m_den)), kFractionInt32Min, kFractionInt32Max));
}

CFraction CFraction::floorToMultiple(CFraction a, CFraction b)
{
    return CFraction(floorDiv(a, b), 1) * b;
}

CFraction CFraction::modulo(CFraction a, CFraction b)
{
    return a - floorToMultiple(a, b);
}

bool isSimpleNoteValue(CFraction f)
{
    static const int kDens[] = {1, 2, 4, 8, 16, 32};
    for (int d : kDens) {
        if (f == CFraction(1, d))
            return true;
    }
    return false;
}

int nearestNoteValue(double x)
{
    static const int kDens[] = {1, 2, 4, 8, 16, 32};
    int best = kDens[0];
    double bestDist = std::abs(1.0 / best - x);
    for (int d : kDens) {
        const double dist = std::abs(1.0 / d - x);
        if (dist < bestDist) {
            best = d;
            bestDist = dist;
        }
    }
    return best;
}
