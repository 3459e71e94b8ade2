#pragma once

// The recording and spectra that the sound benchmarks share (header only:
// every .cpp of bench/ is a program of its own): stereo at 22,050 Hz, chords
// of three tones with four harmonics changing every half second, slightly
// different per channel, plus a little noise; analysed as the document does
// (FFT 2048, so 1,025 bins, 100 samples a second, Gaussian window).

#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "audio/CWavePool.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>

namespace soundbench {

constexpr int kRate = 22050;

struct Recording
{
    std::unique_ptr<CWavePool> left;
    std::unique_ptr<CWavePool> right;
    std::unique_ptr<CWaveSpectrum> specLeft;
    std::unique_ptr<CWaveSpectrum> specRight;
};

inline std::unique_ptr<CWavePool> renderChannel(double seconds, double detune, std::uint32_t seed)
{
    const int n = static_cast<int>(seconds * kRate);
    auto pool = std::make_unique<CWavePool>(n);
    pool->setSampleRate(kRate);
    std::vector<float>& s = pool->samples();
    static const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {65, 69, 72}, {55, 59, 62}};
    std::uint32_t noise = seed;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const int c = static_cast<int>(t * 2.0) % 4;
        double v = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double f = 440.0 * std::pow(2.0, (chords[c][k] - 69) / 12.0) * detune;
            for (int h = 1; h <= 4; ++h)
                v += 0.05 / h * std::sin(2.0 * M_PI * f * h * t);
        }
        noise = noise * 1664525u + 1013904223u;
        v += 0.002 * (double(noise >> 8) / double(1u << 24) - 0.5);
        s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    return pool;
}

inline Recording makeRecording(double seconds)
{
    Recording r;
    r.left = renderChannel(seconds, 1.0, 1);
    r.right = renderChannel(seconds, 1.002, 2);
    QString error;
    const int n = r.left->numSamples();
    r.specLeft.reset(Wave_createFFTSpectrumFromPool(r.left.get(), r.right.get(), 1, 0, n - 1, 2048, 100.0, 1, 2.0,
                                                    true, false, 0.0, &error, nullptr));
    r.specRight.reset(Wave_createFFTSpectrumFromPool(r.left.get(), r.right.get(), 2, 0, n - 1, 2048, 100.0, 1,
                                                     2.0, true, false, 0.0, &error, nullptr));
    return r;
}

} // namespace soundbench
