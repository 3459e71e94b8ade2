#pragma once

#include <QtGlobal>

// Signed bit fields packed into the words of the model's records (chord
// flags, note-head bits).
namespace PackedFields {

// The field of width bits at shift, sign-extended.
inline int get(quint32 word, int shift, int width)
{
    const int v = int((word >> shift) & ((1u << width) - 1));
    return (v & (1 << (width - 1))) ? v - (1 << width) : v;
}

// The word with the field of width bits at shift replaced by value (its low bits).
inline quint32 with(quint32 word, int shift, int width, int value)
{
    const quint32 mask = ((1u << width) - 1) << shift;
    return (word & ~mask) | ((quint32(value) << shift) & mask);
}

} // namespace PackedFields
