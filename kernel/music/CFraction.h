#pragma once

#include <QtGlobal>

class CSerializer;
class QString;

// Exact rational number for musical time: positions and durations as
// fractions of a whole note (a quarter is 1/4, a bar of 3/4 is 3/4).
//
// Normal form, kept by the constructor and every arithmetic operator: the sign
// sits in the numerator, the denominator is positive, and both are coprime;
// zero is 0/1. A zero denominator is not rejected: n/0 becomes 1/0 or -1/0 by
// the sign of n, 0/0 stays 0/0.
//
// Intermediate products are formed in 64 bits and reduced before they are
// stored, so long positions at a fine grid (for example numerators in the
// millions over 1536) add, multiply and compare exactly. A reduced result that
// still exceeds 32 bits is replaced by the closest value the 32-bit fields can
// hold at a coarser denominator (see the .cpp).
//
// A trivially copyable 8-byte value; there is deliberately no default value:
// code that needs zero writes CFraction(0, 1).
class CFraction
{
public:
    CFraction(int num, int den);

    int num() const { return m_num; }
    int den() const { return m_den; }

    bool operator==(CFraction other) const { return m_num == other.m_num && m_den == other.m_den; }
    bool operator!=(CFraction other) const { return !(*this == other); }

    CFraction operator+(CFraction other) const;
    CFraction operator-(CFraction other) const;
    CFraction operator-() const;
    CFraction operator*(CFraction other) const;
    CFraction operator/(CFraction other) const;

    // Store the result in this fraction and return it by value.
    CFraction operator+=(CFraction other);
    CFraction operator*=(CFraction other);
    CFraction operator/=(CFraction other);

    bool operator<(CFraction other) const { return compareSign(other) < 0; }
    bool operator<=(CFraction other) const { return compareSign(other) <= 0; }
    bool operator>(CFraction other) const { return compareSign(other) > 0; }
    bool operator>=(CFraction other) const { return compareSign(other) >= 0; }

    double toDouble() const { return double(m_num) / double(m_den); }

    // Nearest multiple of 1/1536 (fromDouble) or of 1/32 (fromDouble32);
    // halves round toward positive infinity.
    static CFraction fromDouble(double x);
    static CFraction fromDouble32(double x);

    // "0" for zero when zeroAsPlain is set, otherwise "num/den" (e.g. -3/8, 0/1).
    QString toString(bool zeroAsPlain) const;

    // Numerator, then denominator, as 32-bit integers; read back as stored,
    // without normalising. No version of its own.
    void serialize(CSerializer& ser);

    CFraction abs() const;

    // floor(a / b) as an integer.
    static int floorDiv(CFraction a, CFraction b);
    // The largest multiple of b that is not above a (b > 0).
    static CFraction floorToMultiple(CFraction a, CFraction b);
    // a - floorToMultiple(a, b): the non-negative remainder for b > 0.
    static CFraction modulo(CFraction a, CFraction b);

private:
    struct Unreduced {};
    CFraction(Unreduced, qint32 num, qint32 den) : m_num(num), m_den(den) {}

    // Normalises a raw 64-bit numerator and denominator.
    static CFraction fromRaw(qint64 num, qint64 den);

    // Sign of this - other.
    int compareSign(CFraction other) const
    {
        qint64 n = qint64(m_num) * other.m_den - qint64(other.m_num) * m_den;
        const qint64 d = qint64(m_den) * other.m_den;
        if (d < 0)
            n = -n;
        return n < 0 ? -1 : (n > 0 ? 1 : 0);
    }

    qint32 m_num;
    qint32 m_den;
};

// True when f is one of 1/1, 1/2, 1/4, 1/8, 1/16, 1/32.
bool isSimpleNoteValue(CFraction f);

// The d of 1, 2, 4, 8, 16, 32 whose 1/d is closest to x; on a tie the smaller
// d (the longer note value) wins.
int nearestNoteValue(double x);
