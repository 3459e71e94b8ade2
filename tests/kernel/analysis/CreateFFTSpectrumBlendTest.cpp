// The regrouping and blending of the short-time spectrum, checked against
// values computed here from its definition, and the independence of the
// spectrum from the number of areas the work is split into.
#include "analysis/CreateFFTSpectrumFromPool.h"

#include "analysis/CFilterKernel.h"
#include "analysis/CFourierTransform.h"
#include "analysis/CWaveSpectrum.h"
#include "audio/CWavePool.h"
#include "codes/ValueCodes.h"
#include "tools/Tools.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>

namespace {

// With these values the bins are 8000 / 1024 = 7.8125 Hz apart, and at 100 spectrum samples per
// second the window moves on by 80 wave samples.
constexpr int kBlendRate = 8000;
constexpr int kBlendFft = 1024;

// Two gliding partials and some noise: the regrouping moves real energy.
std::unique_ptr<CWavePool> blendTestPool(double seconds)
{
    std::unique_ptr<CWavePool> pool(new CWavePool(int(seconds * kBlendRate)));
    pool->setSampleRate(kBlendRate);
    std::vector<float>& x = pool->samples();
    double phase1 = 0.0;
    double phase2 = 0.0;
    unsigned noise = 77u;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kBlendRate;
        // Summing the phase step by step makes the momentary frequency exactly 700 + 200 t Hz; the
        // second partial stays at 1830 Hz.
        phase1 += 2.0 * 3.141592653589793 * (700.0 + 200.0 * t) / kBlendRate;
        phase2 += 2.0 * 3.141592653589793 * 1830.0 / kBlendRate;
        // The unsigned arithmetic wraps by definition and the seed is fixed, so every run gets the
        // same noise. The upper 24 bits are scaled to -0.005 .. 0.005.
        noise = noise * 1664525u + 1013904223u;
        x[i] = float(0.3 * std::sin(phase1) + 0.2 * std::sin(phase2) +
                     (double(noise >> 8) / double(1u << 24) - 0.5) * 0.01);
    }
    return pool;
}

std::unique_ptr<CWaveSpectrum> blendTestSpectrum(CWavePool* pool, bool regroup, bool deviations, int areas)
{
    QString error;
    // The 0.0 after regroup is the frequency limit and means no decimation, so
    // blendTestShortWindow can work on the pool's samples at their original rate.
    std::unique_ptr<CWaveSpectrum> s(Wave_createFFTSpectrumFromPoolInAreas(
        pool, nullptr, 1, 0, pool->numSamples() - 1, kBlendFft, 100.0, 1, 2.0, deviations, regroup, 0.0, &error,
        nullptr, areas));
    EXPECT_TRUE(s) << error.toStdString();
    return s;
}

// The short window of the regrouping for spectrum sample f: fftSize / 4
// samples around the centre of the long window, windowed, mean removed,
// transformed and coded.
void blendTestShortWindow(const CWavePool& pool, const CWaveSpectrum& work, int f, CSpecSample& out)
{
    const int small = kBlendFft / 4;
    // Sample 20 starts at 20 x 80 = 1600, its long window is centred at 2112, and the short window
    // of 256 samples therefore starts at 1984.
    const int start = roundToInt(f * (1.0 / 100.0) / (1.0 / kBlendRate)) + kBlendFft / 2 - small / 2;
    CFilterKernel window(small, 1, 2.0);
    double mean = 0.0;
    for (int j = 0; j < small; ++j)
        mean += pool.samples()[size_t(start + j)];
    // The mean has to be known before the windowing: a constant part left in the data would spread
    // through the window into the bins next to 0.
    mean /= small;
    std::vector<std::complex<double>> data(static_cast<size_t>(small));
    for (int j = 0; j < small; ++j)
        data[size_t(j)] = window.weight(j) * (pool.samples()[size_t(start + j)] - mean);
    CFourierTransform fft(small);
    fft.forward(data);
    out.resize(small / 2 + 1);
    work.fillFromFFT(out, data, small);
    // Set after fillFromFFT so that bin 0 ends up with the mean that was subtracted above.
    out.values[0].ampl = cubicCode8::encode(mean);
}

} // namespace

TEST(CreateFFTSpectrumBlend, BlendedValuesOfOneSample)
{
    auto pool = blendTestPool(0.6);
    auto blended = blendTestSpectrum(pool.get(), true, false, 0);
    // The reference differs from the blended spectrum only in the regroup flag, so any difference
    // in amplitude comes from the blending.
    auto plain = blendTestSpectrum(pool.get(), false, false, 0);
    ASSERT_EQ(blended->numSamples(), plain->numSamples());
    const int f = 20;
    ASSERT_LT(f + 1, blended->numSamples());

    // The short-window spectrum of samples f and f + 1.
    const int small = kBlendFft / 4;
    CWaveSpectrum work;
    // Two rows are needed because the deviations of row 0 are computed from it and its successor.
    // Each has 129 bins, four times as far apart as those of the long window.
    work.setSize(2, small / 2 + 1);
    work.setSampleRate(100.0);
    work.setFrqsFFT(kBlendRate, small);
    work.setWaveSampleRate(kBlendRate);
    work.setFFT(true);
    work.setWindow(1, 2.0);
    work.setTimeStep(small * 0.5 / kBlendRate);
    blendTestShortWindow(*pool, work, f, work.sample(0));
    blendTestShortWindow(*pool, work, f + 1, work.sample(1));
    // Only the distance between the rows is set, here 80 / 8000 = 0.01 s, and it must be in place
    // before the deviations are computed.
    work.sample(1).time = plain->sample(f + 1).time - plain->sample(f).time;
    work.computeRowDeviations(0);
    CSpecSample regrouped;
    regrouped.resize(plain->numFrqs());
    // Called on the plain spectrum, whose 513 bins are the layout that the coarser short-window
    // energy is sorted into.
    plain->regroupRealFrqs(work, work.sample(0), regrouped, 1);

    // Weight 0 up to bin 10, rising linearly to 0.5 at bin 80, 0.5 above.
    int moved = 0;
    for (int j = 0; j < plain->numFrqs(); ++j) {
        double w = 0.0;
        if (j >= 80)
            w = 0.5;
        else if (j > 10)
            w = (j - 10) / 70.0 * 0.5;
        // Both parts are decoded amplitudes, and only the blend is coded again. At bin 45 the
        // weight is 35 / 70 x 0.5 = 0.25, so three quarters come from the plain spectrum.
        const double expected = (1.0 - w) * plain->sample(f).ampl(j) + w * regrouped.ampl(j);
        EXPECT_EQ(blended->sample(f).values[size_t(j)].ampl, cubicCode8::encode(expected)) << "bin " << j;
        if (j <= 10) {
            EXPECT_EQ(blended->sample(f).values[size_t(j)].ampl, plain->sample(f).values[size_t(j)].ampl) << j;
        }
        moved += blended->sample(f).values[size_t(j)].ampl != plain->sample(f).values[size_t(j)].ampl ? 1 : 0;
    }
    // Guards against an empty success: if regrouping changed nothing, the comparisons above could
    // hold without any blending.
    EXPECT_GT(moved, 20);
    // The last sample takes the amplitudes of the one before it.
    const int last = blended->numSamples() - 1;
    for (int j = 0; j < blended->numFrqs(); ++j)
        EXPECT_EQ(blended->sample(last).values[size_t(j)].ampl, blended->sample(last - 1).values[size_t(j)].ampl);
}

TEST(CreateFFTSpectrumBlend, SpectrumDoesNotDependOnTheAreas)
{
    auto pool = blendTestPool(0.9);
    auto one = blendTestSpectrum(pool.get(), true, true, 1);
    // More than 16 samples give each of 8 areas over two on average, so there are real borders
    // inside the spectrum.
    ASSERT_GT(one->numSamples(), 16);
    for (int areas : {3, 8}) {
        // Deviations are switched on here because they link neighbouring samples, which makes them
        // sensitive to where an area ends.
        auto split = blendTestSpectrum(pool.get(), true, true, areas);
        ASSERT_EQ(split->numSamples(), one->numSamples());
        ASSERT_EQ(split->numFrqs(), one->numFrqs());
        for (int i = 0; i < one->numSamples(); ++i) {
            EXPECT_EQ(split->sample(i).time, one->sample(i).time) << i;
            // Comparing the bytes covers all fields of each element, not just the amplitude. The
            // equal numFrqs asserted above keeps the length valid for both rows.
            EXPECT_EQ(std::memcmp(split->sample(i).values.data(), one->sample(i).values.data(),
                                  one->sample(i).values.size() * sizeof(CSpecSample::Element)),
                      0)
                << areas << " areas, sample " << i;
        }
    }
}
