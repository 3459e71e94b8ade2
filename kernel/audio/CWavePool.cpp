/*
 * Holds the samples of one channel, stores them as 16-bit codes and combines two pools into a mono
 * value. One serialize method handles both directions, so the order of the fields is the same for
 * writing and reading.
 */
#include "audio/CWavePool.h"

#include "serializer/CSerializer.h"
#include "tools/Err.h"

#include <QString>

#include <algorithm>
#include <cmath>

CWavePool::CWavePool()
    : m_samples(20000, 0.0f)
{
}

CWavePool::CWavePool(int n)
    : m_samples(static_cast<size_t>(std::max(n, 0)), 0.0f)
{
}

void CWavePool::setSize(int n)
{
    m_samples.resize(static_cast<size_t>(std::max(n, 0)), 0.0f);
}

void CWavePool::serialize(CSerializer& ser)
{
    ser.serInt32(m_sampleRate);
    int count = numSamples();
    ser.serInt32(count);
    if (ser.isStoring()) {
        for (float s : m_samples) {
            // Full scale shows why the clamp is needed: 1.0 gives 32768, which a short cannot
            // hold, so it is stored as 32767 and read back as about 0.99997.
            double code = std::round(double(s) * 32768.0); // halves away from zero
            code = std::min(32767.0, std::max(-32768.0, code));
            short v = static_cast<short>(code);
            ser.serSHORT(v);
        }
        return;
    }
    // A count that the stream cannot hold comes from a damaged record: the
    // pool is left empty and the stream status says so.
    if (!ser.canReadCount(count, 2) || count == 0) {
        // Swapping with a temporary also releases the old memory, which clear() would keep.
        std::vector<float>().swap(m_samples);
        return;
    }
    // The samples are collected aside and swapped in at the end, so the pool gets exactly the
    // reserved capacity instead of keeping a larger old one.
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        short v = 0;
        ser.serSHORT(v);
        samples.push_back(float(v) * 0.000030517578125f);
    }
    m_samples.swap(samples);
}

float getWavePoolStToMoSample(const CWavePool* left, const CWavePool* right, int mode, int index)
{
    if (mode < 0 || mode > 3)
        ERR(QStringLiteral("getWavePoolStToMoSample - Invalid stereo mode"));
    if (index < 0)
        return 0.0f;
    // A null pool counts as silence, so in mode 0 a left sample of 0.8 without a right pool gives
    // 0.4.
    const auto at = [index](const CWavePool* pool) -> float {
        if (!pool || index >= pool->numSamples())
            return 0.0f;
        return pool->samples()[static_cast<size_t>(index)];
    };
    switch (mode) {
    case 1:
        return at(left);
    case 2:
        return at(right);
    case 3:
        return (at(left) - at(right)) * 0.5f;
    default:
        return (at(left) + at(right)) * 0.5f;
    }
}
