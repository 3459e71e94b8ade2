/*
 * Checks four small numeric helpers: linear and natural-spline interpolation through given points,
 * a logarithmic-to-linear scale mapping and a stepwise sine generator. Both interpolators must be
 * given their points by init before getValue, and they also answer outside the range of those
 * points. Expected values come from closed formulas. Misuse of the interpolators and of the
 * mapping ends the process, whereas the oscillator reports a bad set-up by returning false.
 */
#include "analysis/CInterLinExt.h"
#include "analysis/CInterSplineExt.h"
#include "analysis/CLogLinMap.h"
#include "analysis/CSineOsc.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(InterpolationTest, LinearInterpolatesAndExtrapolatesWithTheEndSegments)
{
    CInterLinExt lin;
    lin.init({0.0, 1.0}, {0.0, 10.0});
    EXPECT_DOUBLE_EQ(lin.getValue(1.5), 15.0);
    EXPECT_DOUBLE_EQ(lin.getValue(-0.5), -5.0);
    EXPECT_DOUBLE_EQ(lin.getValue(0.25), 2.5);

    // Several segments, looked up in an order that uses and defeats the
    // remembered segment.
    lin.init({0.0, 1.0, 3.0, 4.0, 10.0}, {1.0, 2.0, 0.0, 4.0, 4.0});
    // At x = 2 the segment from (1, 2) to (3, 0) gives 1. Outside the points the end segments
    // continue: x = -1 follows slope 1 down to 0, and x = 12 stays on the flat last segment at 4.
    // The step from 12 to -1 jumps across all segments.
    const struct
    {
        double x, y;
    } cases[] = {{0.5, 1.5}, {0.75, 1.75}, {2.0, 1.0}, {3.0, 0.0}, {3.5, 2.0}, {9.0, 4.0}, {12.0, 4.0},
                 {-1.0, 0.0}, {2.5, 0.5},  {1.0, 2.0}, {4.0, 4.0},  {0.0, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(lin.getValue(c.x), c.y, 1e-12) << "x = " << c.x;
    EXPECT_NEAR(lin.getValue(0.0 - 2.0), -1.0, 1e-12);

    // One point defines no slope, so its value holds everywhere.
    CInterLinExt single;
    single.init({5.0}, {7.0});
    EXPECT_EQ(single.getValue(-100.0), 7.0);
    EXPECT_EQ(single.getValue(100.0), 7.0);
}

TEST(InterpolationTest, NaturalSplineValues)
{
    CInterSplineExt spline;
    spline.init({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0});
    // The middle second derivative M solves 4M = 6 * (-1 - 1), so M = -3. Half-way along the
    // segment the line gives 0.5 and the cubic term adds (0.125 - 0.5) * -3 / 6 = 0.1875.
    EXPECT_DOUBLE_EQ(spline.getValue(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(spline.getValue(1.5), 0.6875);
    EXPECT_DOUBLE_EQ(spline.getValue(1.0), 1.0);
    EXPECT_EQ(spline.secondDerivatives(), (std::vector<double>{0.0, -3.0, 0.0}));
    EXPECT_EQ(spline.yValues(), (std::vector<double>{0.0, 1.0, 0.0}));

    // Two points: a straight line, also outside.
    CInterSplineExt line;
    // Both points are ends, where a natural spline has second derivative 0, so no cubic term is
    // left.
    line.init({1.0, 3.0}, {2.0, 6.0});
    for (double x : {-1.0, 1.0, 1.7, 3.0, 5.0})
        EXPECT_NEAR(line.getValue(x), 2.0 * x, 1e-12) << x;

    // A natural spline reproduces every straight line exactly and passes
    // through its points with uneven spacing.
    const std::vector<double> xs{0.0, 0.5, 2.0, 2.25, 4.0, 7.0};
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(3.0 - 0.5 * x);
    CInterSplineExt straight;
    straight.init(xs, ys);
    for (double x : {-2.0, 0.1, 1.0, 2.1, 3.0, 6.5, 9.0})
        EXPECT_NEAR(straight.getValue(x), 3.0 - 0.5 * x, 1e-12) << x;

    CInterSplineExt curve;
    const std::vector<double> yc{1.0, -2.0, 0.5, 3.0, -1.0, 2.0};
    curve.init(xs, yc);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(curve.getValue(xs[i]), yc[i], 1e-12) << i;
    // The end values are set by the natural boundary condition rather than approximated, hence the
    // exact comparison.
    EXPECT_EQ(curve.secondDerivatives().front(), 0.0);
    EXPECT_EQ(curve.secondDerivatives().back(), 0.0);

    CInterSplineExt single;
    single.init({1.0}, {-3.0});
    EXPECT_EQ(single.getValue(10.0), -3.0);
}

using InterpolationDeathTest = ::testing::Test;

TEST_F(InterpolationDeathTest, InvalidPointsAndUseBeforeInitAreFatal)
{
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterLinExt().init({0.0, 1.0}, {0.0}); },
                ::testing::ExitedWithCode(1), "CInterLinExt::init - Invalid sizes");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterLinExt().init({}, {}); },
                ::testing::ExitedWithCode(1), "CInterLinExt::init - Invalid sizes");
    // The x values must rise strictly: a repeated 1.0 would make a segment of width 0.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterLinExt().init({0.0, 1.0, 1.0}, {0.0, 1.0, 2.0}); },
                ::testing::ExitedWithCode(1), "CInterLinExt::init - Invalid x values");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterSplineExt().init({0.0}, {}); },
                ::testing::ExitedWithCode(1), "CInterSplineExt::init - Invalid sizes");
    // Descending x values are refused too, not sorted.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterSplineExt().init({2.0, 1.0}, {0.0, 1.0}); },
                ::testing::ExitedWithCode(1), "CInterSplineExt::init - Invalid x values");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterLinExt().getValue(1.0); },
                ::testing::ExitedWithCode(1), "CInterLinExt::getValue - Not init");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); CInterSplineExt().getValue(1.0); },
                ::testing::ExitedWithCode(1), "CInterSplineExt::getValue - Not init");
}

TEST(LogLinMapTest, MapsBothWaysAndClamps)
{
    const CLogLinMap map(0.02, 50.0, 0.0, 1.0);
    // The position is ln(x / 0.02) / ln(50 / 0.02). Since 50 * 50 = 2500, x = 1 lies exactly
    // half-way on the logarithmic scale.
    EXPECT_NEAR(map.toLinear(1.0), std::log(50.0) / std::log(2500.0), 1e-15);
    EXPECT_NEAR(map.toLinear(1.0), 0.5, 1e-15);
    EXPECT_NEAR(map.toLinear(0.02), 0.0, 1e-15);
    EXPECT_NEAR(map.toLinear(50.0), 1.0, 1e-15);
    // The tolerance is relative to x, because the values run from 0.02 to 50.
    for (double x : {0.02, 0.1, 1.0, 7.0, 50.0})
        EXPECT_NEAR(map.fromLinear(map.toLinear(x)), x, 1e-12 * x) << x;
    EXPECT_EQ(map.clampLinear(1.2), 1.0);
    EXPECT_EQ(map.clampLinear(-0.3), 0.0);
    EXPECT_EQ(map.clampLinear(0.4), 0.4);
}

using LogLinMapDeathTest = ::testing::Test;

TEST_F(LogLinMapDeathTest, AnEmptyLinearRangeCannotBeInverted)
{
    // Both linear limits are 1, so the map can be constructed, but going back would divide by a
    // range of 0.
    const CLogLinMap map(1.0, 10.0, 1.0, 1.0);
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); map.fromLinear(0.5); }, ::testing::ExitedWithCode(1),
                "getAreaFD - Invalid area");
}

TEST(SineOscTest, ProducesTheSineSequence)
{
    const double rate = 8000.0, f = 440.0, amp = 0.7, phase = 0.3;
    CSineOsc osc;
    EXPECT_FALSE(osc.isStarted());
    ASSERT_TRUE(osc.init(f, amp, phase, 1.0 / rate));
    EXPECT_TRUE(osc.isStarted());
    // Phase advance per sample. The phase is subtracted, so the first value returned is 0.7 *
    // sin(-0.3), about -0.207.
    const double omega = 2.0 * 3.14159265358979323846 * f / rate;
    // The long run exposes error that builds up from step to step: after 20000 samples the output
    // must still be within 1e-9.
    for (int k = 0; k < 20000; ++k)
        ASSERT_NEAR(osc.next(), amp * std::sin(omega * k - phase), 1e-9) << k;
}

TEST(SineOscTest, RejectsUnusableFrequenciesAndPeriods)
{
    const double rate = 1000.0;
    CSineOsc osc;
    // Usable frequencies are bounded on both sides relative to the sample rate: at 1000 Hz, 499.5
    // and 0.5 are refused, while 490 and 1 are accepted below.
    EXPECT_FALSE(osc.init(0.4995 * rate, 1.0, 0.0, 1.0 / rate));
    EXPECT_FALSE(osc.isStarted());
    EXPECT_FALSE(osc.init(0.0005 * rate, 1.0, 0.0, 1.0 / rate));
    EXPECT_FALSE(osc.init(100.0, 1.0, 0.0, 0.0));
    EXPECT_FALSE(osc.init(100.0, 1.0, 0.0, -1.0));
    EXPECT_TRUE(osc.init(0.49 * rate, 1.0, 0.0, 1.0 / rate));
    EXPECT_TRUE(osc.init(0.001 * rate, 1.0, 0.0, 1.0 / rate));
    // A failed set-up stops a running oscillator; stepping it gives silence.
    EXPECT_FALSE(osc.init(600.0, 1.0, 0.0, 1.0 / rate));
    // The object was running after the last successful init, so these results show that the failed
    // one cleared that state.
    EXPECT_EQ(osc.next(), 0.0);
    EXPECT_EQ(osc.step(), -1);
}
