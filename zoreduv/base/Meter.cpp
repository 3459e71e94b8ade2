/*
 * Packs a time signature into one word and converts it to and from text. The numeric readers
 * unpack m_word, ToString builds on them, and FromString writes back through setFields, which
 * leaves the flag bit alone.
 */
#include "base/Meter.h"

#include <cstdio>

namespace {

// Decimal value of an optional sign and the leading digits; 0 without digits.
// Saturates instead of overflowing.
long long leadingInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 0x7FFFFFFFLL)
            v = 0x7FFFFFFFLL;
    }
    return negative ? -v : v;
}

} // namespace

int Meter::Numerator() const
{
    // Sign-extends 15 bits: 0x7FFF has bit 14 set, so it reads as 32767 - 32768 = -1, the
    // "unchanged" mark.
    const int bits = static_cast<int>(m_word & 0x7FFFu);
    return (bits & 0x4000) ? bits - 0x8000 : bits;
}

int Meter::Denominator() const
{
    // The modulo keeps the shift count below the width of the word; a larger shift would be
    // undefined.
    return static_cast<int>(1u << (Log2Denom() % 32));
}

std::string Meter::ToString() const
{
    // Tested first because the infinite mark 255 is no real exponent and must not be printed as a
    // fraction.
    if (IsInfinite())
        return "infinite";
    if (IsAllaBreve()) {
        if (Numerator() == 4 && Log2Denom() == 2)
            return "C";
        if (Numerator() == 4 && Log2Denom() == 1)
            return "longAllaBreve";
        if (Numerator() == 2 && Log2Denom() == 1)
            return "allaBreve";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d/%d", Numerator(), Denominator());
    return buffer;
}

void Meter::FromString(const std::string& text)
{
    if (text == "allaBreve") {
        setFields(2, 1);
        SetAllaBreve(true);
        return;
    }
    if (text == "longAllaBreve") {
        setFields(4, 1);
        SetAllaBreve(true);
        return;
    }
    if (text == "C") {
        setFields(4, 2);
        SetAllaBreve(true);
        return;
    }
    if (text == "infinite") {
        SetInfinite();
        return;
    }
    // Text without a slash is taken as the denominator alone, so "8" gives 0/8.
    const size_t slash = text.find('/');
    const std::string numeratorText = slash == std::string::npos ? std::string() : text.substr(0, slash);
    const std::string denominatorText = slash == std::string::npos ? text : text.substr(slash + 1);
    const long long numerator = leadingInt(numeratorText);
    const long long v = leadingInt(denominatorText);
    unsigned int log2 = 0;
    if (v > 1) {
        // Rounds down to a power of two: for 6 the loop passes 2 and 4, stops at 8 and leaves log2
        // = 2, a denominator of 4.
        while ((2LL << log2) <= v)
            ++log2;
    }
    setFields(static_cast<unsigned int>(numerator) & 0x7FFFu, log2);
}
