#include "analysis/CWaveSpectrum.h"

#include "codes/ValueCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kRefinePi = 3.141592653589793;

double refineWrapped(double x)
{
    return std::remainder(x, 2.0 * kRefinePi);
}

// A spectrum whose frequency index 1 holds a stationary component of
// frequency realFrq: its phase falls by 2 pi realFrq per second. Index 0 is
// the constant component. The samples lie at the given times.
CWaveSpectrum refineToneSpectrum(double binFrq, double realFrq, const std::vector<double>& times, int waveRate)
{
    CWaveSpectrum s;
    s.setSize(static_cast<int>(times.size()), 3);
    s.setFrqs({0.0, binFrq, 2.0 * binFrq});
    s.setWaveSampleRate(waveRate);
    for (size_t i = 0; i < times.size(); ++i) {
        CSpecSample& x = s.sample(static_cast<int>(i));
        x.time = times[i];
        x.values[1].ampl = cubicCode8::encode(0.5);
        x.values[1].phase = phaseCode8::encode(0.4 - 2.0 * kRefinePi * realFrq * times[i]);
        x.values[2].phase = phaseCode8::encode(1.1 - 2.0 * kRefinePi * 2.0 * realFrq * times[i]);
    }
    return s;
}

std::vector<double> refineTimes(int n, double step)
{
    std::vector<double> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        t[static_cast<size_t>(i)] = i * step;
    return t;
}

} // namespace

TEST(WaveSpectrumRefine, DeviationOfExactTones)
{
    // dt = 0.01 s; a real frequency of 100 Hz advances the phase by whole
    // turns, so the codes are exact: on the bin 0, from a bin 3 Hz below +3 Hz.
    const std::vector<double> times = refineTimes(6, 0.01);
    struct Case { double bin; double real; std::uint16_t code; };
    const Case cases[] = {
        {100.0, 100.0, linearCode16::zeroCode},
        {97.0, 100.0, std::uint16_t(std::lround(63.0 * 65534.0 / 120.0))},
        {103.0, 100.0, std::uint16_t(std::lround(57.0 * 65534.0 / 120.0))},
    };
    for (const Case& c : cases) {
        CWaveSpectrum s = refineToneSpectrum(c.bin, c.real, times, 10000);
        s.computeDeviation(1, true);
        for (int i = 0; i < s.numSamples(); ++i)
            EXPECT_EQ(s.sample(i).values[1].dev, c.code) << c.bin << " sample " << i;
    }
}

TEST(WaveSpectrumRefine, DeviationFindsTheRealFrequency)
{
    // Phase codes have 254 steps: over 10 ms the frequency is known to about
    // 1 / (254 x 0.01) = 0.4 Hz.
    struct Case { double bin; double real; };
    const Case cases[] = {{440.0, 443.0}, {441.43, 443.0}, {430.66, 443.0}, {1000.0, 990.5}, {60.0, 35.2}};
    for (const Case& c : cases) {
        CWaveSpectrum s = refineToneSpectrum(c.bin, c.real, refineTimes(8, 0.01), 44100);
        s.computeDeviations();
        for (int i = 0; i < s.numSamples(); ++i) {
            EXPECT_NEAR(c.bin + s.sample(i).dev(1), c.real, 0.45) << c.bin << " sample " << i;
            EXPECT_NEAR(2.0 * c.bin + s.sample(i).dev(2), 2.0 * c.real, 0.45) << c.bin << " sample " << i;
            EXPECT_EQ(s.sample(i).values[0].dev, linearCode16::zeroCode); // frequency 0
        }
    }
}

TEST(WaveSpectrumRefine, TableAndRowDeviationsAgree)
{
    // Two distinct time steps (10 ms and 12 ms, whole wave samples) and
    // arbitrary phases: the table road and the direct road give equal codes.
    std::vector<double> times;
    double t = 0.0;
    for (int i = 0; i < 12; ++i) {
        times.push_back(t);
        t += (i % 3 == 0) ? 0.012 : 0.010;
    }
    CWaveSpectrum table;
    table.setSize(12, 40);
    table.setFrqsFFT(8000, 78);
    table.setWaveSampleRate(8000);
    for (int i = 0; i < 12; ++i) {
        table.sample(i).time = times[static_cast<size_t>(i)];
        for (int j = 0; j < 40; ++j)
            table.sample(i).values[static_cast<size_t>(j)].phase = std::uint8_t((i * 37 + j * j * 11) % 255);
    }
    CWaveSpectrum rows = table;
    table.computeDeviations();
    for (int i = 0; i < 12; ++i)
        rows.computeRowDeviations(i);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 40; ++j)
            EXPECT_NEAR(table.sample(i).values[static_cast<size_t>(j)].dev,
                        rows.sample(i).values[static_cast<size_t>(j)].dev, 1)
                << i << " " << j;
    // The last sample: the table copies its predecessor, the row road uses the pair before it.
    for (int j = 0; j < 40; ++j) {
        EXPECT_EQ(table.sample(11).values[static_cast<size_t>(j)].dev, table.sample(10).values[static_cast<size_t>(j)].dev);
        EXPECT_EQ(rows.sample(11).values[static_cast<size_t>(j)].dev, rows.sample(10).values[static_cast<size_t>(j)].dev);
    }

    // A changed sample count rebuilds the thread's step table even when not asked to.
    CWaveSpectrum shorter = refineToneSpectrum(97.0, 100.0, refineTimes(3, 0.01), 10000);
    shorter.computeDeviation(1, false);
    EXPECT_EQ(shorter.sample(1).values[1].dev, std::uint16_t(std::lround(63.0 * 65534.0 / 120.0)));
}

TEST(WaveSpectrumRefine, OneSampleGetsDeviationZero)
{
    CWaveSpectrum s = refineToneSpectrum(97.0, 100.0, {0.0}, 10000);
    s.sample(0).values[1].dev = 5;
    s.sample(0).values[2].dev = 6;
    s.computeDeviation(1, true);
    EXPECT_EQ(s.sample(0).values[1].dev, linearCode16::zeroCode);
    EXPECT_EQ(s.sample(0).values[2].dev, 6);
    s.computeRowDeviations(0);
    for (const auto& e : s.sample(0).values)
        EXPECT_EQ(e.dev, linearCode16::zeroCode);
}

TEST(WaveSpectrumRefine, StoredSampleTimesCannotBlowUpTheStepTable)
{
    // Sample times a billion wave samples apart give two distinct steps, not a
    // table over the whole range.
    CWaveSpectrum s = refineToneSpectrum(97.0, 100.0, {0.0, 0.01, 1e5, 1e5 + 0.01}, 10000);
    s.computeDeviations();
    EXPECT_EQ(s.sample(0).values[1].dev, std::uint16_t(std::lround(63.0 * 65534.0 / 120.0)));
    EXPECT_EQ(s.sample(2).values[1].dev, std::uint16_t(std::lround(63.0 * 65534.0 / 120.0)));
}

TEST(WaveSpectrumRefine, RegroupMovesEnergyToTheRealFrequency)
{
    // Source: bins of 40 Hz; target: bins of 10 Hz.
    CWaveSpectrum src;
    src.setSize(1, 5);
    src.setFrqsFFT(320, 8);
    src.setFFT(true);
    CWaveSpectrum dst;
    dst.setSize(1, 17);
    dst.setFrqsFFT(320, 32);
    dst.setFFT(true);

    CSpecSample in;
    in.resize(5);
    in.values[0].ampl = cubicCode8::encode(0.05);
    in.values[1] = {cubicCode8::encode(0.3), 127, linearCode16::encode(linearCode16::Signed60, 12.0)};  // 52 Hz -> bin 5
    in.values[3] = {cubicCode8::encode(0.6), 127, linearCode16::encode(linearCode16::Signed60, -4.0)};  // 116 Hz -> bin 12
    CSpecSample out;
    out.resize(17);
    for (auto& e : out.values)
        e.phase = 99;
    dst.regroupRealFrqs(src, in, out, 0);
    ASSERT_EQ(out.size(), 17);
    EXPECT_EQ(out.values[0].ampl, in.values[0].ampl);
    for (int k = 1; k < 17; ++k) {
        const auto& e = out.values[static_cast<size_t>(k)];
        EXPECT_EQ(e.phase, 99) << k; // phases untouched
        if (k == 5) {
            EXPECT_EQ(e.ampl, in.values[1].ampl);
            EXPECT_NEAR(linearCode16::decode(linearCode16::Signed60, e.dev), 2.0, 0.002);
        } else if (k == 12) {
            EXPECT_EQ(e.ampl, in.values[3].ampl);
            EXPECT_NEAR(linearCode16::decode(linearCode16::Signed60, e.dev), -4.0, 0.002);
        } else {
            EXPECT_EQ(e.ampl, cubicCode8::zeroCode) << k;
            EXPECT_EQ(e.dev, linearCode16::zeroCode) << k;
        }
    }

    // Smoothing over three bins keeps the total amplitude around the bin.
    dst.regroupRealFrqs(src, in, out, 1);
    const double total = out.ampl(11) + out.ampl(12) + out.ampl(13);
    EXPECT_NEAR(total, 0.6, 0.03);
    EXPECT_GT(out.ampl(12), out.ampl(11));
    EXPECT_NEAR(out.ampl(11), out.ampl(13), 0.01);
}

TEST(WaveSpectrumRefine, PropagationPerFrequency)
{
    // Three samples at 0, 10 and 20 ms (times not set, rate 100).
    CWaveSpectrum s;
    s.setSize(3, 4);
    s.setFrqsFFT(600, 6); // 0, 100, 200, 300 Hz
    s.setFFT(true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            s.sample(i).values[static_cast<size_t>(j)] = {cubicCode8::encode(0.5), std::uint8_t(20 * i + 7 * j + 3),
                                                          linearCode16::encode(linearCode16::Signed60, 2.5 * j)};
    const CWaveSpectrum before = s;
    s.propagatePhases(0, 1, 1, 0);
    // Sample 0 continues the last sample: dt = 0 - 0.02 + 3 / 100 = 0.01.
    for (int j = 1; j < 4; ++j) {
        const double f = s.frq(j) + before.sample(2).dev(j);
        EXPECT_NEAR(refineWrapped(s.sample(0).phase(j) - (before.sample(2).phase(j) - 2 * kRefinePi * f * 0.01)), 0.0, 0.013) << j;
        const double f1 = s.frq(j) + s.sample(0).dev(j);
        EXPECT_NEAR(refineWrapped(s.sample(1).phase(j) - (s.sample(0).phase(j) - 2 * kRefinePi * f1 * 0.01)), 0.0, 0.013) << j;
        EXPECT_EQ(s.sample(2).values[static_cast<size_t>(j)].phase, before.sample(2).values[static_cast<size_t>(j)].phase);
    }
    EXPECT_EQ(s.sample(0).values[0].phase, before.sample(0).values[0].phase); // frequency 0 stays
    // The last bin of an FFT spectrum is silenced in the rewritten samples.
    EXPECT_EQ(s.sample(0).values[3].ampl, cubicCode8::zeroCode);
    EXPECT_EQ(s.sample(1).values[3].ampl, cubicCode8::zeroCode);
    EXPECT_EQ(s.sample(2).values[3].ampl, before.sample(2).values[3].ampl);

    // Flags: only flagged frequencies; the last bin unflagged keeps its amplitude.
    CWaveSpectrum f = before;
    const std::vector<std::uint8_t> flags = {1, 0, 1, 0};
    f.propagatePhases(1, 2, 1, 0, &flags);
    EXPECT_EQ(f.sample(1).values[1].phase, before.sample(1).values[1].phase);
    EXPECT_NE(f.sample(1).values[2].phase, before.sample(1).values[2].phase);
    EXPECT_EQ(f.sample(1).values[3].ampl, before.sample(1).values[3].ampl);

    // Mode 0 does nothing at all.
    CWaveSpectrum z = before;
    z.propagatePhases(0, 2, 0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(z.sample(i).values[3].ampl, before.sample(i).values[3].ampl);
}

TEST(WaveSpectrumRefine, PropagationPerPeakGroupKeepsPhaseRelations)
{
    CWaveSpectrum s;
    s.setSize(2, 9);
    s.setFrqsFFT(1600, 16); // 100 Hz bins
    const double amp[] = {0.0, 0.1, 0.5, 0.2, 0.05, 0.3, 0.7, 0.3, 0.1};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 9; ++j)
            s.sample(i).values[static_cast<size_t>(j)] = {cubicCode8::encode(amp[j]), std::uint8_t(30 * i + 17 * j),
                                                          linearCode16::zeroCode};
    const CWaveSpectrum before = s;
    s.propagatePhases(1, 1, 2, 0);
    // Peaks 2 and 6; the group boundary is 4. In each group the peak gets
    // its propagated phase and the others keep their offsets to the peak.
    const int peaks[] = {2, 6};
    for (int g = 0; g < 2; ++g) {
        const int p = peaks[g];
        const double expected = before.sample(0).phase(p) - 2 * kRefinePi * s.frq(p) * 0.01;
        EXPECT_NEAR(refineWrapped(s.sample(1).phase(p) - expected), 0.0, 0.03) << p;
        const int first = g == 0 ? 1 : 4;
        const int last = g == 0 ? 3 : 8;
        for (int i = first; i <= last; ++i) {
            const double was = before.sample(1).phase(i) - before.sample(1).phase(p);
            const double now = s.sample(1).phase(i) - s.sample(1).phase(p);
            EXPECT_NEAR(refineWrapped(now - was), 0.0, 0.06) << i;
        }
    }
    EXPECT_EQ(s.sample(1).values[0].phase, before.sample(1).values[0].phase);
}

TEST(WaveSpectrumRefine, StereoPropagationKeepsChannelDifferences)
{
    auto make = [](int offset, double level) {
        CWaveSpectrum s;
        s.setSize(3, 5);
        s.setFrqsFFT(800, 8);
        s.setFFT(true);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 5; ++j)
                s.sample(i).values[static_cast<size_t>(j)] = {cubicCode8::encode(level * (j % 2 ? 1.0 : 0.5)),
                                                              std::uint8_t(offset + 23 * i + 9 * j),
                                                              linearCode16::zeroCode};
        return s;
    };
    for (int mode : {1, 2}) {
        CWaveSpectrum left = make(10, 0.6);
        CWaveSpectrum right = make(80, 0.3);
        const CWaveSpectrum l0 = left;
        const CWaveSpectrum r0 = right;
        CWaveSpectrum::propagatePhasesStereo(left, right, 1, 2, mode, 0);
        for (int i = 1; i <= 2; ++i) {
            for (int j = 1; j < 4; ++j) {
                const double was = l0.sample(i).phase(j) - r0.sample(i).phase(j);
                const double now = left.sample(i).phase(j) - right.sample(i).phase(j);
                EXPECT_NEAR(refineWrapped(now - was), 0.0, 0.06) << "mode " << mode << " " << i << " " << j;
            }
            EXPECT_EQ(left.sample(i).values[4].ampl, cubicCode8::zeroCode);
            EXPECT_EQ(right.sample(i).values[4].ampl, cubicCode8::zeroCode);
        }
        if (mode == 1) {
            // Left is louder: it takes the propagated phase.
            const double expected = left.sample(1).phase(1) - 2 * kRefinePi * left.frq(1) * 0.01;
            EXPECT_NEAR(refineWrapped(left.sample(2).phase(1) - expected), 0.0, 0.013);
        }
        EXPECT_EQ(left.sample(0).values[1].phase, l0.sample(0).values[1].phase);
    }
}
