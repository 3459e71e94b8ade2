// Tests of the trapezoid weights.
#include "tools/CTrapezoid.h"

#include <gtest/gtest.h>

TEST(CTrapezoid, WeightPiecewise)
{
    // The ramps have different widths, 2 on the rising side and 4 on the falling side. So x = 2.5
    // gives (2.5 - 1) / 2 = 0.75 and x = 6 gives (9 - 6) / 4 = 0.75, and mixed-up corners would
    // show.
    const CTrapezoid t(1.0, 3.0, 5.0, 9.0);
    struct Case { double x; double expected; };
    const Case cases[] = {
        {0.0, 0.0}, {1.0, 0.0}, {2.0, 0.5}, {2.5, 0.75}, {3.0, 1.0}, {4.0, 1.0}, {5.0, 1.0},
        {6.0, 0.75}, {7.0, 0.5}, {9.0, 0.0}, {10.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(t.weight(c.x), c.expected) << "x = " << c.x;
}

TEST(CTrapezoid, WeightSteps)
{
    // Ramps of zero width include their end points.
    const CTrapezoid t(2.0, 2.0, 4.0, 4.0);
    // Off the step the weight is exactly 0 and on it exactly 1, so plain equality is enough here.
    EXPECT_EQ(t.weight(1.999), 0.0);
    EXPECT_EQ(t.weight(2.0), 1.0);
    EXPECT_EQ(t.weight(3.0), 1.0);
    EXPECT_EQ(t.weight(4.0), 1.0);
    EXPECT_EQ(t.weight(4.001), 0.0);
    EXPECT_EQ(t.smoothWeight(2.0), 1.0);
    EXPECT_EQ(t.smoothWeight(4.0), 1.0);

    // All four corners coincide: the plateau shrinks to one point, which still has the full
    // weight.
    const CTrapezoid point(3.0, 3.0, 3.0, 3.0);
    EXPECT_EQ(point.weight(3.0), 1.0);
    EXPECT_EQ(point.weight(2.9), 0.0);
    EXPECT_EQ(point.weight(3.1), 0.0);
}

TEST(CTrapezoid, SmoothWeight)
{
    const CTrapezoid t(0.0, 4.0, 6.0, 10.0);
    struct Case { double x; double expected; };
    const Case cases[] = {
        {-1.0, 0.0},
        {0.0, 0.0},
        {1.0, 2.0 * 0.25 * 0.25},          // t = 0.25: 2t^2
        {2.0, 0.5},                        // the middle: both parabolas give 0.5
        {3.0, 1.0 - 2.0 * 0.25 * 0.25},    // t = 0.75: 1 - 2(1-t)^2
        {4.0, 1.0},
        {5.0, 1.0},
        {6.0, 1.0},
        {7.0, 1.0 - 2.0 * 0.25 * 0.25},    // t = 0.25: 1 - 2t^2
        {8.0, 0.5},
        {9.0, 2.0 * 0.25 * 0.25},          // t = 0.75: 2(1-t)^2
        {10.0, 0.0},
        {11.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(t.smoothWeight(c.x), c.expected) << "x = " << c.x;
}

TEST(CTrapezoid, SmoothWeightIsContinuousAndMonotonicOnRamps)
{
    // Both ramps are 1.5 wide. The curve is steepest in the middle, with slope 2 / 1.5, so a step
    // of 0.01 changes the weight by at most about 0.0133. The limit of 0.03 leaves room for that
    // but catches a jump.
    const CTrapezoid t(-1.0, 0.5, 2.0, 3.5);
    double prev = t.smoothWeight(-1.0);
    for (double x = -1.0; x <= 0.5; x += 0.01) {
        const double w = t.smoothWeight(x);
        // The tiny tolerance admits rounding noise where the curve is almost flat.
        EXPECT_GE(w, prev - 1e-12);
        EXPECT_LE(w - prev, 0.03);
        prev = w;
    }
    prev = t.smoothWeight(2.0);
    for (double x = 2.0; x <= 3.5; x += 0.01) {
        const double w = t.smoothWeight(x);
        EXPECT_LE(w, prev + 1e-12);
        EXPECT_LE(prev - w, 0.03);
        prev = w;
    }
}
