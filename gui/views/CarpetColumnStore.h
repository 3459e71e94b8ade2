#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CarpetColumnSource;

// Copies of the carpet columns one paint reads, kept for the next paint.
// A paint of a zoomed-out carpet reads samples spread over more of the piece
// than the recognition's carpet cache keeps at once, so the cache would make
// its entries anew on every paint; the store keeps the rows it copied and
// gives them back as long as the next paint asks for the same samples
// (samples it had already are copied over, only new ones are read from the
// source). Once grown, filling and reading allocate nothing. Reading is safe
// from several threads between two fills.
class CarpetColumnStore
{
public:
    // Makes the store hold the samples (ascending, without repeats) with
    // their two rows of rowBytes bytes each; what it held before and is
    // asked for again is kept, the rest is read from the source. Returns how
    // many samples were read from the source.
    int fill(CarpetColumnSource& source, const int* samples, int count, int rowBytes);
    // The rows of the sample at position i of the last fill's list.
    const std::uint8_t* level(int i) const { return m_data.data() + std::size_t(i) * 2 * std::size_t(m_rowBytes); }
    const std::uint8_t* second(int i) const { return level(i) + m_rowBytes; }
    int count() const { return int(m_samples.size()); }
    // Forgets everything (a new carpet or another source).
    void clear();

private:
    std::vector<int> m_samples;
    std::vector<std::uint8_t> m_data; // per sample: level row, second row
    std::vector<int> m_nextSamples;
    std::vector<std::uint8_t> m_nextData;
    int m_rowBytes = 0;
};
