/*
 * Keeps carpet rows between paints by merging the new sample list with the old one. Sample i has
 * its two rows side by side at offset i * 2 * rowBytes.
 */
#include "views/CarpetColumnStore.h"

#include "views/ToneWidget.h"

#include <algorithm>
#include <cstring>

int CarpetColumnStore::fill(CarpetColumnSource& source, const int* samples, int count, int rowBytes)
{
    if (rowBytes == m_rowBytes && count == int(m_samples.size())
        && std::equal(samples, samples + count, m_samples.begin()))
        return 0;
    // Rows of another length can't be reused, so every sample is read anew.
    if (rowBytes != m_rowBytes)
        clear();
    m_nextSamples.assign(samples, samples + count);
    m_nextData.resize(size_t(count) * 2 * size_t(rowBytes));
    int read = 0;
    size_t old = 0;
    for (int i = 0; i < count; ++i) {
        const int s = samples[i];
        std::uint8_t* out = m_nextData.data() + size_t(i) * 2 * size_t(rowBytes);
        // Both lists ascend, so one forward pass finds the matches: holding 10, 20, 30 and asked
        // for 20, 30, 40, it copies two, reads 40 and returns 1.
        while (old < m_samples.size() && m_samples[old] < s)
            ++old;
        if (old < m_samples.size() && m_samples[old] == s) {
            std::memcpy(out, m_data.data() + old * 2 * size_t(rowBytes), 2 * size_t(rowBytes));
            continue;
        }
        const std::uint8_t* level = nullptr;
        const std::uint8_t* second = nullptr;
        const void* handle = source.take(s, level, second);
        std::memcpy(out, level, size_t(rowBytes));
        std::memcpy(out + rowBytes, second, size_t(rowBytes));
        // The rows are copied before the handle is released.
        source.release(handle);
        ++read;
    }
    // Swapping leaves the old buffers as the next fill's work space.
    m_samples.swap(m_nextSamples);
    m_data.swap(m_nextData);
    m_rowBytes = rowBytes;
    return read;
}

void CarpetColumnStore::clear()
{
    m_samples.clear();
    m_data.clear();
    m_rowBytes = 0;
}
