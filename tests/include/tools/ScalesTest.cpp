/*
 * Checks the scale classes that convert between values and pixels, between two linear ranges, and
 * between a linear and a logarithmic range. The usual path is to set the ranges with init, convert
 * in one or both directions and compare with hand-computed results. Grid line tests go through one
 * helper that gathers the many output parameters in a struct. The last test feeds invalid ranges
 * to the same calls and expects the process to exit with an error message.
 */
#include "tools/CLogScale.h"
#include "tools/CPixelScale.h"
#include "tools/CUniScale.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Entries with the same index in the four vectors describe the same line. In kinds, 0 is a main
// line, and 1 and 2 are the lesser ones.
struct ScaleLines {
    std::vector<int> pixels;
    std::vector<int> kinds;
    std::vector<double> values;
    std::vector<double> exact;
    // Both numbers start at -1, a value the tests never expect, so an output that was not written
    // is noticed.
    int decimals = -1;
    int mainStep = -1;
};

// Starts from empty vectors on each call and also requests the optional unrounded positions
// through the last pointer.
ScaleLines scalesTestLines(const CPixelScale& s, bool use1, bool use2, bool use5, int minExp, int maxExp,
                           int minHelp, int minMain)
{
    ScaleLines r;
    s.calcScaleLines(use1, use2, use5, minExp, maxExp, minHelp, minMain, r.pixels, r.kinds, r.values, r.decimals,
                     r.mainStep, &r.exact);
    return r;
}

} // namespace

TEST(CPixelScaleTest, PixelsRoundHalfAwayFromZeroInBothDirections)
{
    CPixelScale s;
    EXPECT_EQ(0, s.getPixel(0.0));
    EXPECT_EQ(1, s.getPixel(1.0)); // defaults 0..1 over 0..1
    // Ten pixels per unit: 2.5 gives 25, and 0.05 gives exactly the half pixel used to test
    // rounding.
    s.init(0, 100, 0.0, 10.0);
    EXPECT_EQ(25, s.getPixel(2.5));
    EXPECT_EQ(1, s.getPixel(0.05));   // 0.5 rounds up
    EXPECT_EQ(-1, s.getPixel(-0.05)); // -0.5 rounds down
    EXPECT_DOUBLE_EQ(0.5, s.getPixelF(0.05));
    // The value falls while the pixel rises, so 7 lies three units below 10 and maps to 10 + 3.
    s.init(10, 20, 10.0, 0.0); // descending scale
    EXPECT_EQ(10, s.getPixel(10.0));
    EXPECT_EQ(20, s.getPixel(0.0));
    EXPECT_EQ(13, s.getPixel(7.0));
}

TEST(CPixelScaleTest, ScaleLinesChooseTheFirstSpacingThatFits)
{
    CPixelScale s;
    s.init(0, 1000, 0.0, 10.0); // 100 pixels per unit

    // Main lines need 50 pixels. Spacing 0.1 gives 10 and 0.2 gives 20, so 0.5 is the first that
    // fits, with help lines at 0.1, or 10 pixels. That makes 101 lines from 0 to 10.
    ScaleLines r = scalesTestLines(s, true, true, true, -3, 3, 5, 50);
    EXPECT_EQ(5, r.mainStep);
    EXPECT_EQ(1, r.decimals);
    ASSERT_EQ(101u, r.pixels.size());
    for (size_t i = 0; i < r.pixels.size(); ++i) {
        // Multiples of 0.1 are not exact in binary, so the values are compared with a tolerance.
        EXPECT_NEAR(i * 0.1, r.values[i], 1e-9);
        EXPECT_EQ(int(i * 10), r.pixels[i]);
        EXPECT_EQ(i % 5 == 0 ? 0 : 1, r.kinds[i]) << i;
        EXPECT_NEAR(i * 10.0, r.exact[i], 1e-6);
    }

    // Help lines now need 15 pixels, which rules out 0.1 as help spacing, both below main spacing
    // 0.5 and below 1. Main spacing 2 with help lines at 1, or 100 pixels, is the next to fit.
    r = scalesTestLines(s, true, true, true, -3, 3, 15, 50);
    EXPECT_EQ(2, r.mainStep);
    EXPECT_EQ(0, r.decimals);
    ASSERT_EQ(11u, r.values.size());
    for (size_t i = 0; i < r.values.size(); ++i) {
        EXPECT_DOUBLE_EQ(double(i), r.values[i]);
        EXPECT_EQ(i % 2 == 0 ? 0 : 1, r.kinds[i]) << i;
    }

    // Step 1 alone at 10 pixels per help line: the fifth help line is kind 1.
    r = scalesTestLines(s, true, false, false, -3, 3, 10, 50);
    EXPECT_EQ(1, r.mainStep);
    ASSERT_GE(r.kinds.size(), 11u);
    EXPECT_EQ((std::vector<int>{ 0, 2, 2, 2, 2, 1, 2, 2, 2, 2, 0 }),
              std::vector<int>(r.kinds.begin(), r.kinds.begin() + 11));
}

TEST(CPixelScaleTest, DescendingScaleAndNothingFits)
{
    CPixelScale s;
    s.init(0, 1000, 10.0, 0.0);
    // Lines follow rising pixels, so on this scale the values come out falling, from 10 at pixel 0
    // to 0 at pixel 1000.
    ScaleLines r = scalesTestLines(s, true, true, true, -3, 3, 15, 50);
    ASSERT_EQ(11u, r.values.size());
    for (size_t i = 0; i < r.values.size(); ++i) {
        EXPECT_DOUBLE_EQ(10.0 - double(i), r.values[i]);
        EXPECT_EQ(int(i * 100), r.pixels[i]);
    }

    // Even 5 * 10^maxExp is too dense: empty outputs, decimals 0, mainStep 1.
    s.init(0, 10, 0.0, 1e6);
    // The widest allowed spacing is 500, which covers 0.005 pixels here, far from the 50 required.
    r = scalesTestLines(s, true, true, true, -3, 2, 5, 50);
    EXPECT_TRUE(r.pixels.empty());
    EXPECT_TRUE(r.kinds.empty());
    EXPECT_TRUE(r.values.empty());
    EXPECT_TRUE(r.exact.empty());
    EXPECT_EQ(0, r.decimals);
    EXPECT_EQ(1, r.mainStep);

    // No step allowed.
    s.init(0, 1000, 0.0, 10.0);
    r = scalesTestLines(s, false, false, false, -3, 3, 5, 50);
    EXPECT_TRUE(r.pixels.empty());
    EXPECT_EQ(1, r.mainStep);
}

TEST(CPixelScaleTest, LinesOfAnOffsetRangeStartAtTheFirstMultiple)
{
    CPixelScale s;
    // The first multiple of 0.1 not below 0.25 is 0.3 and the last not above 1.25 is 1.2. Main
    // lines sit at multiples of 0.5 and are not counted from the first line, so index 2 is one.
    s.init(0, 100, 0.25, 1.25); // help spacing 0.1 from 0.3
    ScaleLines r = scalesTestLines(s, false, false, true, -3, 3, 10, 50);
    ASSERT_FALSE(r.values.empty());
    EXPECT_NEAR(0.3, r.values.front(), 1e-9);
    EXPECT_NEAR(1.2, r.values.back(), 1e-9);
    EXPECT_EQ(1, r.kinds.front());
    EXPECT_EQ(0, r.kinds[2]); // 0.5
    for (int p : r.pixels) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
}

TEST(CUniScaleTest, MapsBothWaysAndClampsToItsRange)
{
    CUniScale u;
    EXPECT_DOUBLE_EQ(0.5, u.getY(0.5));
    u.init(0.0, 10.0, 100.0, 200.0);
    EXPECT_DOUBLE_EQ(150.0, u.getY(5.0));
    EXPECT_DOUBLE_EQ(5.0, u.getX(150.0));
    // Without the clamp flag the line continues past its ends: 100 + 20 * 10 is 300.
    EXPECT_DOUBLE_EQ(300.0, u.getY(20.0));
    EXPECT_DOUBLE_EQ(200.0, u.getY(20.0, true)); // beyond x1 gives y1
    EXPECT_DOUBLE_EQ(100.0, u.getY(-5.0, true));
    EXPECT_DOUBLE_EQ(10.0, u.getX(1000.0, true));

    // A range running downwards clamps to its [min, max], not to its first value.
    u.init(10.0, 0.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(0.5, u.getY(5.0, true));
    // -3 is limited to 0, the lower end of the range, and 0 maps to 1. Clamping against the first
    // value as if it were the minimum would go wrong here.
    EXPECT_DOUBLE_EQ(1.0, u.getY(-3.0, true));
    EXPECT_DOUBLE_EQ(0.0, u.getY(13.0, true));
    u.init(0.0, 1.0, 127.0, 0.0);
    EXPECT_DOUBLE_EQ(0.5, u.getX(63.5, true));
    // The same rule for the other direction: 200 is limited to 127, where x is 0.
    EXPECT_DOUBLE_EQ(0.0, u.getX(200.0, true));
    EXPECT_DOUBLE_EQ(1.0, u.getX(-1.0, true));
}

TEST(CLogScaleTest, LogarithmicAndLinearModes)
{
    CLogScale l;
    EXPECT_DOUBLE_EQ(0.5, l.getY(0.5)); // linear by default
    // Mode 1 switches to logarithmic; the default ranges are then 0 to 1 and 0.1 to 10.
    l.setMode(1);
    EXPECT_NEAR(1.0, l.getY(0.5), 1e-12); // geometric middle of 0.1 and 10
    EXPECT_NEAR(0.5, l.getX(1.0), 1e-12);
    // The ends are compared without tolerance, because passing through logarithm and power could
    // otherwise leave them slightly off.
    EXPECT_EQ(0.1, l.getY(0.0)); // exact ends
    EXPECT_EQ(10.0, l.getY(1.0));
    EXPECT_EQ(0.0, l.getX(0.1));
    EXPECT_EQ(1.0, l.getX(10.0));
    EXPECT_EQ(10.0, l.getY(3.0, true));
    EXPECT_EQ(0.0, l.getX(0.01, true));

    // 20 to 20000 spans three decades, so a third of the way along is one decade up, at 200.
    l.init(0.0, 100.0, 20.0, 20000.0);
    EXPECT_NEAR(200.0, l.getY(100.0 / 3.0), 1e-9);
    EXPECT_NEAR(100.0 / 3.0, l.getX(200.0), 1e-9);

    l.setMode(0);
    l.init(0.0, 2.0, 10.0, 20.0);
    EXPECT_DOUBLE_EQ(15.0, l.getY(1.0));
}

TEST(ScalesDeathTest, InvalidRangesAreFatal)
{
    struct Case {
        // The call is wrapped in a function so that it runs inside the child process of the exit
        // check and not while the table is built.
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        { [] { CPixelScale().init(5, 5, 0, 1); }, "CPixelScale::init - Invalid pixel range" },
        { [] { CPixelScale().init(5, 1, 0, 1); }, "CPixelScale::init - Invalid pixel range" },
        { [] { CPixelScale().init(0, 1, 2, 2); }, "CPixelScale::init - Invalid scale range" },
        { [] {
             std::vector<int> p, k;
             std::vector<double> v;
             int d, m;
             // The smallest exponent, 3, exceeds the largest, 2.
             CPixelScale().calcScaleLines(true, true, true, 3, 2, 5, 5, p, k, v, d, m);
         },
          "CPixelScale::calcScaleLines - Invalid exp range" },
        { [] {
             std::vector<int> p, k;
             std::vector<double> v;
             int d, m;
             CPixelScale().calcScaleLines(true, true, true, 0, 2, 0, 5, p, k, v, d, m);
         },
          "CPixelScale::calcScaleLines - Invalid min help-pixel distance" },
        { [] {
             std::vector<int> p, k;
             std::vector<double> v;
             int d, m;
             CPixelScale().calcScaleLines(true, true, true, 0, 2, 5, 0, p, k, v, d, m);
         },
          "CPixelScale::calcScaleLines - Invalid min main-pixel distance" },
        { [] { CUniScale().init(1, 1, 0, 1); }, "CUniScale::init - Invalid x range" },
        { [] { CUniScale().init(0, 1, 3, 3); }, "CUniScale::init - Invalid y range" },
        { [] {
             CLogScale l;
             // The mode is set before init because the checks depend on it: the last case stays
             // linear and is reported by CUniScale instead.
             l.setMode(1);
             l.init(1, 0, 1, 2);
         },
          "CLogScale::init - Invalid lin range" },
        { [] {
             CLogScale l;
             l.setMode(1);
             // A logarithmic range cannot start at 0; the next case has its ends reversed.
             l.init(0, 1, 0, 2);
         },
          "CLogScale::init - Invalid log range" },
        { [] {
             CLogScale l;
             l.setMode(1);
             l.init(0, 1, 3, 2);
         },
          "CLogScale::init - Invalid log range" },
        { [] { CLogScale().init(0, 1, 2, 2); }, "CUniScale::init - Invalid y range" },
    };
    for (const Case& c : cases) {
        // The failing call does not return, so the dialog helper has to run before it in the same
        // child. The message is matched as a pattern against the child's error output.
        EXPECT_EXIT(
            {
                testsupport::autoCloseModalDialogs();
                c.call();
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}
