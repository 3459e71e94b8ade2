#pragma once

#include "zoreduv_global.h"

#include <string>

// A time signature in one 32-bit word:
//   bits 0-14   numerator, signed 15 bits (-1 = unchanged)
//   bit 15      alla-breve flag (the C or cut-C symbol is drawn)
//   bits 16-23  log2 of the denominator; 255 = open-ended (infinite) bar
//   bits 24-31  not used; kept as they are by the setters
class ZOREDUV_EXPORT Meter
{
public:
    enum { INFINITE_LOG2 = 255 };

    Meter(unsigned char numerator = 4, unsigned char log2Denom = 2)
        : m_word(static_cast<unsigned int>(numerator) | (static_cast<unsigned int>(log2Denom) << 16)) {}
    Meter(const Meter&) = default;
    Meter(Meter&&) = default;
    Meter& operator=(const Meter&) = default;
    // Moves the numerator, flag and denominator; bits 24-31 stay as they were.
    Meter& operator=(Meter&& other)
    {
        m_word = (m_word & 0xFF000000u) | (other.m_word & 0x00FFFFFFu);
        return *this;
    }

    static Meter FromWord(unsigned int word) { Meter m; m.m_word = word; return m; }
    unsigned int Word() const { return m_word; }
    operator unsigned int() const { return m_word; }

    int Numerator() const;
    int Denominator() const;
    int Log2Denom() const { return (m_word >> 16) & 0xFF; }

    bool IsAllaBreve() const { return (m_word & 0x8000u) != 0; }
    void SetAllaBreve(bool on) { m_word = on ? (m_word | 0x8000u) : (m_word & ~0x8000u); }
    bool IsInfinite() const { return Log2Denom() == INFINITE_LOG2; }
    void SetInfinite() { setFields(0, INFINITE_LOG2); }
    bool IsUnchanged() const { return Numerator() == -1; }
    void SetUnchanged() { setFields(0x7FFF, 0); }
    void SetDefault() { setFields(4, 2); }

    // Numerator bits and log2 only: the flag is ignored, so C equals 4/4.
    bool operator==(const Meter& other) const { return (m_word & 0x00FF7FFFu) == (other.m_word & 0x00FF7FFFu); }
    bool operator!=(const Meter& other) const { return !(*this == other); }

    std::string ToString() const;
    void FromString(const std::string& text);

private:
    void setFields(unsigned int numeratorBits, unsigned int log2)
    {
        m_word = (m_word & 0xFF008000u) | (numeratorBits & 0x7FFFu) | ((log2 & 0xFFu) << 16);
    }

    unsigned int m_word;
};
