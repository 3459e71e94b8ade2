/*
 * Builds small spectra with known contents and checks CWaveSpectrum and CSpecSample against values
 * worked out by hand. The helpers in the anonymous namespace supply an FFT-layout spectrum, the
 * forward transform of a real signal and the stored bytes of a spectrum, so the tests for
 * conversion and storage can work both ways. Amplitudes, phases and deviations are held as integer
 * codes, which is why some checks compare codes exactly while others allow for the rounding of the
 * code. The storage tests write a spectrum, then read the bytes back whole, cancelled or damaged.
 * Each test makes its own objects, so their order does not matter.
 */
#include "analysis/CWaveSpectrum.h"

#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"
#include "serializer/CSerializer.h"
#include "analysis/CFourierTransform.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double kWaveSpecPi = 3.141592653589793;

using WaveSpecComplexVec = std::vector<std::complex<double>>;

// Brings an angle into the range -pi to pi, so that two phases a whole number of turns apart
// compare as equal. For example, 6.2 - (-0.08) = 6.28 becomes about -0.003.
double waveSpecWrapped(double x)
{
    return std::remainder(x, 2.0 * kWaveSpecPi);
}

// A progress protocol that accepts the first calls and cancels afterwards.
class WaveSpectrumTestProt : public CBackgrWorkProt
{
public:
    explicit WaveSpectrumTestProt(int acceptedCalls) : m_accepted(acceptedCalls) {}
    // The counter is raised before the comparison, so the refused call is counted too: with 2
    // accepted calls, the third returns false and calls is then 3.
    bool progress(double) override { return ++calls <= m_accepted; }
    int calls = 0;

private:
    int m_accepted;
};

// An FFT spectrum of numSamples samples with the bins of a transform of
// fftSize points at rate.
CWaveSpectrum waveSpecFftSpectrum(int numSamples, int fftSize, int rate)
{
    CWaveSpectrum s;
    // A real signal of fftSize points has fftSize / 2 + 1 distinct bins, from frequency 0 up to
    // the Nyquist frequency: 8 points give 5 bins.
    s.setSize(numSamples, fftSize / 2 + 1);
    s.setFrqsFFT(rate, fftSize);
    s.setWaveSampleRate(rate);
    s.setFFT(true);
    return s;
}

// Transforms a real signal by giving it imaginary parts of 0. A failed transform marks the test as
// failed, but the data is still returned and the test goes on.
WaveSpecComplexVec waveSpecForward(const std::vector<double>& x)
{
    WaveSpecComplexVec data(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        data[i] = {x[i], 0.0};
    CFourierTransform fft(static_cast<int>(x.size()));
    EXPECT_TRUE(fft.forward(data));
    return data;
}

// The spectrum is not taken as const because serialize both writes and reads, depending on the
// serializer. The null last argument means no progress protocol is used.
QByteArray waveSpecStore(CWaveSpectrum& s, bool withDeviations)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    EXPECT_TRUE(s.serialize(ser, withDeviations, nullptr));
    return bytes;
}

} // namespace

TEST(WaveSpectrum, DefaultLayout)
{
    CWaveSpectrum s;
    ASSERT_EQ(s.numSamples(), 200);
    ASSERT_EQ(s.numFrqs(), 500);
    EXPECT_DOUBLE_EQ(s.sampleRate(), 100.0);
    EXPECT_EQ(s.waveSampleRate(), 10000);
    EXPECT_FALSE(s.isFFT());
    EXPECT_DOUBLE_EQ(s.frq(499), 4990.0);
    EXPECT_DOUBLE_EQ(s.maxFrq(), 4990.0);
    for (int i = 0; i < s.numSamples(); ++i) {
        ASSERT_EQ(s.sample(i).size(), 500);
        for (const CSpecSample::Element& e : s.sample(i).values) {
            // 127 is the code of amplitude 0 and of phase 0, and 32767 is the code of deviation 0,
            // so a new spectrum is silent although its bytes are not zero.
            ASSERT_EQ(e.ampl, 127);
            ASSERT_EQ(e.phase, 127);
            ASSERT_EQ(e.dev, 32767);
        }
    }
    for (int i = 0; i < 500; ++i) {
        EXPECT_DOUBLE_EQ(s.frq(i), i * 10.0);
        EXPECT_EQ(s.phaseAdvance(i), 127);
        EXPECT_EQ(s.frqMarks()[static_cast<size_t>(i)], 1);
    }
    EXPECT_DOUBLE_EQ(s.sampleTime(7), 0.07);

    // With no frequencies left there is no last entry to take the maximum from, so maxFrq has to
    // give 0.
    s.clear();
    EXPECT_EQ(s.numSamples(), 0);
    EXPECT_EQ(s.numFrqs(), 0);
    EXPECT_DOUBLE_EQ(s.maxFrq(), 0.0);
}

// The phase advance of a frequency depends on both the frequency and the time step. Whichever of
// the two is set last, the stored advances must follow, as must the width of every sample.
TEST(WaveSpectrum, SizeChangesKeepInvariants)
{
    CWaveSpectrum s;
    // The time step is set before the frequencies, so setFrqsFFT further down has to use the
    // stored step when it derives the advances.
    s.setTimeStep(0.0123);
    s.setSize(3, 7);
    s.setNumFrqs(9);
    s.setNumSamples(5);
    ASSERT_EQ(s.numSamples(), 5);
    ASSERT_EQ(s.numFrqs(), 9);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.sample(i).size(), 9);
    EXPECT_EQ(s.frqMarks().size(), 9u);
    EXPECT_DOUBLE_EQ(s.frq(8), 0.0); // new entries 0
    s.setFrqsFFT(22050, 16);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.phaseAdvance(i), phaseCode8::encode(2.0 * kWaveSpecPi * s.frq(i) * 0.0123)) << i;

    // setFrqs keeps numFrqs and recomputes the advances.
    std::vector<double> list = {0, 100, 200, 300, 400, 500, 600, 700, 800};
    s.setFrqs(list);
    EXPECT_EQ(s.numFrqs(), 9);
    EXPECT_EQ(s.phaseAdvance(3), phaseCode8::encode(2.0 * kWaveSpecPi * 300 * 0.0123));

    // copyFormat takes the layout and settings, not the samples.
    CWaveSpectrum other = waveSpecFftSpectrum(2, 32, 8000);
    other.setWindow(1, 2.0);
    other.setTimeStep(0.002);
    // The five samples stay but widen from 9 to 17 elements (32 / 2 + 1). The time step 0.002
    // replaces 0.0123, so the advances change as well.
    s.copyFormat(other);
    EXPECT_EQ(s.numSamples(), 5);
    EXPECT_EQ(s.numFrqs(), 17);
    EXPECT_EQ(s.sample(4).size(), 17);
    EXPECT_TRUE(s.isFFT());
    EXPECT_EQ(s.window(), std::make_pair(1, 2.0));
    EXPECT_EQ(s.phaseAdvance(5), phaseCode8::encode(2.0 * kWaveSpecPi * s.frq(5) * 0.002));
}

TEST(WaveSpectrum, FftFrequenciesAndIndexLookup)
{
    CWaveSpectrum s = waveSpecFftSpectrum(1, 2048, 22050);
    ASSERT_EQ(s.numFrqs(), 1025);
    EXPECT_NEAR(s.frq(1), 10.7666, 1e-4);
    EXPECT_DOUBLE_EQ(s.frq(1024), 11025.0);
    EXPECT_DOUBLE_EQ(s.windowDuration(), 2048.0 / 22050.0);

    const double bin = s.frq(1);
    struct Case { double f; int index; };
    // The frequency is divided by the bin width and rounded: 440 / 10.7666 = 40.87 gives 41.
    // Results are held between 1 and the last index, so 0 and negative values give 1 and not the
    // constant component.
    const Case cases[] = {{0.0, 1}, {-50.0, 1}, {1.49 * bin, 1}, {1.5 * bin, 2}, {440.0, 41},
                          {11025.0, 1024}, {20000.0, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(s.frqToIndex(c.f), c.index) << c.f;
    // 20000 x 2048 / 22050 = 1857.6 rounds to 1858, beyond the last stored index 1024. A caller
    // must check this result before using it as an index.
    EXPECT_EQ(s.frqToFftIndex(20000.0), 1858); // no upper limit
    EXPECT_EQ(s.frqToFftIndex(0.0), 1);

    // A list of frequencies: the nearest non-zero one, a tie gives the upper.
    CWaveSpectrum list;
    list.setSize(1, 5);
    list.setFrqs({0.0, 100.0, 200.0, 400.0, 800.0});
    // 150 lies midway between 100 and 200 and goes to index 2. 299 is 99 away from 200 but 101
    // from 400, so it stays at 2, while 300 is a tie and moves up to 3.
    const Case listCases[] = {{0.0, 1}, {120.0, 1}, {150.0, 2}, {299.0, 2}, {300.0, 3}, {5000.0, 4}};
    for (const Case& c : listCases)
        EXPECT_EQ(list.frqToIndex(c.f), c.index) << c.f;
}

TEST(WaveSpectrum, SampleTimesRoundToWaveSamples)
{
    CWaveSpectrum s;
    s.setSize(4, 3);
    s.setSampleRate(3.0);
    s.setWaveSampleRate(10);
    // The range starts at sample 1, and -1 as its end stands for the last sample. Sample 0
    // therefore keeps the time -1, which marks it as unset.
    s.setSampleTimes(1, -1);
    EXPECT_DOUBLE_EQ(s.sampleTime(0), 0.0); // unset: index / rate
    EXPECT_DOUBLE_EQ(s.sample(0).time, -1.0);
    EXPECT_DOUBLE_EQ(s.sampleTime(1), 0.3); // round(3.33) / 10
    EXPECT_DOUBLE_EQ(s.sampleTime(2), 0.7); // round(6.67) / 10
    EXPECT_DOUBLE_EQ(s.sampleTime(3), 1.0);
}

TEST(WaveSpectrum, CosineIsStoredWithThePhaseConvention)
{
    // A cos(2 pi f t + theta) on bin k: amplitude A, phase -theta - pi/2.
    const int n = 64;
    // The tone makes exactly 5 periods in the 64 points, so it falls on one bin without leaking.
    // That is why the next bin can be expected to hold exactly the zero code.
    const int k = 5;
    const double a = 0.6;
    const double thetas[] = {0.0, 0.7, -2.0, 3.0};
    for (double theta : thetas) {
        std::vector<double> x(n);
        for (int j = 0; j < n; ++j)
            x[static_cast<size_t>(j)] = a * std::cos(2.0 * kWaveSpecPi * k * j / n + theta);
        CWaveSpectrum s = waveSpecFftSpectrum(1, n, 6400);
        s.fillFromFFT(s.sample(0), waveSpecForward(x), -1);
        EXPECT_NEAR(s.sample(0).ampl(k), a, 0.02) << theta;
        // The difference must be wrapped before comparing: for theta = 3 the expected phase is
        // -4.57, which is stored as the same angle, 1.71. One phase step is 2 pi / 254 = 0.025, so
        // the tolerance is just over one step.
        EXPECT_NEAR(waveSpecWrapped(s.sample(0).phase(k) - (-theta - kWaveSpecPi / 2)), 0.0, 0.03) << theta;
        EXPECT_EQ(s.sample(0).values[static_cast<size_t>(k + 1)].ampl, cubicCode8::zeroCode);
    }
}

TEST(WaveSpectrum, FillFromFftAndBackRoundTrip)
{
    const int n = 16;
    // With a time step other than 0, fillFromFFT takes the phase advance off each bin above 0, and
    // sampleToFFT has to add it back. The step 0 covers the case without a shift.
    for (double timeStep : {0.0, 0.00137}) {
        // The alternating term of the signal lands in the Nyquist bin, which is real. Its sign
        // survives storage only through the phase, +90 or -90 degrees, so both signs are tried.
        for (double nyquistSign : {1.0, -1.0}) {
            std::vector<double> x(n);
            for (int j = 0; j < n; ++j)
                x[static_cast<size_t>(j)] = 0.3 * std::sin(0.9 * j + 0.2) + 0.2 * std::cos(2.1 * j) +
                                           nyquistSign * 0.25 * (j % 2 ? -1.0 : 1.0) + 0.1;
            const WaveSpecComplexVec fft = waveSpecForward(x);
            CWaveSpectrum s = waveSpecFftSpectrum(1, n, 1600);
            s.setTimeStep(timeStep);
            s.fillFromFFT(s.sample(0), fft, -1);
            WaveSpecComplexVec back;
            // The sample holds bins 0 to 8, but the result must have all 16, so the upper half is
            // rebuilt from the lower one. The loop below compares this mirrored half too.
            s.sampleToFFT(s.sample(0), back);
            ASSERT_EQ(back.size(), static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) {
                // The relative part covers the rounding of the amplitude and phase codes. The
                // constant 0.004 keeps the check usable for bins close to 0.
                const double tol = 0.06 * std::abs(fft[static_cast<size_t>(j)]) + 0.004;
                EXPECT_NEAR(back[static_cast<size_t>(j)].real(), fft[static_cast<size_t>(j)].real(), tol)
                    << "bin " << j << " timeStep " << timeStep << " sign " << nyquistSign;
                EXPECT_NEAR(back[static_cast<size_t>(j)].imag(), fft[static_cast<size_t>(j)].imag(), tol)
                    << "bin " << j << " timeStep " << timeStep << " sign " << nyquistSign;
            }
            // The Nyquist bin keeps its sign.
            EXPECT_GT(back[n / 2].real() * fft[n / 2].real(), 0.0);
        }
    }
}

TEST(WaveSpectrum, FillFromFftOfZerosAndOfALargerTransform)
{
    CWaveSpectrum s = waveSpecFftSpectrum(1, 8, 800);
    s.setTimeStep(0.0031);
    s.fillFromFFT(s.sample(0), WaveSpecComplexVec(8), -1);
    const CSpecSample& e = s.sample(0);
    // The phase of the constant component stays at code 127, with no advance taken off, unlike the
    // bins above it.
    EXPECT_EQ(e.values[0].phase, 127);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(e.values[static_cast<size_t>(j)].ampl, 127) << j;
        if (j >= 1 && j < 4) {
            // An empty bin still gets its shift: phase 0 less the advance of the bin, computed on
            // the codes so that it wraps round.
            EXPECT_EQ(e.values[static_cast<size_t>(j)].phase, phaseCode8::difference(127, s.phaseAdvance(j))) << j;
        }
    }
    // Re X[n/2] = 0 counts as not positive: +90 degrees.
    EXPECT_EQ(e.values[4].phase, phaseCode8::difference(phaseCode8::encode(kWaveSpecPi / 2), s.phaseAdvance(4)));

    // Only the lower bins of a 32-point transform: the top kept bin is empty at -90 degrees.
    CWaveSpectrum low = waveSpecFftSpectrum(1, 8, 800);
    WaveSpecComplexVec big(32, {0.1, 0.05});
    low.fillFromFFT(low.sample(0), big, 8);
    // Index 4 would be the Nyquist bin of an 8-point transform but is an ordinary bin of the
    // 32-point one. It is left empty even though big[4] is not 0.
    EXPECT_EQ(low.sample(0).values[4].ampl, 127);
    EXPECT_EQ(low.sample(0).values[4].phase, phaseCode8::encode(-kWaveSpecPi / 2));
    // A real signal splits its amplitude between a bin and its mirror image, hence the factor 2: 2
    // x |0.1 + 0.05i| = 0.224.
    EXPECT_EQ(low.sample(0).values[2].ampl, cubicCode8::encode(2.0 * std::abs(big[2])));
}

TEST(WaveSpectrum, FillFromFftRejectsAWrongSampleSize)
{
    CWaveSpectrum s = waveSpecFftSpectrum(1, 8, 800);
    CSpecSample four;
    four.resize(4);
    // The statement runs in a child process that is expected to end with this message, since 4
    // elements do not match the 5 bins. The test process itself carries on.
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            s.fillFromFFT(four, WaveSpecComplexVec(8), -1);
        },
        "CWaveSpectrum::fillFromFFT - Invalid sample size");
}

TEST(WaveSpectrum, SampleOperations)
{
    CSpecSample s;
    EXPECT_EQ(s.size(), 1);
    EXPECT_DOUBLE_EQ(s.time, -1.0);
    s.resize(3);
    s.values[0] = {cubicCode8::encode(0.5), 40, 1000};
    s.values[1] = {cubicCode8::encode(-0.25), 200, 60000};
    s.values[2] = {cubicCode8::encode(0.1), 5, 7};
    CSpecSample copy;
    copy.resize(3);
    copy.time = 4.0;
    copy.copyFrom(s);
    EXPECT_EQ(copy.values[1].phase, 200);
    EXPECT_EQ(copy.values[2].dev, 7);
    EXPECT_DOUBLE_EQ(copy.time, 4.0); // the time is not copied

    copy.scaleAmpl(0.5);
    // Scaling decodes, multiplies and encodes again, so every call rounds to a code once more.
    // Repeated scaling can therefore drift from a single scaling by the product.
    EXPECT_EQ(copy.values[0].ampl, cubicCode8::encode(0.5 * cubicCode8::decode(s.values[0].ampl)));
    EXPECT_EQ(copy.values[1].ampl, cubicCode8::encode(0.5 * cubicCode8::decode(s.values[1].ampl)));

    // The flags stand for amplitude, phase and deviation in that order, so this call resets the
    // phases and leaves the deviation 1000 alone.
    copy.clearValues(false, true, false);
    EXPECT_EQ(copy.values[0].phase, 127);
    EXPECT_EQ(copy.values[0].dev, 1000);
    copy.clearValues(true, false, true);
    EXPECT_EQ(copy.values[1].ampl, 127);
    EXPECT_EQ(copy.values[1].dev, 32767);

    CSpecSample two;
    two.resize(2);
    EXPECT_DEATH(
        {
            testsupport::autoCloseModalDialogs();
            two.copyFrom(s);
        },
        "CSpecSample::copyFrom - Invalid sizes");
}

TEST(WaveSpectrum, MonoSampleTakesTheStrongerChannel)
{
    CWaveSpectrum s;
    s.setSize(1, 3);
    s.setFrqs({0.0, 50.0, 100.0});
    CSpecSample a, b, out;
    a.resize(3);
    b.resize(3);
    a.values = {{cubicCode8::encode(0.4), 10, 11}, {cubicCode8::encode(0.8), 20, 21}, {cubicCode8::encode(0.2), 30, 31}};
    b.values = {{cubicCode8::encode(0.6), 40, 41}, {cubicCode8::encode(0.2), 50, 51}, {cubicCode8::encode(0.2), 60, 61}};
    // out still has its initial single element here, so getMonoSample has to resize it to three.
    s.getMonoSample(a, b, out);
    ASSERT_EQ(out.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.values[static_cast<size_t>(i)].ampl,
                  cubicCode8::encode((a.ampl(i) + b.ampl(i)) * 0.5));
    // Frequency 0: phase 0 and deviation 0.
    EXPECT_EQ(out.values[0].phase, 127);
    EXPECT_EQ(out.values[0].dev, 32767);
    EXPECT_EQ(out.values[1].phase, 20); // a stronger
    EXPECT_EQ(out.values[1].dev, 21);
    EXPECT_EQ(out.values[2].phase, 60); // equal: b
    EXPECT_EQ(out.values[2].dev, 61);
}

TEST(WaveSpectrum, SmoothedAmplitudes)
{
    // Too few frequencies for the kernel: only the constant component stays.
    CWaveSpectrum small;
    small.setSize(1, 4);
    // A kernel of half width 2 spans 5 values, but there are just 3 frequencies above the constant
    // component, so no index has a full set of neighbours.
    small.setFrqs({0.0, 10.0, 20.0, 30.0});
    CSpecSample s;
    s.resize(4);
    for (int i = 0; i < 4; ++i)
        s.values[static_cast<size_t>(i)].ampl = cubicCode8::encode(0.1 * (i + 1));
    std::vector<double> out;
    small.getSmoothedAmpl(s, 2, out);
    EXPECT_DOUBLE_EQ(out[0], s.ampl(0));
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(out[3], 0.0);

    // h = 1 on 6 frequencies: weights 1/4, 1/2, 1/4 from index 2 to 4.
    CWaveSpectrum spec;
    spec.setSize(1, 7);
    spec.setFrqs({0, 10, 20, 30, 40, 50, 60});
    CSpecSample a, b;
    a.resize(7);
    b.resize(7);
    const double va[] = {0.5, 0.2, 0.4, 0.8, 0.4, 0.4, 0.1};
    for (int i = 0; i < 7; ++i) {
        a.values[static_cast<size_t>(i)].ampl = cubicCode8::encode(va[i]);
        b.values[static_cast<size_t>(i)].ampl = cubicCode8::encode(va[6 - i]);
    }
    spec.getSmoothedAmpl(a, 1, out);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_DOUBLE_EQ(out[0], a.ampl(0));
    EXPECT_EQ(out[1], 0.0);
    // Index 1 would need the constant component as a neighbour and index 6 a value past the end,
    // so both stay 0. At index 3 the result is 0.25 x 0.4 + 0.5 x 0.8 + 0.25 x 0.4 = 0.6, apart
    // from code rounding.
    for (int i = 2; i <= 5; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], 0.25 * a.ampl(i - 1) + 0.5 * a.ampl(i) + 0.25 * a.ampl(i + 1), 1e-8) << i;
    EXPECT_EQ(out[6], 0.0);

    // h = 0 with a second channel: the mean; equal neighbours are separated.
    spec.getSmoothedAmpl(a, 0, out, &b);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], (a.ampl(i) + b.ampl(i)) * 0.5, 2e-9) << i;
    CSpecSample flat;
    flat.resize(7);
    for (auto& e : flat.values)
        e.ampl = cubicCode8::encode(0.3);
    spec.getSmoothedAmpl(flat, 0, out);
    EXPECT_DOUBLE_EQ(out[1], flat.ampl(1));
    // Equal neighbours are told apart by raising one by 1e-9, working upwards. Index 2 is raised
    // above index 1; index 3 then already differs from index 2 and keeps its value, so the raise
    // falls on every second index.
    for (int i = 2; i < 7; ++i)
        EXPECT_NE(out[static_cast<size_t>(i)], out[static_cast<size_t>(i) - 1]) << i;
    EXPECT_DOUBLE_EQ(out[2], flat.ampl(2) + 1e-9);
    EXPECT_DOUBLE_EQ(out[3], flat.ampl(3)); // its predecessor was raised
}

TEST(WaveSpectrum, PeakGroups)
{
    CWaveSpectrum spec;
    spec.setSize(1, 9);
    spec.setFrqs({0, 10, 20, 30, 40, 50, 60, 70, 80});
    std::vector<int> peakOf, start, end;

    // Flat: one group with the middle index as its peak.
    spec.splitAmplInGroups(std::vector<double>(9, 0.5), peakOf, &start, &end);
    EXPECT_EQ(peakOf[0], 0);
    for (int i = 1; i < 9; ++i) {
        // Without any peak, the indices 1 to 8 form one group around (1 + 8) / 2 = 4. Index 0
        // keeps to itself as the constant component.
        EXPECT_EQ(peakOf[static_cast<size_t>(i)], 4);
        EXPECT_EQ(start[static_cast<size_t>(i)], 1);
        EXPECT_EQ(end[static_cast<size_t>(i)], 8);
    }

    // Peaks at 2 and 6, minimum between them at 4 (the first of the two lowest).
    const std::vector<double> ampl = {9.0, 0.1, 0.9, 0.3, 0.05, 0.05, 0.7, 0.2, 0.1};
    spec.splitAmplInGroups(ampl, peakOf, &start, &end);
    const std::vector<int> expPeak = {0, 2, 2, 2, 6, 6, 6, 6, 6};
    const std::vector<int> expStart = {0, 1, 1, 1, 4, 4, 4, 4, 4};
    // The end of the lower group and the start of the upper one are both the boundary index 4,
    // while peakOf gives index 4 to the upper peak 6. Loops from start to end over both groups
    // would visit it twice.
    const std::vector<int> expEnd = {0, 4, 4, 4, 8, 8, 8, 8, 8};
    EXPECT_EQ(peakOf, expPeak);
    EXPECT_EQ(start, expStart);
    EXPECT_EQ(end, expEnd);

    // Without a constant component the flat peak is (n - 1) / 2 and index 0 joins.
    CWaveSpectrum list;
    list.setSize(1, 6);
    list.setFrqs({5, 10, 20, 30, 40, 50});
    // The start and end lists are optional and may be null.
    list.splitAmplInGroups(std::vector<double>(6, 1.0), peakOf, nullptr, nullptr);
    EXPECT_EQ(peakOf, std::vector<int>(6, 2));
}

TEST(WaveSpectrum, StorageRoundTrips)
{
    CWaveSpectrum s = waveSpecFftSpectrum(4, 8, 800);
    s.setSampleRate(50.0);
    s.setWindow(1, 2.0);
    s.setTimeStep(0.005);
    s.setFrqMarks({1, 0, 3, 1, 7});
    s.setSampleTimes(0, -1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            s.sample(i).values[static_cast<size_t>(j)] = {std::uint8_t(i * 40 + j), std::uint8_t(250 - i - j),
                                                          std::uint16_t(1000 * i + 7 * j)};

    for (bool withDeviations : {true, false}) {
        QByteArray bytes = waveSpecStore(s, withDeviations);
        // Each frequency takes 12 bytes and each element 4 with its deviation or 2 without. In
        // total: 16 + 60 + 4 x 32 + 28 = 232 bytes with deviations, and 16 + 60 + 4 x 22 + 28 =
        // 192 without.
        EXPECT_EQ(bytes.size(), 4 + 4 + 8 + 5 * 12 + 4 * (4 + 5 * (withDeviations ? 4 : 2) + 8) + 4 + 4 + 4 + 8 + 8);
        CWaveSpectrum r;
        QDataStream in(bytes);
        CSerializer ser(in, false, true);
        // The reader must be given the same flag as the writer, because the size of an element in
        // the stream depends on it.
        ASSERT_TRUE(r.serialize(ser, withDeviations, nullptr));
        ASSERT_EQ(in.status(), QDataStream::Ok);
        ASSERT_EQ(r.numSamples(), 4);
        ASSERT_EQ(r.numFrqs(), 5);
        EXPECT_DOUBLE_EQ(r.sampleRate(), 50.0);
        EXPECT_EQ(r.frqs(), s.frqs());
        EXPECT_EQ(r.frqMarks(), s.frqMarks());
        EXPECT_EQ(r.waveSampleRate(), 800);
        EXPECT_TRUE(r.isFFT());
        EXPECT_EQ(r.window(), s.window());
        EXPECT_DOUBLE_EQ(r.timeStep(), 0.005);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(r.phaseAdvance(j), s.phaseAdvance(j));
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(r.sample(i).time, s.sample(i).time);
            for (int j = 0; j < 5; ++j) {
                const auto& a = s.sample(i).values[static_cast<size_t>(j)];
                const auto& b = r.sample(i).values[static_cast<size_t>(j)];
                EXPECT_EQ(b.ampl, a.ampl);
                EXPECT_EQ(b.phase, a.phase);
                // Deviations that were not stored come back as 32767, the code of 0 Hz.
                EXPECT_EQ(b.dev, withDeviations ? a.dev : std::uint16_t(32767));
            }
        }
    }
}

TEST(WaveSpectrum, StorageReportsCancellation)
{
    CWaveSpectrum s = waveSpecFftSpectrum(6, 8, 800);
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CSerializer ser(out, true, true);
        WaveSpectrumTestProt prot(2);
        EXPECT_FALSE(s.serialize(ser, true, &prot));
        // The third call refuses, and the count of 3 shows that writing stops there without asking
        // again for the remaining samples.
        EXPECT_EQ(prot.calls, 3);
    }
    QByteArray bytes = waveSpecStore(s, true);
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    WaveSpectrumTestProt prot(1);
    CWaveSpectrum r;
    EXPECT_FALSE(r.serialize(ser, true, &prot));
    // A partly read spectrum is not left behind.
    EXPECT_EQ(r.numSamples(), 0);
    EXPECT_EQ(r.numFrqs(), 0);
}

TEST(WaveSpectrum, DamagedStorageIsRefusedWithoutLargeAllocation)
{
    CWaveSpectrum good = waveSpecFftSpectrum(3, 8, 800);
    const QByteArray valid = waveSpecStore(good, true);

    // Overwrites four bytes with the value, lowest byte first, to match the byte order of the
    // stored data: -5 becomes fb ff ff ff. The array is passed by value, so valid stays intact for
    // the next case.
    auto patchInt = [](QByteArray bytes, int offset, qint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((quint32(value) >> (8 * i)) & 0xff);
        return bytes;
    };
    // Offsets: numSamples 0, numFrqs 4, first sample's element count after
    // the header and the 5 frequencies (16 + 60).
    struct Case { const char* what; QByteArray bytes; };
    // The element count 4 looks harmless but contradicts the 5 frequencies of the header. Cutting
    // 30 bytes removes the 28 bytes that follow the samples and the last 2 bytes of the last
    // sample.
    const Case cases[] = {
        {"huge sample count", patchInt(valid, 0, 0x7fffffff)},
        {"huge frequency count", patchInt(valid, 4, 0x7fffffff)},
        {"negative sample count", patchInt(valid, 0, -5)},
        {"huge element count", patchInt(valid, 76, 0x7ffffff0)},
        {"element count other than numFrqs", patchInt(valid, 76, 4)},
        {"truncated", valid.left(valid.size() - 30)},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        CSerializer ser(in, false, true);
        CWaveSpectrum r;
        // The result is ignored on purpose, because damage is expected to show in the status of
        // the stream, along with an emptied spectrum.
        r.serialize(ser, true, nullptr);
        EXPECT_NE(in.status(), QDataStream::Ok) << c.what;
        EXPECT_EQ(r.numSamples(), 0) << c.what;
        EXPECT_EQ(r.numFrqs(), 0) << c.what;
    }
}
