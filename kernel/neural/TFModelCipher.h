#pragma once

// The byte transform of the shipped model files: every byte at position i
// (from 0) is XORed with letter i mod 15 of the key. The same call enciphers
// and deciphers. It only keeps the files from being read as plain archives;
// it protects nothing, and the key is never logged. Kept free of Qt so that
// the tools that encipher new networks read the one key from here.

#include <cstddef>

namespace tfModelCipher {

// 15 lowercase ASCII letters.
constexpr char key[] = "vorpelindaskrum";
constexpr std::size_t keyLength = sizeof(key) - 1;
static_assert(keyLength == 15, "the model key has 15 letters");

// Transforms size bytes in place; position is the offset of data[0] in the
// file, so a file may be transformed in pieces.
inline void transform(char* data, std::size_t size, std::size_t position = 0)
{
    for (std::size_t i = 0; i < size; ++i)
        data[i] = char(static_cast<unsigned char>(data[i]) ^ static_cast<unsigned char>(key[(position + i) % keyLength]));
}

} // namespace tfModelCipher
