/*
 * Checks a weight kernel and the neighbourhood filter built on it against values worked out
 * independently. The kernel tests compare the weights with hand-computed shapes after scaling to
 * mean, sum or maximum. The filter tests look at the kernel and the per-position norms that init
 * prepares, then compare filter() with a direct evaluation of the weighted mean. The death tests
 * cover bad arguments, filtering before init and an input whose size differs from the one given to
 * init.
 */
#include "analysis/CEffFilter.h"
#include "analysis/CFilterKernel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A length mismatch makes ASSERT return from this helper, so the loop does not index past
// expected; the calling test still goes on.
void filterTestExpectWeights(const CFilterKernel& k, const std::vector<double>& expected, double tol = 1e-12)
{
    ASSERT_EQ(k.len(), int(expected.size()));
    for (int i = 0; i < k.len(); ++i)
        EXPECT_NEAR(k.weight(i), expected[size_t(i)], tol) << "weight " << i;
}

// The filter by its definition: weighted mean of the neighbours in range.
std::vector<double> filterTestDirect(const std::vector<double>& x, int b, double base, bool excludeCentre)
{
    const int n = int(x.size());
    // The static_cast matters: y(size_t(n)) would be parsed as a function declaration.
    std::vector<double> y(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        double sum = 0.0, norm = 0.0;
        for (int k = -b; k <= b; ++k) {
            if (p + k < 0 || p + k >= n || (k == 0 && excludeCentre))
                continue;
            // Weights change by the factor base per step from the centre: base 2 gives 2 at k = 0,
            // 1 at distance 1 and 0.5 at distance 2.
            const double w = std::pow(base, 1 - std::abs(k));
            sum += w * x[size_t(p + k)];
            // Sums just the weights that were used, so positions near the ends still get a true
            // mean. At least one neighbour must remain, or this divides 0 by 0.
            norm += w;
        }
        y[size_t(p)] = sum / norm;
    }
    return y;
}

} // namespace

TEST(FilterKernelTest, KindsAndMeanNormalisation)
{
    CFilterKernel k;
    EXPECT_EQ(k.len(), 0);
    EXPECT_EQ(k.weight(0), 0.0);

    k.init(4, CFilterKernel::Rectangular, 0.0);
    filterTestExpectWeights(k, {1, 1, 1, 1});

    // Triangle (0, 0.5, 1, 0.5, 0) scaled to mean 1.
    k.init(5, CFilterKernel::Triangular, 2.0);
    filterTestExpectWeights(k, {0, 1.25, 2.5, 1.25, 0});

    // Exponential p^-|i - c| = (1/4, 1/2, 1, 1/2, 1/4), mean 2.5 / 5.
    k.init(5, CFilterKernel::Exponential, 2.0);
    filterTestExpectWeights(k, {0.5, 1, 2, 1, 0.5});

    // Gaussian over +-2 deviations: symmetric, peak at the centre, mean 1.
    k.init(5, CFilterKernel::Gaussian, 2.0);
    // At length 5 the points lie one deviation apart, from -2 to 2, and exp(-d^2 / 2) gives these
    // three values.
    const double g0 = std::exp(-2.0), g1 = std::exp(-0.5), g2 = 1.0;
    const double mean = (2 * g0 + 2 * g1 + g2) / 5;
    filterTestExpectWeights(k, {g0 / mean, g1 / mean, g2 / mean, g1 / mean, g0 / mean});

    k.init(1, CFilterKernel::Gaussian, 2.0);
    filterTestExpectWeights(k, {1.0});

    // Even lengths are symmetric around the half-way point.
    k.init(4, CFilterKernel::Triangular, 2.0);
    // The centre is 1.5, so the raw weights are 1 - 1.5 / 2 = 0.25 and 1 - 0.5 / 2 = 0.75, with
    // mean 0.5.
    filterTestExpectWeights(k, {0.25 / 0.5, 0.75 / 0.5, 0.75 / 0.5, 0.25 / 0.5});
}

TEST(FilterKernelTest, InvalidSetUpGivesAnEmptyKernel)
{
    CFilterKernel k(3, CFilterKernel::Rectangular, 0.0);
    // Two unusable lengths, then two unknown kinds. The kernel starts out filled, so the first
    // round also shows that a failed init drops the old weights.
    for (const auto& args : {std::pair<int, int>{0, 0}, {-3, 1}, {5, 4}, {5, -1}}) {
        k.init(args.first, args.second, 1.0);
        EXPECT_EQ(k.len(), 0);
        EXPECT_TRUE(k.weights().empty());
        EXPECT_EQ(k.weight(0), 0.0);
    }
    // A kernel whose weights are all 0 keeps them (no division by a zero mean).
    k.init(3, CFilterKernel::Triangular, 0.5);
    // The outer points are 1 from the centre, beyond the half-width 0.5, and are cut off at 0. The
    // raw (0, 1, 0) has mean 1/3, so the centre becomes 3.
    filterTestExpectWeights(k, {0, 3, 0});
    k.init(2, CFilterKernel::Triangular, 0.25);
    filterTestExpectWeights(k, {0, 0});
}

TEST(FilterKernelTest, OutOfRangeWeightsAreZeroAndNormalisations)
{
    CFilterKernel k(5, CFilterKernel::Triangular, 2.0);
    EXPECT_EQ(k.weight(-1), 0.0);
    EXPECT_EQ(k.weight(5), 0.0);
    k.normaliseToSum();
    filterTestExpectWeights(k, {0, 0.25, 0.5, 0.25, 0});
    // Works on the weights left by the previous call: the largest is 0.5, so 0.25 becomes 0.5.
    k.normaliseToMax();
    filterTestExpectWeights(k, {0, 0.5, 1, 0.5, 0});

    CFilterKernel zero(2, CFilterKernel::Triangular, 0.25);
    zero.normaliseToSum();
    zero.normaliseToMax();
    filterTestExpectWeights(zero, {0, 0});
}

TEST(EffFilterTest, InitBuildsKernelAndNorms)
{
    CEffFilter f;
    EXPECT_FALSE(f.isInitialised());
    f.init(5, 1, 2.0, 0);
    EXPECT_TRUE(f.isInitialised());
    filterTestExpectWeights(f.kernel(), {1, 2, 1});
    EXPECT_DOUBLE_EQ(f.centreWeight(), 2.0);
    EXPECT_DOUBLE_EQ(f.edgeWeight(), 1.0);
    EXPECT_EQ(f.norm(), (std::vector<double>{3, 4, 4, 4, 3}));

    // Excluding the centre takes its weight 2 out of each norm: 3 becomes 1 and 4 becomes 2. The
    // kernel itself keeps its centre weight, as the next set-up shows.
    f.init(5, 1, 2.0, 1);
    EXPECT_EQ(f.norm(), (std::vector<double>{1, 2, 2, 2, 1}));

    // The set-up of the harmonic filter: norms equal the sum of the weights
    // that fall inside the vector.
    f.init(16, 5, 1.4, 1);
    filterTestExpectWeights(f.kernel(), {std::pow(1.4, -4), std::pow(1.4, -3), std::pow(1.4, -2), 1 / 1.4, 1, 1.4, 1,
                                         1 / 1.4, std::pow(1.4, -2), std::pow(1.4, -3), std::pow(1.4, -4)});
    for (int p = 0; p < 16; ++p) {
        double expected = 0.0;
        for (int k = -5; k <= 5; ++k)
            if (k != 0 && p + k >= 0 && p + k < 16)
                expected += std::pow(1.4, 1 - std::abs(k));
        EXPECT_NEAR(f.norm()[size_t(p)], expected, 1e-12) << p;
    }
}

TEST(EffFilterTest, FilterEqualsTheWeightedMeanOfItsDefinition)
{
    const std::vector<double> x{3, -1, 4, 1, -5, 9, 2, 6, -5, 3, 5, 8, -9, 7, 9, 3};
    // Includes a base below 1, whose weights grow outwards, and a half-width of 4 on only 3
    // values. In the last case the input is (3, -1), so position 0 gives (3 * 3 - 1) / 4 = 2.
    const struct
    {
        int n, b;
        double base;
        int exclude;
    } cases[] = {{16, 5, 1.4, 1}, {16, 5, 1.4, 0}, {16, 2, 0.5, 0}, {3, 4, 2.0, 1}, {2, 1, 3.0, 0}};
    for (const auto& c : cases) {
        CEffFilter f;
        f.init(c.n, c.b, c.base, c.exclude);
        const std::vector<double> in(x.begin(), x.begin() + c.n);
        std::vector<double> y;
        f.filter(in, y);
        const std::vector<double> expected = filterTestDirect(in, c.b, c.base, c.exclude != 0);
        ASSERT_EQ(y.size(), expected.size());
        for (size_t p = 0; p < y.size(); ++p)
            EXPECT_NEAR(y[p], expected[p], 1e-12) << "n " << c.n << " B " << c.b << " p " << p;
    }
    // A constant vector stays constant.
    CEffFilter f;
    f.init(16, 5, 1.4, 1);
    std::vector<double> y;
    // Holds only if each norm matches the weights really summed, both at the cut-off ends and with
    // the centre left out.
    f.filter(std::vector<double>(16, 2.5), y);
    for (double v : y)
        EXPECT_NEAR(v, 2.5, 1e-12);
}

using EffFilterDeathTest = ::testing::Test;

TEST_F(EffFilterDeathTest, InvalidSetUpAndUseAreFatal)
{
    // The braces run in a child process, so its exit does not end the test run. The helper is
    // called inside them because it has to act in that process, before the failing call.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CEffFilter().init(1, 1, 2.0, 0); },
                ::testing::ExitedWithCode(1), "CEffFilter::init - Vector size must be >= 2");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CEffFilter().init(4, 0, 2.0, 0); },
                ::testing::ExitedWithCode(1), "CEffFilter::init - Filter size must be >= 1");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CEffFilter().init(4, 1, 0.0, 0); },
                ::testing::ExitedWithCode(1), "CEffFilter::init - Filter exp must be > 0.0");
    std::vector<double> y;
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CEffFilter().filter(std::vector<double>(4), y); },
                ::testing::ExitedWithCode(1), "CEffFilter::filter - Not init");
    CEffFilter f;
    f.init(4, 1, 2.0, 0);
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); f.filter(std::vector<double>(3), y); },
                ::testing::ExitedWithCode(1), "CEffFilter::filter - Invalid size");
}
