/*
 * Checks an in-place complex Fourier transform whose forward direction divides by the length and
 * whose inverse does not scale. One object is built for a largest size and then transforms vectors
 * of that or a smaller power-of-two length. Signals with a known spectrum test scaling, sign and
 * bin order, while random vectors are compared with a direct sum, once with the object's own
 * choice of passes and once with the base passes forced. The last test runs one object from
 * several threads at the same time.
 */
#include "analysis/CFourierTransform.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

typedef std::complex<double> FtComplex;
typedef std::vector<FtComplex> FtVector;

// Switches an object to the passes for the base instruction set, so both
// compiled forms are checked on any processor.
class CFourierTransformTestAccess
{
public:
    // Affects this object only, so it has to be called after construction and before the
    // transforms to be checked.
    static void useBasePasses(CFourierTransform& ft) { ft.m_wideVectors = false; }
    static bool usesWidePasses(const CFourierTransform& ft) { return ft.m_wideVectors; }
};

namespace {

const double ftTestPi = 3.14159265358979323846;

// Direct O(n^2) evaluation of sum_j x[j] e^(sign 2 pi i j k / n), scaled,
// with the n unit roots computed once.
FtVector ftTestNaiveDft(const FtVector& x, int sign, double scale)
{
    const size_t n = x.size();
    FtVector roots(n);
    for (size_t k = 0; k < n; ++k) {
        const double a = sign * 2.0 * ftTestPi * double(k) / double(n);
        roots[k] = FtComplex(std::cos(a), std::sin(a));
    }
    FtVector out(n);
    for (size_t k = 0; k < n; ++k) {
        FtComplex sum(0.0, 0.0);
        for (size_t j = 0; j < n; ++j) {
            // The roots repeat after n steps, so the exponent can be reduced: for n = 8, j = 3, k
            // = 5 the product 15 picks root 7.
            const FtComplex& w = roots[(j * k) % n];
            sum += FtComplex(x[j].real() * w.real() - x[j].imag() * w.imag(),
                             x[j].real() * w.imag() + x[j].imag() * w.real());
        }
        out[k] = sum * scale;
    }
    return out;
}

// The seed is fixed by the caller, so a failing case can be repeated with the same numbers.
FtVector ftTestRandom(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    FtVector v(n);
    for (FtComplex& c : v)
        c = FtComplex(dist(rng), dist(rng));
    return v;
}

// Loops over the length of a, so b must be at least as long.
double ftTestMaxDiff(const FtVector& a, const FtVector& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

} // namespace

TEST(FourierTransformTest, SizeIsRoundedUpToAPowerOfTwoOfAtLeastTwo)
{
    const struct
    {
        int requested;
        int size;
    } cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {1000, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(CFourierTransform(c.requested).size(), c.size) << "n = " << c.requested;
}

TEST(FourierTransformTest, TwiddleTablesHoldTheUnitRoots)
{
    CFourierTransform ft(16);
    for (int k = 0; k < 8; ++k) {
        // The forward roots are e^(-ia) and the inverse ones their conjugates: k = 4 gives a = pi
        // / 2, so -i forward and +i inverse.
        const double a = 2.0 * ftTestPi * k / 16.0;
        EXPECT_NEAR(ft.twiddle(k, false).real(), std::cos(a), 1e-15);
        EXPECT_NEAR(ft.twiddle(k, false).imag(), -std::sin(a), 1e-15);
        EXPECT_NEAR(ft.twiddle(k, true).imag(), std::sin(a), 1e-15);
    }
}

TEST(FourierTransformTest, LengthOneIsItsOwnTransform)
{
    CFourierTransform ft(8);
    FtVector v{FtComplex(2.5, -1.5)};
    EXPECT_TRUE(ft.forward(v));
    EXPECT_EQ(v[0], FtComplex(2.5, -1.5));
    EXPECT_TRUE(ft.inverse(v));
    EXPECT_EQ(v[0], FtComplex(2.5, -1.5));
}

TEST(FourierTransformTest, InvalidLengthsGiveZerosAndFalse)
{
    CFourierTransform ft(4);
    // 3 and 6 are not powers of two; 8 is one but exceeds the object's size 4; 12 fails on both
    // counts. The vector keeps its length and loses its content.
    for (size_t n : {size_t(3), size_t(6), size_t(8), size_t(12)}) {
        FtVector v(n, FtComplex(1.0, 2.0));
        EXPECT_FALSE(ft.forward(v)) << n;
        EXPECT_EQ(v, FtVector(n, FtComplex(0.0, 0.0))) << n;
        FtVector w(n, FtComplex(1.0, 2.0));
        EXPECT_FALSE(ft.inverse(w)) << n;
        EXPECT_EQ(w, FtVector(n, FtComplex(0.0, 0.0))) << n;
    }
    FtVector empty;
    EXPECT_FALSE(ft.forward(empty));
}

TEST(FourierTransformTest, ImpulseGivesAFlatSpectrumAndBack)
{
    for (int n : {2, 4, 8, 32, 512, 2048}) {
        CFourierTransform ft(n);
        FtVector v(size_t(n), FtComplex(0.0, 0.0));
        v[0] = 1.0;
        ASSERT_TRUE(ft.forward(v));
        // Only x[0] contributes to each sum, so every bin holds 1 scaled by 1/n, for example 0.25
        // at n = 4. The unscaled inverse adds n such terms and returns to 1.
        for (const FtComplex& c : v) {
            EXPECT_NEAR(c.real(), 1.0 / n, 1e-15) << n;
            EXPECT_NEAR(c.imag(), 0.0, 1e-15) << n;
        }
        ASSERT_TRUE(ft.inverse(v));
        EXPECT_NEAR(v[0].real(), 1.0, 1e-13) << n;
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR(std::abs(v[size_t(i)]), 0.0, 1e-13) << n << " at " << i;
    }
}

TEST(FourierTransformTest, ComplexExponentialLandsInItsBinInNaturalOrder)
{
    for (int n : {4, 8, 16, 64, 1024, 8192}) {
        CFourierTransform ft(n);
        // Written with static_cast because v(size_t(n)) would declare a function.
        FtVector v(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            const double a = 2.0 * ftTestPi * 3.0 * j / n;
            v[size_t(j)] = FtComplex(std::cos(a), std::sin(a));
        }
        ASSERT_TRUE(ft.forward(v));
        for (int k = 0; k < n; ++k) {
            // Three full turns over the vector belong in bin 3. Output left in bit-reversed order
            // would show the peak elsewhere, for n = 8 at bin 6 (011 reversed is 110).
            const double expected = k == 3 % n ? 1.0 : 0.0;
            EXPECT_NEAR(v[size_t(k)].real(), expected, 1e-12) << n << " bin " << k;
            EXPECT_NEAR(v[size_t(k)].imag(), 0.0, 1e-12) << n << " bin " << k;
        }
    }
}

TEST(FourierTransformTest, RealSinesSplitIntoPositiveAndNegativeFrequencies)
{
    // 0.8 cos(2 pi 5 j / n) + 0.3 sin(2 pi 17 j / n) + 0.25
    const int n = 256;
    CFourierTransform ft(n);
    FtVector v(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        v[size_t(j)] = 0.8 * std::cos(2.0 * ftTestPi * 5 * j / n) + 0.3 * std::sin(2.0 * ftTestPi * 17 * j / n) + 0.25;
    ASSERT_TRUE(ft.forward(v));
    FtVector expected(size_t(n), FtComplex(0.0, 0.0));
    expected[0] = 0.25;
    // A real cosine splits evenly into bins k and n - k, here 5 and 251, with half its amplitude
    // in each.
    expected[5] = expected[n - 5] = 0.4;
    // A sine is (e^(ia) - e^(-ia)) / 2i, so amplitude 0.3 gives -0.15i at bin 17 and +0.15i at bin
    // 239.
    expected[17] = FtComplex(0.0, -0.15);
    expected[n - 17] = FtComplex(0.0, 0.15);
    EXPECT_LT(ftTestMaxDiff(v, expected), 1e-14);
}

TEST(FourierTransformTest, MatchesTheDirectSumForEveryLengthAndBothPassForms)
{
    for (bool basePasses : {false, true}) {
        CFourierTransform ft(4096);
        if (basePasses)
            CFourierTransformTestAccess::useBasePasses(ft);
        // All lengths on one object: the smaller ones reuse the largest tables.
        for (int n = 2; n <= 4096; n *= 2) {
            const FtVector x = ftTestRandom(size_t(n), unsigned(n));
            FtVector f = x;
            ASSERT_TRUE(ft.forward(f));
            // Rounding error is allowed to grow with the number of doubling steps: n = 4096 has 12
            // of them, giving about 1.2e-13.
            const double tol = 1e-14 * std::log2(double(n)) + 1e-15;
            EXPECT_LT(ftTestMaxDiff(f, ftTestNaiveDft(x, -1, 1.0 / n)), tol) << "forward " << n << " base " << basePasses;
            FtVector b = x;
            ASSERT_TRUE(ft.inverse(b));
            // The inverse is not divided by n, so its values and their error are larger by that
            // factor and the tolerance is scaled to match.
            EXPECT_LT(ftTestMaxDiff(b, ftTestNaiveDft(x, +1, 1.0)), tol * n) << "inverse " << n << " base " << basePasses;
        }
    }
}

TEST(FourierTransformTest, RoundTripRestoresTheInput)
{
    CFourierTransform ft(8192);
    for (int n : {2, 8, 128, 2048, 8192}) {
        const FtVector x = ftTestRandom(size_t(n), 77u + unsigned(n));
        FtVector v = x;
        ASSERT_TRUE(ft.forward(v));
        // No rescaling is needed afterwards, since forward() has already applied the whole factor
        // 1/n.
        ASSERT_TRUE(ft.inverse(v));
        EXPECT_LT(ftTestMaxDiff(v, x), 1e-13) << n;
    }
}

TEST(FourierTransformTest, ParsevalHoldsForTheNormalisedForward)
{
    const int n = 1024;
    CFourierTransform ft(n);
    const FtVector x = ftTestRandom(size_t(n), 5u);
    double energyTime = 0.0;
    for (const FtComplex& c : x)
        energyTime += std::norm(c);
    FtVector v = x;
    ASSERT_TRUE(ft.forward(v));
    double energyFreq = 0.0;
    for (const FtComplex& c : v)
        energyFreq += std::norm(c);
    // The factor 1/n on each value enters the energy squared, while the plain transform multiplies
    // the energy by n; together that leaves 1/n, which the factor n undoes.
    EXPECT_NEAR(energyFreq * n, energyTime, 1e-10 * energyTime);
}

TEST(FourierTransformTest, ThreadsShareOneObjectWithTheirOwnScratch)
{
    const int n = 2048;
    CFourierTransform ft(n);
    const int threadCount = 4;
    std::vector<FtVector> inputs, expected;
    for (int t = 0; t < threadCount; ++t) {
        inputs.push_back(ftTestRandom(size_t(n), 1000u + unsigned(t)));
        FtVector e = inputs.back();
        // The reference results are computed before any thread starts, with no concurrent use of
        // the object.
        ft.forward(e);
        expected.push_back(e);
    }
    // Each thread writes only its own slot, and the slots are read after all threads have been
    // waited for, so no lock is needed.
    std::vector<int> failures(size_t(threadCount), 0);
    std::vector<QThread*> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop changes it before the thread runs; the other
        // captured variables outlive the threads.
        threads.push_back(QThread::create([&, t] {
            for (int r = 0; r < 200; ++r) {
                FtVector v = inputs[size_t(t)];
                // Compared with exactly 0: the same code on the same input must give the same
                // bits, so any mixing of intermediate data between threads would show.
                if (!ft.forward(v) || ftTestMaxDiff(v, expected[size_t(t)]) != 0.0)
                    ++failures[size_t(t)];
            }
        }));
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // A QThread must have finished before it is deleted.
        th->wait();
        delete th;
    }
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
}
