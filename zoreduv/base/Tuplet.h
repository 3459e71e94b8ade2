#pragma once

#include "zoreduv_global.h"

#include <QString>

// A tuplet code, packed in one byte:
//   bits 0-3  count (0 regular, 2-15 the number of notes of the tuplet)
//   bit 4     tripartite: the factor comes from the three-based row
//   bit 5     prolonging: the factor is doubled (notes longer than written)
// The whole byte 255 is the indefinite value of multi-selection editing.
class ZOREDUV_EXPORT Tuplet
{
public:
    enum { COUNT_MASK = 0x0F, TRIPARTITE = 0x10, PROLONGING = 0x20, INDEFINITE = 0xFF };

    Tuplet(unsigned char raw) : m_byte(raw) {}
    Tuplet(int count = 0, bool tripartite = false)
        : m_byte(static_cast<unsigned char>(count + (tripartite ? TRIPARTITE : 0))) {}

    operator unsigned char() const { return m_byte; }

    int Count() const { return m_byte & COUNT_MASK; }
    // Factor of the tuplet (without the doubling of a prolonging tuplet).
    int Numerator() const;
    // The count, but 4 for a tripartite duplet.
    int Denominator() const;

    bool IsRegular() const { return m_byte == 0; }
    bool IsIrregular() const { return m_byte != 0; }
    bool IsTriplet() const { return m_byte == 3; }
    bool IsDuplet() const { return (m_byte & 0x1F) == (TRIPARTITE | 2); }
    bool IsTripartite() const { return (m_byte & TRIPARTITE) != 0; }
    bool IsProlonging() const { return (m_byte & PROLONGING) != 0; }
    bool IsIndefinite() const { return m_byte == INDEFINITE; }

    void SetCount(int count)
    {
        m_byte = static_cast<unsigned char>((m_byte & ~COUNT_MASK) | (count & COUNT_MASK));
    }
    void SetTripartite(bool on) { setFlag(TRIPARTITE, on); }
    void SetProlonging(bool on) { setFlag(PROLONGING, on); }
    void SetRegular() { m_byte = 0; }
    void SetTriplet() { m_byte = 3; }
    void SetIndefinite() { m_byte = INDEFINITE; }

    bool IsValid() const;
    QString Description() const;

    // Factor table entry for a count 0-15 (0 outside that range).
    static int FactorFor(bool tripartite, int count);

    static QString tr(const char* sourceText);

private:
    void setFlag(int bit, bool on)
    {
        m_byte = static_cast<unsigned char>(on ? (m_byte | bit) : (m_byte & ~bit));
    }

    unsigned char m_byte;
};
