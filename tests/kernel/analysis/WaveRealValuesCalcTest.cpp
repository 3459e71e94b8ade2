/*
 * Checks CWaveRealValuesCalc, which recovers amplitude, phase and frequency at given time offsets
 * from a range of spectrum bins. Most cases set single bins by hand, so the window weight and
 * phase advance can be computed independently; one measures a real sine through the FFT. init
 * takes the spectrum and the list of times, and calcRealValues then selects a time by its index in
 * that list.
 */
#include "analysis/CWaveRealValuesCalc.h"

#include "audio/CWavePool.h"
#include "codes/ValueCodes.h"
#include "analysis/CFilterKernel.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"

#include "TestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kRealPi = 3.141592653589793;

// 12800 / 128 gives bins of exactly 100 Hz, so bin 7 is 700 Hz, and a window of 128 / 12800 = 10
// ms. The 65 bins are 128 / 2 + 1.
CWaveSpectrum realValuesSpectrum(int windowKind, double windowParam, double timeStep)
{
    CWaveSpectrum s;
    s.setSize(1, 65);
    s.setFrqsFFT(12800, 128); // 100 Hz bins, window 10 ms
    s.setWaveSampleRate(12800);
    s.setFFT(true);
    s.setWindow(windowKind, windowParam);
    s.setTimeStep(timeStep);
    return s;
}

} // namespace

TEST(WaveRealValuesCalc, SingleBin)
{
    CWaveSpectrum s = realValuesSpectrum(1, 2.0, 0.005);
    const int k = 7;
    CSpecSample& x = s.sample(0);
    x.values[k].ampl = cubicCode8::encode(0.4);
    x.values[k].phase = phaseCode8::encode(1.2);
    // Read back after encoding, because the 8-bit codes round and the expected values must start
    // from what the spectrum really holds.
    const double a = x.ampl(k);
    const double phi = x.phase(k);

    const std::vector<double> times = {-0.002, 0.0, 0.0013, 0.03};
    CWaveRealValuesCalc calc;
    EXPECT_FALSE(calc.isInit());
    calc.init(&s, times);
    ASSERT_TRUE(calc.isInit());

    CFilterKernel window(1024, 1, 2.0);
    for (int t = 0; t < 4; ++t) {
        double ampl = -1, phase = -1, frq = -1;
        calc.calcRealValues(x, k, k, t, &ampl, &phase, &frq);
        // Maps the time to an index in a 1024-point window whose middle is time 0: 0 ms gives 512,
        // -2 ms gives 307, and 30 ms gives 3584, far outside.
        const int i = static_cast<int>(std::floor((0.005 + times[static_cast<size_t>(t)]) / 0.01 * 1024 + 0.5));
        const double w = window.weight(i);
        // The bin's amplitude already contains the window, so it is divided by the weight at that
        // time; a weight of 0 must yield 0 and not a division by zero.
        EXPECT_NEAR(ampl, w > 0 ? a / w : 0.0, 1e-9) << t;
        // Phases are equal if they differ by whole turns, hence the remainder. Moving by t turns
        // the phase back by 2 pi * 700 * t.
        EXPECT_NEAR(std::remainder(phase - (phi - 2 * kRealPi * 700.0 * times[static_cast<size_t>(t)]), 2 * kRealPi), 0.0, 1e-6) << t;
        EXPECT_NEAR(frq, 700.0, 1e-3) << t;
    }
    // Outside the window (t = 30 ms) the weight is 0: no amplitude.
    double ampl = -1;
    calc.calcRealValues(x, k, k, 3, &ampl, nullptr, nullptr);
    EXPECT_EQ(ampl, 0.0);

    // An empty range: amplitude and phase 0, frequency untouched.
    double phase = -1, frq = 123.0;
    calc.calcRealValues(x, k + 1, k, 1, &ampl, &phase, &frq);
    EXPECT_EQ(ampl, 0.0);
    EXPECT_EQ(phase, 0.0);
    EXPECT_EQ(frq, 123.0);
}

TEST(WaveRealValuesCalc, FallsBackToTheStrongestBin)
{
    // Silent bins give no phase derivative: the frequency of the strongest
    // bin (the first on ties) plus its deviation.
    CWaveSpectrum s = realValuesSpectrum(0, 0.0, 0.0);
    CSpecSample& x = s.sample(0);
    // Both bins are silent, so they tie and bin 4 wins: 400 + 7 = 407 Hz. With bin 5 alone it is
    // 500 - 9 = 491 Hz.
    x.values[4] = {cubicCode8::zeroCode, phaseCode8::encode(0.3), linearCode16::encode(linearCode16::Signed60, 7.0)};
    x.values[5] = {cubicCode8::zeroCode, phaseCode8::encode(1.0), linearCode16::encode(linearCode16::Signed60, -9.0)};
    CWaveRealValuesCalc calc;
    calc.init(&s, {0.0});
    double ampl = -1, frq = 0.0;
    calc.calcRealValues(x, 4, 5, 0, &ampl, nullptr, &frq);
    EXPECT_EQ(ampl, 0.0);
    EXPECT_NEAR(frq, 407.0, 0.01);
    calc.calcRealValues(x, 5, 5, 0, nullptr, nullptr, &frq);
    EXPECT_NEAR(frq, 491.0, 0.01);
}

TEST(WaveRealValuesCalc, MeasuresASineFromTheComputedSpectrum)
{
    const int rate = 22050;
    std::unique_ptr<CWavePool> pool(new CWavePool(rate));
    pool->setSampleRate(rate);
    for (int i = 0; i < rate; ++i)
        pool->samples()[static_cast<size_t>(i)] = float(0.4 * std::sin(2 * kRealPi * 443.0 * i / rate + 0.3));
    QString error;
    std::unique_ptr<CWaveSpectrum> s(Wave_createFFTSpectrumFromPool(pool.get(), nullptr, 1, 0, rate - 1, 2048, 50.0, 1,
                                                                    2.0, true, false, 0.0, &error, nullptr));
    ASSERT_NE(s, nullptr) << error.toStdString();
    CWaveRealValuesCalc calc;
    calc.init(s.get(), {0.0});
    // Bins are 22050 / 2048 = 10.8 Hz wide, so 443 Hz falls near bin 41. Three bins on each side
    // are included because the window spreads a sine over its neighbours.
    const int k = s->frqToIndex(443.0);
    // Two samples are left out at each end: the 93 ms window spans more than four steps of 20 ms,
    // so near an end the recording need not fill it.
    for (int i = 2; i < s->numSamples() - 2; ++i) {
        double ampl = 0, frq = 0;
        calc.calcRealValues(s->sample(i), k - 3, k + 3, 0, &ampl, nullptr, &frq);
        EXPECT_NEAR(ampl, 0.4, 0.04) << i;
        EXPECT_NEAR(frq, 443.0, 2.0) << i;
    }
}

TEST(WaveRealValuesCalc, SetUpErrors)
{
    CWaveSpectrum fft = realValuesSpectrum(0, 0.0, 0.0);
    CWaveSpectrum plain;
    CWaveRealValuesCalc calc;
    CSpecSample x;
    // EXPECT_DEATH runs its statement in a child process, so the dialog helper has to be called
    // inside it. For the same reason calc stays uninitialised here, which the last case relies on.
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            calc.init(&fft, {});
        },
        "CWaveRealValuesCalc::init - Time vector size must >= 1");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            calc.init(&plain, {0.0});
        },
        "CWaveRealValuesCalc::init - Spectrum is no FFT spectrum");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            calc.init(nullptr, {0.0});
        },
        "CWaveRealValuesCalc::init - No spectrum specified");
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            calc.calcRealValues(x, 0, 0, 0, nullptr, nullptr, nullptr);
        },
        "CWaveRealValuesCalc::calcRealValues - Not init");
}
