#pragma once

#include <vector>

class CSerializer;

// One channel of audio: a sample rate and a vector of float samples scaled so
// that full-scale 16-bit PCM maps to [-1, 1). A stereo file gives two pools,
// left and right.
//
// A plain value class: the producer creates it on the heap, its owner (the
// document, or the reader itself when a read fails) deletes it.
class CWavePool
{
public:
    // Sample rate 10000 and 20000 samples of 0.0 (two seconds).
    CWavePool();
    // Sample rate 10000 and n samples of 0.0 (n < 0 counts as 0).
    explicit CWavePool(int n);

    // Resizes the sample vector to n; new samples are 0.0, surplus ones are
    // dropped (n < 0 counts as 0).
    void setSize(int n);
    int numSamples() const { return static_cast<int>(m_samples.size()); }

    int sampleRate() const { return m_sampleRate; }
    void setSampleRate(int rate) { m_sampleRate = rate; }
    // 1.0 / sampleRate.
    double samplePeriod() const { return 1.0 / m_sampleRate; }

    // The samples: read-only for readers of the pool, writable for the
    // producer that fills it.
    const std::vector<float>& samples() const { return m_samples; }
    std::vector<float>& samples() { return m_samples; }

    // Stored form, no record version: int32 rate, int32 count and count int16
    // codes (sample x 32768 rounded half away from zero, clamped to
    // [-32768, 32767]). Reading sets each sample to code / 32768 (capacity
    // exactly count); a negative count or one that the stream cannot hold
    // leaves the pool empty (and the stream's status ReadCorruptData).
    void serialize(CSerializer& ser);

private:
    int m_sampleRate = 10000;
    std::vector<float> m_samples;
};

// The mono value of one sample index of a left and a right pool:
// mode 0 (left + right) x 0.5, 1 left, 2 right, 3 (left - right) x 0.5.
// Samples at or beyond the end of a pool count as 0.0; a negative index gives
// 0.0. A mode outside 0..3 is fatal. Mode 1 reads only left, mode 2 only right.
float getWavePoolStToMoSample(const CWavePool* left, const CWavePool* right, int mode, int index);
