// Tests of the non-graphical tool functions.
#include "tools/Tools.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// This literal is the double nearest to pi, so the angle tests can compare the boundary values
// exactly.
constexpr double toolsTestPi = 3.141592653589793;

} // namespace

// ---------------------------------------------------------------------------
// Clock and waiting
// ---------------------------------------------------------------------------

TEST(ToolsClock, GetTimeIsNonNegativeAndMonotonic)
{
    const double t0 = getTime();
    EXPECT_GE(t0, 0.0);
    double prev = t0;
    for (int i = 0; i < 1000; ++i) {
        const double t = getTime();
        // Two readings may be equal when the clock has not advanced between them, so equality is
        // allowed.
        EXPECT_GE(t, prev);
        prev = t;
    }
}

TEST(ToolsClock, ClockStartedBeforeMainAndInitToolsIsIdempotent)
{
    const double before = getTime();
    initTools(); // already ran during static initialisation: must not restart
    // A restart would set the clock back towards zero and make this reading smaller than the one
    // before.
    const double after = getTime();
    EXPECT_GE(after, before);
}

TEST(ToolsClock, GetTimeFollowsSleep)
{
    const double t0 = getTime();
    sleepMs(30);
    const double dt = getTime() - t0;
    // One millisecond of slack allows for timer granularity. The generous upper bound still
    // catches a wrong unit: 30 ms reported as 30 would fail.
    EXPECT_GE(dt, 0.029);
    EXPECT_LT(dt, 5.0);
}

TEST(ToolsClock, GetTimeFromManyThreads)
{
    // Atomic because several threads may clear it at once. The workers report through this flag,
    // and the result is checked after all have been joined.
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&ok] {
            // Each thread compares its readings with its own previous one; readings of different
            // threads are not put in order.
            double prev = getTime();
            for (int i = 0; i < 2000; ++i) {
                const double t = getTime();
                if (t < prev)
                    ok = false;
                prev = t;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(ok);
}

// A busy machine may stall any single try; a call that really sleeps is
// slow every time, so the quickest of a few tries counts.
double toolsClockQuickest(const std::function<void()>& calls)
{
    // Larger than any real measurement, so the first try always replaces it.
    double quickest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double t0 = getTime();
        calls();
        quickest = std::min(quickest, getTime() - t0);
    }
    return quickest;
}

TEST(ToolsClock, WaitZeroAndNegativeReturnAtOnce)
{
    // The three calls are timed together, so even one of them sleeping 10 ms would break the limit
    // below.
    const double quickest = toolsClockQuickest([] {
        wait(0.0, QEventLoop::AllEvents);
        wait(-5.0, 1);
        wait(0.0, 0);
    });
    EXPECT_LT(quickest, 0.009); // no 10 ms sleep happened
}

TEST(ToolsClock, WaitSleepsAndProcessesEvents)
{
    bool fired = false;
    // A zero timer fires when events are processed, not when it is created. The flag therefore
    // proves that the wait ran the event loop and did not just sleep.
    QTimer::singleShot(0, [&fired] { fired = true; });
    const double t0 = getTime();
    wait(0.05);
    const double dt = getTime() - t0;
    EXPECT_GE(dt, 0.05);
    EXPECT_LT(dt, 5.0);
    EXPECT_TRUE(fired);
}

TEST(ToolsClock, APositiveWaitProcessesEventsAtLeastOnce)
{
    // A nanosecond has always passed before the wait looks at the clock
    // again, as if the thread had been held up there: one pass still lets
    // the pending events through.
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    wait(1e-9);
    EXPECT_TRUE(fired);
}

TEST(ToolsClock, SleepMsNonPositiveDoesNothing)
{
    // If the sign of -100 were dropped, this call would take 100 ms, twice the limit below.
    const double quickest = toolsClockQuickest([] {
        sleepMs(0);
        sleepMs(-100);
    });
    EXPECT_LT(quickest, 0.05);
}

TEST(ToolsClock, IdealThreadCountAtLeastOne)
{
    EXPECT_GE(idealThreadCount(), 1);
}

// ---------------------------------------------------------------------------
// Integer functions
// ---------------------------------------------------------------------------

TEST(ToolsInt, RoundToInt)
{
    struct Case { double x; int expected; };
    // Halves go away from zero on both sides: -2.5 becomes -3, where adding 0.5 and rounding down
    // would give -2.
    const Case cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.0, 0}, {-0.0, 0}, {0.49, 0}, {-0.49, 0},
        {1.5, 2}, {-1.5, -2}, {2.4999, 2}, {-2.4999, -2}, {7.0, 7}, {-7.0, -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundToInt(c.x), c.expected) << "x = " << c.x;
}

TEST(ToolsInt, GreatestCommonDivisor)
{
    // By Euclid's remainders the pair 12, 18 becomes 18, 12, then 12, 6, then 6, 0, which leaves
    // 6. The order of positive arguments therefore does not matter.
    EXPECT_EQ(greatestCommonDivisor(12, 18), 6);
    EXPECT_EQ(greatestCommonDivisor(18, 12), 6);
    EXPECT_EQ(greatestCommonDivisor(7, 5), 1);
    EXPECT_EQ(greatestCommonDivisor(0, 5), 5);
    EXPECT_EQ(greatestCommonDivisor(5, 0), 5);  // b <= 0: a unchanged
    EXPECT_EQ(greatestCommonDivisor(9, -3), 9); // b <= 0: a unchanged
    EXPECT_EQ(greatestCommonDivisor(5, -3), 5); // not std::gcd (which gives 1)
}

TEST(ToolsInt, DivFloorModPosMultiples)
{
    // The columns belong together: a equals divFloor * b + modPos with modPos from 0 to b - 1, and
    // floorMul is divFloor * b.
    struct Case { int a, b, divFloor, modPos, floorMul, ceilMul; };
    // For -7 and 2 the quotient is -4 and the remainder 1, since -4 * 2 + 1 is -7. The built-in
    // operators would give -3 and -1. Exact multiples such as -8 have equal floor and ceiling
    // multiples.
    const Case cases[] = {
        {-7, 2, -4, 1, -8, -6},
        {7, 2, 3, 1, 6, 8},
        {-8, 2, -4, 0, -8, -8},
        {0, 4, 0, 0, 0, 0},
        {-3, 4, -1, 1, -4, 0},
        {5, 4, 1, 1, 4, 8},
        {4, 4, 1, 0, 4, 4},
        {-4, 4, -1, 0, -4, -4},
        {-5, 4, -2, 3, -8, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(divFloor(c.a, c.b), c.divFloor) << c.a << " / " << c.b;
        EXPECT_EQ(modPos(c.a, c.b), c.modPos) << c.a << " mod " << c.b;
        EXPECT_EQ(floorToMultiple(c.a, c.b), c.floorMul) << c.a << ", " << c.b;
        EXPECT_EQ(ceilToMultiple(c.a, c.b), c.ceilMul) << c.a << ", " << c.b;
    }
}

// The value moves by whole steps until it is inside the inclusive range. -13 goes to -1 and then
// 11; 85 goes to 73 and then 61. In the narrow range at the end, 0 rises to 10, which is above 6,
// and drops back to 0, so the result can lie outside the range.
TEST(ToolsInt, WrapIntoRange)
{
    EXPECT_EQ(wrapIntoRange(5, 0, 11, 12), 5);
    EXPECT_EQ(wrapIntoRange(-1, 0, 11, 12), 11);
    EXPECT_EQ(wrapIntoRange(-13, 0, 11, 12), 11);
    EXPECT_EQ(wrapIntoRange(12, 0, 11, 12), 0);
    EXPECT_EQ(wrapIntoRange(25, 0, 11, 12), 1);
    EXPECT_EQ(wrapIntoRange(60, 60, 71, 12), 60);
    EXPECT_EQ(wrapIntoRange(50, 60, 71, 12), 62);
    EXPECT_EQ(wrapIntoRange(85, 60, 71, 12), 61);
    // Range narrower than a step: moved up first, then down again.
    EXPECT_EQ(wrapIntoRange(0, 5, 6, 10), 0);
}

TEST(ToolsInt, IntLogAndIntPow)
{
    // The result is the smallest exponent whose power reaches the value, so it rounds up: 1024
    // gives 10 but 1025 gives 11. Values of 1 or less give 0.
    EXPECT_EQ(intLog(2, 1), 0);
    EXPECT_EQ(intLog(2, 0), 0);
    EXPECT_EQ(intLog(2, -5), 0);
    EXPECT_EQ(intLog(2, 2), 1);
    EXPECT_EQ(intLog(2, 3), 2);
    EXPECT_EQ(intLog(2, 1024), 10);
    EXPECT_EQ(intLog(2, 1025), 11);
    EXPECT_EQ(intLog(10, 1000), 3);
    // The power that reaches INT_MAX is 2 to the 31st, which no longer fits a 32-bit int. A
    // running product kept in int would overflow before the loop could end.
    EXPECT_EQ(intLog(2, INT_MAX), 31);

    EXPECT_EQ(intPow(2, 10), 1024);
    EXPECT_EQ(intPow(3, 0), 1);
    // A negative exponent gives 1, the same as exponent 0, because no fraction can be returned.
    EXPECT_EQ(intPow(3, -2), 1);
    EXPECT_EQ(intPow(-2, 3), -8);
}

TEST(ToolsInt, IsPowerOf)
{
    struct Case { int base, value; bool expected; };
    // 1 counts as a power of a positive base, but bases below 1 are refused altogether, even -2
    // with 4. The pair 3 and 18 shows that being divisible by the base is not enough.
    const Case cases[] = {
        {2, 1, true}, {2, 6, false}, {1, 1, true}, {1, 2, false},
        {2, 8, true}, {3, 27, true}, {3, 18, false}, {2, 0, false},
        {2, -4, false}, {0, 1, false}, {-2, 4, false}, {10, 1000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPowerOf(c.base, c.value), c.expected) << c.base << ", " << c.value;
}

TEST(ToolsInt, BitCount)
{
    EXPECT_EQ(bitCount(0), 0);
    EXPECT_EQ(bitCount(1), 1);
    EXPECT_EQ(bitCount(0xFF), 8);
    // Negative numbers are counted by their two's complement bits: all 32 are set for -1, and just
    // the sign bit for INT_MIN.
    EXPECT_EQ(bitCount(-1), 32);
    EXPECT_EQ(bitCount(INT_MIN), 1);
}

// ---------------------------------------------------------------------------
// Floating-point functions
// ---------------------------------------------------------------------------

TEST(ToolsFloat, FmodPosAndFloorToMultiple)
{
    // The remainder stays at or above zero, while std::fmod would give -1 here.
    EXPECT_DOUBLE_EQ(fmodPos(-1.0, 3.0), 2.0);
    EXPECT_DOUBLE_EQ(fmodPos(4.0, 3.0), 1.0);
    // An exact negative multiple must give 0 and not the divisor itself.
    EXPECT_DOUBLE_EQ(fmodPos(-3.0, 3.0), 0.0);
    // Rounds towards minus infinity, so -0.5 goes down to -2 and not to 0.
    EXPECT_DOUBLE_EQ(floorToMultiple(-0.5, 2.0), -2.0);
    EXPECT_DOUBLE_EQ(floorToMultiple(5.5, 2.0), 4.0);
    EXPECT_DOUBLE_EQ(floorToMultiple(0.75, 0.25), 0.75);
}

TEST(ToolsFloat, WrapAngle)
{
    // The result range excludes -pi and includes pi, so both ends map to pi and an angle has one
    // representation.
    EXPECT_EQ(wrapAngle(toolsTestPi), toolsTestPi);
    EXPECT_EQ(wrapAngle(-toolsTestPi), toolsTestPi);
    EXPECT_EQ(wrapAngle(0.0), 0.0);
    // Three quarters of a turn is reduced by one full turn: 3/2 pi - 2 pi is -1/2 pi.
    EXPECT_NEAR(wrapAngle(3 * toolsTestPi / 2), -toolsTestPi / 2, 1e-12);
    EXPECT_NEAR(wrapAngle(-3 * toolsTestPi / 2), toolsTestPi / 2, 1e-12);
    EXPECT_NEAR(wrapAngle(7.0), 7.0 - 2 * toolsTestPi, 1e-12);
}

TEST(ToolsFloat, SmallFunctions)
{
    EXPECT_DOUBLE_EQ(degToRad(180.0), toolsTestPi);
    // The base comes first: 2 raised to 3 is 8.
    EXPECT_DOUBLE_EQ(logBase(2.0, 8.0), 3.0);
    EXPECT_DOUBLE_EQ(logBase(10.0, 1000.0), 3.0);

    EXPECT_TRUE(isInteger(3.0));
    EXPECT_TRUE(isInteger(-3.0));
    EXPECT_FALSE(isInteger(3.5));
    // 1e12 is a whole number but lies outside the range of int, and that is enough to refuse it.
    EXPECT_FALSE(isInteger(1e12));
    EXPECT_FALSE(isInteger(std::nan("")));

    EXPECT_TRUE(isNearZero(0.0));
    // The tolerance lies between 1e-14 and 3e-14, so values with ordinary rounding noise pass and
    // anything larger does not.
    EXPECT_TRUE(isNearZero(1e-14));
    EXPECT_TRUE(isNearZero(-1e-14));
    EXPECT_FALSE(isNearZero(3e-14));

    EXPECT_DOUBLE_EQ(interpolate(2.0, 4.0, 0.0), 2.0);
    EXPECT_DOUBLE_EQ(interpolate(2.0, 4.0, 1.0), 4.0);
    EXPECT_DOUBLE_EQ(interpolate(2.0, 4.0, 0.25), 2.5);
    EXPECT_DOUBLE_EQ(interpolate(2.0, 4.0, 2.0), 6.0); // extrapolates

    EXPECT_DOUBLE_EQ(interpolate3(1.0, 3.0, 7.0, 0.0), 1.0);
    // The middle value sits at share 0.5, and each half is linear. Share 0.25 is halfway from 1 to
    // 3, and 0.75 is halfway from 3 to 7.
    EXPECT_DOUBLE_EQ(interpolate3(1.0, 3.0, 7.0, 0.25), 2.0);
    EXPECT_DOUBLE_EQ(interpolate3(1.0, 3.0, 7.0, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(interpolate3(1.0, 3.0, 7.0, 0.75), 5.0);
    EXPECT_DOUBLE_EQ(interpolate3(1.0, 3.0, 7.0, 1.0), 7.0);

    EXPECT_DOUBLE_EQ(gaussian(0.0, 1.0, 0.0), 1.0 / std::sqrt(2 * toolsTestPi));
    // The middle argument is the standard deviation. The other two are 2 apart, one deviation,
    // hence the factor exp(-0.5); the constant is the square root of 2 pi.
    EXPECT_DOUBLE_EQ(gaussian(1.0, 2.0, 3.0), std::exp(-0.5) / (2.5066282746310002 * 2.0));

    EXPECT_DOUBLE_EQ(saturate(0.0, 4.0), 0.0);
    // The second argument sets the scale: an input of half that size gives 0.5 and one of the full
    // size 0.75. Much larger inputs approach 1, and the tiny slack below allows for rounding.
    EXPECT_DOUBLE_EQ(saturate(2.0, 4.0), 0.5);
    EXPECT_DOUBLE_EQ(saturate(4.0, 4.0), 0.75);
    EXPECT_LT(saturate(100.0, 4.0), 1.0 + 1e-15);

    // The peak is at 5, with a reach of 2 to the left and 4 to the right. One unit to the left
    // costs a half, one unit to the right a quarter, and beyond either reach the weight is 0.
    EXPECT_DOUBLE_EQ(triangleWeight(5.0, 2.0, 4.0, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(triangleWeight(5.0, 2.0, 4.0, 4.0), 0.5);
    EXPECT_DOUBLE_EQ(triangleWeight(5.0, 2.0, 4.0, 6.0), 0.75);
    EXPECT_DOUBLE_EQ(triangleWeight(5.0, 2.0, 4.0, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(triangleWeight(5.0, 2.0, 4.0, 10.0), 0.0);
}

// ---------------------------------------------------------------------------
// Vector functions
// ---------------------------------------------------------------------------

TEST(ToolsVector, GetMaxOfEmptyVectors)
{
    // The index starts at 5 before each call so that a -1 proves it was written and not left over.
    int idx = 5;
    EXPECT_EQ(getMax(std::vector<int>{}, &idx), INT_MIN);
    EXPECT_EQ(idx, -1);
    idx = 5;
    // An empty vector yields the lowest finite value of its type; this literal is -FLT_MAX, and
    // the one for double below is -DBL_MAX.
    EXPECT_EQ(getMax(std::vector<float>{}, &idx), -3.4028235e38f);
    EXPECT_EQ(idx, -1);
    idx = 5;
    EXPECT_EQ(getMax(std::vector<double>{}, &idx), -1.7976931348623157e308);
    EXPECT_EQ(idx, -1);
    idx = 5;
    EXPECT_EQ(getMax(QVector<int>{}, &idx), INT_MIN);
    EXPECT_EQ(idx, -1);
    idx = 5;
    EXPECT_EQ(getMax(QVector<double>{}, &idx), -1.7976931348623157e308);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(getMax(std::vector<double>{}), -DBL_MAX); // no index wanted
}

TEST(ToolsVector, GetMaxFirstPositionWinsOnTies)
{
    int idx = -1;
    EXPECT_EQ(getMax(std::vector<int>{1, 5, 3, 5}, &idx), 5);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(getMax(std::vector<float>{-2.f, -1.f, -1.f}, &idx), -1.f);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(getMax(std::vector<double>{7.0, 7.0}, &idx), 7.0);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(getMax(QVector<int>{3, 9, 9}, &idx), 9);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(getMax(QVector<double>{-5.0, -6.0}, &idx), -5.0);
    EXPECT_EQ(idx, 0);
    // The only element equals the value returned for an empty vector. A search that starts there
    // and accepts only larger elements would wrongly report index -1.
    EXPECT_EQ(getMax(std::vector<int>{INT_MIN}, &idx), INT_MIN);
    EXPECT_EQ(idx, 0);
}

TEST(ToolsVector, GetMin)
{
    int idx = 5;
    // Mirrors the maximum: empty input gives the largest double, and the first of equal minima
    // wins.
    EXPECT_EQ(getMin(std::vector<double>{}, &idx), DBL_MAX);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(getMin(std::vector<double>{3.0, 1.0, 2.0, 1.0}, &idx), 1.0);
    EXPECT_EQ(idx, 1);
}

// The function works in place: for rank n the n smaller elements are overwritten with DBL_MAX, one
// after another, before the remaining minimum is returned. Callers who still need their data have
// to pass a copy.
TEST(ToolsVector, NthSmallest)
{
    {
        std::vector<double> v{5.0, 1.0, 3.0, 1.0, 4.0};
        EXPECT_EQ(nthSmallest(v, 0), 1.0);
        EXPECT_EQ(v, (std::vector<double>{5.0, 1.0, 3.0, 1.0, 4.0})); // nothing overwritten yet
    }
    {
        std::vector<double> v{5.0, 1.0, 3.0, 1.0, 4.0};
        EXPECT_EQ(nthSmallest(v, 1), 1.0); // duplicates count as their own ranks
        // Rank 1 wipes the first 1.0, at index 1, and then finds the other one at index 3, which
        // is left standing.
        EXPECT_EQ(v, (std::vector<double>{5.0, DBL_MAX, 3.0, 1.0, 4.0}));
    }
    {
        std::vector<double> v{5.0, 1.0, 3.0, 1.0, 4.0};
        EXPECT_EQ(nthSmallest(v, 2), 3.0);
        // For rank 2 both ones are wiped, which leaves 3.0 as the minimum.
        EXPECT_EQ(v, (std::vector<double>{5.0, DBL_MAX, 3.0, DBL_MAX, 4.0}));
    }
    {
        std::vector<double> v{5.0, 1.0, 3.0, 1.0, 4.0};
        EXPECT_EQ(nthSmallest(v, 4), 5.0);
    }
    {
        std::vector<double> v{5.0, 1.0};
        // A rank beyond the size wipes the whole vector, so the result is DBL_MAX, the same as for
        // an empty vector.
        EXPECT_EQ(nthSmallest(v, 7), DBL_MAX);
    }
    {
        std::vector<double> v;
        EXPECT_EQ(nthSmallest(v, 0), DBL_MAX);
    }
}

TEST(ToolsVector, SumRangeNormScale)
{
    const std::vector<double> v{1.0, 2.0, 3.0, 4.0};
    // Both bounds are inclusive: indices 1 and 2 hold 2 and 3, which makes 5.
    EXPECT_DOUBLE_EQ(sumRange(v, 1, 2), 5.0);
    // Bounds outside the vector are limited to it, while a reversed range or one starting past the
    // end adds up to 0.
    EXPECT_DOUBLE_EQ(sumRange(v, -5, 100), 10.0);
    EXPECT_DOUBLE_EQ(sumRange(v, 3, 1), 0.0);
    EXPECT_DOUBLE_EQ(sumRange(v, 4, 9), 0.0);
    EXPECT_DOUBLE_EQ(sumRange({}, 0, 0), 0.0);

    EXPECT_DOUBLE_EQ(vectorNorm(std::vector<double>{3.0, 4.0}), 5.0);
    EXPECT_FLOAT_EQ(vectorNorm(std::vector<float>{3.f, 4.f}), 5.f);
    EXPECT_DOUBLE_EQ(vectorNorm(std::vector<double>{}), 0.0);

    std::vector<float> f{1.f, -2.f};
    scaleVector(f, 2.5f);
    EXPECT_EQ(f, (std::vector<float>{2.5f, -5.f}));
}

TEST(ToolsVector, WeightedMeanStdDev)
{
    double mean = -1.0;
    double sd = -1.0;
    EXPECT_TRUE(weightedMeanStdDev({1.0, 3.0}, {1.0, 1.0}, mean, sd));
    EXPECT_DOUBLE_EQ(mean, 2.0);
    // The squared deviations are divided by the sum of weights and not by one less: (1 + 1) / 2
    // gives 1.
    EXPECT_DOUBLE_EQ(sd, 1.0);

    EXPECT_TRUE(weightedMeanStdDev({1.0, 3.0}, {3.0, 1.0}, mean, sd));
    // The mean is (3 * 1 + 1 * 3) / 4, or 1.5, so the deviations are 0.5 and 1.5, whose squares
    // appear in the next line.
    EXPECT_DOUBLE_EQ(mean, 1.5);
    EXPECT_DOUBLE_EQ(sd, std::sqrt((3.0 * 0.25 + 1.0 * 2.25) / 4.0));

    // Both outputs hold 42 so that the last two checks can show that refused input leaves them
    // untouched.
    mean = sd = 42.0;
    EXPECT_FALSE(weightedMeanStdDev({}, {}, mean, sd));
    EXPECT_FALSE(weightedMeanStdDev({1.0}, {1.0, 2.0}, mean, sd));
    // The weights 1 and -1 add up to 0, and so do those of the next call; a mean would have to be
    // divided by that sum.
    EXPECT_FALSE(weightedMeanStdDev({1.0, 2.0}, {1.0, -1.0}, mean, sd));
    EXPECT_FALSE(weightedMeanStdDev({1.0, 2.0}, {0.0, 0.0}, mean, sd));
    EXPECT_EQ(mean, 42.0);
    EXPECT_EQ(sd, 42.0);
}

TEST(ToolsVector, SeparateEqualNeighbours)
{
    // Three equal peaks, a single value and an equal pair below the floor of 0.5 cover the cases
    // in one pass.
    std::vector<float> v{2.f, 2.f, 2.f, 1.f, 0.f, 0.f};
    separateEqualNeighbours(v, 0.5f, false);
    // The step is 1e-5 of the largest element, computed in double and then narrowed, so that the
    // sum below matches bit for bit.
    const float d = float(1e-5 * 2.0);
    EXPECT_EQ(v[0], 2.f);
    EXPECT_EQ(v[1], 2.f + d); // only the middle one of three is raised
    EXPECT_EQ(v[2], 2.f);
    EXPECT_EQ(v[3], 1.f);
    EXPECT_EQ(v[4], 0.f); // not above floor
    EXPECT_EQ(v[5], 0.f);

    std::vector<float> w{3.f, 3.f, 4.f};
    // With the flag set, the first and last elements end up as 0. The expected middle value shows
    // that equality and the largest element, 4, are still judged on the original contents.
    separateEqualNeighbours(w, 0.f, true);
    EXPECT_EQ(w[0], 0.f);
    EXPECT_EQ(w[1], 3.f + float(1e-5 * 4.0));
    EXPECT_EQ(w[2], 0.f);

    std::vector<float> empty;
    // With no elements there is no first or last one to clear, so this combination must not touch
    // the vector.
    separateEqualNeighbours(empty, 1.f, true);
    EXPECT_TRUE(empty.empty());
}

// ---------------------------------------------------------------------------
// Index ranges
// ---------------------------------------------------------------------------

TEST(ToolsArea, GetAreaF)
{
    // An area of one index has no length to divide by, so the index is treated as a cell one wide
    // whose middle is 0.5. Index 5 is two cells further on, at 2.5.
    EXPECT_DOUBLE_EQ(getAreaF(3, 3, 3), 0.5);
    EXPECT_DOUBLE_EQ(getAreaF(3, 3, 5), 2.5);
    EXPECT_DOUBLE_EQ(getAreaF(0, 10, 5), 0.5);
    // With more than one index the share is (3 - 2) / (6 - 2); an index before the start gives a
    // negative share.
    EXPECT_DOUBLE_EQ(getAreaF(2, 6, 3), 0.25);
    EXPECT_DOUBLE_EQ(getAreaF(2, 6, 0), -0.5);
}

TEST(ToolsArea, GetAreaFD)
{
    EXPECT_DOUBLE_EQ(getAreaFD(1.0, 3.0, 2.0), 0.5);
    // Positions outside are not limited: (5 - 1) / (3 - 1) is 2.
    EXPECT_DOUBLE_EQ(getAreaFD(1.0, 3.0, 5.0), 2.0);
}

TEST(ToolsArea, GetAreaInd)
{
    EXPECT_EQ(getAreaInd(0, 10000, 0.5), 5000);
    // In an area of one index, shares 0 and 1 both stay on that index, 1.7 lands on the next one
    // and -0.7 on the one before.
    EXPECT_EQ(getAreaInd(4, 4, 1.7), 5);
    EXPECT_EQ(getAreaInd(4, 4, 0.0), 4);
    EXPECT_EQ(getAreaInd(4, 4, 1.0), 4);
    EXPECT_EQ(getAreaInd(4, 4, -0.7), 3);
    // This is the reverse of getAreaF: the share times the distance from start to end, rounded to
    // an index.
    EXPECT_EQ(getAreaInd(0, 10, 0.25), 3);  // 2.5 rounds away from zero
    EXPECT_EQ(getAreaInd(0, 10, -0.25), -3);
    EXPECT_EQ(getAreaInd(2, 6, 1.0), 6);
}

TEST(ToolsArea, PartitionAreas)
{
    std::vector<int> s;
    std::vector<int> e;
    // Start and end lists are inclusive and leave no gaps. Ten indices in three parts give limits
    // at 3.33 and 6.67, rounded to 3 and 7, so the parts hold 3, 4 and 3.
    partitionAreas(0, 9, 3, s, e);
    EXPECT_EQ(s, (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(e, (std::vector<int>{2, 6, 9}));

    // Two indices cannot fill five areas, so the count drops to one area per index. The vectors
    // still hold the previous result and have to be replaced, not extended.
    partitionAreas(0, 1, 5, s, e);
    EXPECT_EQ(s, (std::vector<int>{0, 1}));
    EXPECT_EQ(e, (std::vector<int>{0, 1}));

    partitionAreas(5, 5, 1, s, e);
    EXPECT_EQ(s, (std::vector<int>{5}));
    EXPECT_EQ(e, (std::vector<int>{5}));

    partitionAreas(10, 13, 2, s, e);
    EXPECT_EQ(s, (std::vector<int>{10, 12}));
    EXPECT_EQ(e, (std::vector<int>{11, 13}));

    // An end before the start means an empty area, which is valid here, unlike in the getArea
    // functions tested below.
    partitionAreas(3, 2, 4, s, e);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(e.empty());

    // An empty area empties the vectors before the count is checked.
    s = {1};
    e = {1};
    partitionAreas(3, 2, 0, s, e);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(e.empty());
}

using ToolsAreaDeathTest = ::testing::Test;

TEST_F(ToolsAreaDeathTest, GetAreaFInvalid)
{
    // The statement runs in a child process that must end with exit code 1; a crash or abort would
    // not satisfy the check.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); getAreaF(3, 2, 0); },
                ::testing::ExitedWithCode(1), "getAreaF - Invalid area");
}

TEST_F(ToolsAreaDeathTest, GetAreaFDInvalid)
{
    // Equal ends are refused here although getAreaF accepts them: a continuous area of length 0
    // has nothing to divide by.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); getAreaFD(2.0, 2.0, 0.0); },
                ::testing::ExitedWithCode(1), "getAreaFD - Invalid area");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); getAreaFD(3.0, 2.0, 0.0); },
                ::testing::ExitedWithCode(1), "getAreaFD - Invalid area");
}

TEST_F(ToolsAreaDeathTest, GetAreaIndInvalid)
{
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); getAreaInd(3, 2, 0.5); },
                ::testing::ExitedWithCode(1), "getAreaInd - Invalid area");
}

TEST_F(ToolsAreaDeathTest, PartitionAreasCountBelowOne)
{
    std::vector<int> s;
    std::vector<int> e;
    // The area holds ten indices, so the count is really examined; with an empty area the call
    // would return before that.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); partitionAreas(0, 9, 0, s, e); },
                ::testing::ExitedWithCode(1), "partitionAreas - Area count must be >= 1");
}

// ---------------------------------------------------------------------------
// Text, time and file names
// ---------------------------------------------------------------------------

TEST(ToolsText, FormatTime)
{
    // With tmpl set, the digits become zeros while the layout stays, which gives a text of the
    // same shape as the real time.
    struct Case { double seconds; bool tmpl; const char* expected; };
    // 3725 is 3600 + 2 * 60 + 5. The leading field is not padded, so minutes have two digits only
    // behind hours, and fractions of a second are cut off: 65.9 shows as 1:05.
    const Case cases[] = {
        {3725.0, false, "1:02:05"},
        {3725.0, true, "0:00:00"},
        {65.9, false, "1:05"},
        {65.9, true, "0:00"},
        {0.0, false, "0:00"},
        {59.999, false, "0:59"},
        {600.0, false, "10:00"},
        {600.0, true, "00:00"},
        {36000.0, false, "10:00:00"},
        {86400.0 + 5.0, false, "0:05"},   // wraps after 24 hours
        {-1.0, false, "23:59:59"},        // before midnight
        {-0.0004, false, "0:00"},         // milliseconds truncated toward zero
        {-0.5, false, "23:59:59"},        // -500 ms before midnight
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTime(c.seconds, c.tmpl).toStdString(), std::string(c.expected)) << c.seconds;
}

TEST(ToolsText, ParseTime)
{
    // Two fields are read as minutes and seconds, three as hours, minutes and seconds.
    EXPECT_EQ(parseTime(QStringLiteral("1:05")), 65);
    EXPECT_EQ(parseTime(QStringLiteral("0:00")), 0);
    EXPECT_EQ(parseTime(QStringLiteral("59:59")), 3599);
    EXPECT_EQ(parseTime(QStringLiteral("1:02:05")), 3725);
    EXPECT_EQ(parseTime(QStringLiteral("abc")), -1);
    // -1 marks text that cannot be read, which keeps it apart from a valid 0:00. Seconds need two
    // digits, so 1:5 is refused as well.
    EXPECT_EQ(parseTime(QString()), -1);
    EXPECT_EQ(parseTime(QStringLiteral("1:5")), -1);
    // 4000 seconds is written as 1:06:40 and must come back unchanged.
    EXPECT_EQ(parseTime(formatTime(4000.0, false)), 4000);
}

TEST(ToolsText, ElideMiddle)
{
    // The limit counts the marker too: 7 - 3 leaves four characters, two on each side. With 8
    // there are five, and the odd one goes to the left.
    EXPECT_EQ(elideMiddle(QStringLiteral("abcdefghij"), 7, QStringLiteral("...")), QStringLiteral("ab...ij"));
    EXPECT_EQ(elideMiddle(QStringLiteral("abcdefghij"), 10, QStringLiteral("...")), QStringLiteral("abcdefghij"));
    EXPECT_EQ(elideMiddle(QStringLiteral("abcdefghij"), 8, QStringLiteral("...")), QStringLiteral("abc...ij"));
    // A limit below the marker's length still returns the whole marker, so the result can be
    // longer than asked for.
    EXPECT_EQ(elideMiddle(QStringLiteral("abcdefghij"), 2, QStringLiteral("...")), QStringLiteral("..."));
    EXPECT_EQ(elideMiddle(QStringLiteral("abcdefghij"), 5, QStringLiteral("~")), QStringLiteral("ab~ij"));
}

TEST(ToolsText, TrimChars)
{
    QString s = QStringLiteral("--+abc+-");
    // The second argument is a set of characters and not a prefix, so the run --+ goes completely
    // although it does not match -+ in order. The string is changed in place.
    trimLeftChars(s, QStringLiteral("-+"));
    EXPECT_EQ(s, QStringLiteral("abc+-"));
    trimRightChars(s, QStringLiteral("-+"));
    EXPECT_EQ(s, QStringLiteral("abc"));
    QString all = QStringLiteral("xxx");
    trimLeftChars(all, QStringLiteral("x"));
    EXPECT_TRUE(all.isEmpty());
    QString none = QStringLiteral("abc");
    // With an empty set nothing matches, and the text stays as it is.
    trimRightChars(none, QString());
    EXPECT_EQ(none, QStringLiteral("abc"));
}

TEST(ToolsText, FileWithoutSuffix)
{
    struct Case { const char* path; const char* expected; };
    // Only the last dot after the last separator counts, and both slash and backslash are
    // separators, whatever the platform. A dot in a folder name is therefore ignored, while a file
    // name that starts with its only dot is removed entirely.
    const Case cases[] = {
        {"song.wav", "song"},
        {"/a/b/song.tar.gz", "/a/b/song.tar"},
        {"/a/b.dir/song", "/a/b.dir/song"},
        {"C:\\a.dir\\song", "C:\\a.dir\\song"},
        {"C:\\dir\\song.wav", "C:\\dir\\song"},
        {"noSuffix", "noSuffix"},
        {"", ""},
        {"dir/.hidden", "dir/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileWithoutSuffix(QString::fromLatin1(c.path)).toStdString(), std::string(c.expected)) << c.path;
}

TEST(ToolsText, UniqueFilePath)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    // Numbering starts at 0 and the first free number is taken. With rec0 and rec1 present the
    // answer is rec2.
    EXPECT_EQ(uniqueFilePath(dir, QStringLiteral("rec"), QStringLiteral(".wav")), dir.filePath(QStringLiteral("rec0.wav")));
    QFile f0(dir.filePath(QStringLiteral("rec0.wav")));
    // Opening for writing is enough to create the file; its content does not matter here.
    ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
    f0.close();
    QFile f1(dir.filePath(QStringLiteral("rec1.wav")));
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly));
    f1.close();
    EXPECT_EQ(uniqueFilePath(dir, QStringLiteral("rec"), QStringLiteral(".wav")), dir.filePath(QStringLiteral("rec2.wav")));
}

TEST(ToolsText, DisplayWindowTitle)
{
    QWidget w;
    // Qt replaces the placeholder [*] in a title with a star while the window is marked as
    // modified and with nothing otherwise. The function has to return the text as the user sees
    // it.
    w.setWindowTitle(QStringLiteral("Song[*] - Ondivo"));
    EXPECT_EQ(displayWindowTitle(&w), QStringLiteral("Song - Ondivo"));
    w.setWindowModified(true);
    EXPECT_EQ(displayWindowTitle(&w), QStringLiteral("Song* - Ondivo"));
    w.setWindowTitle(QStringLiteral("Plain"));
    EXPECT_EQ(displayWindowTitle(&w), QStringLiteral("Plain"));
    EXPECT_EQ(displayWindowTitle(nullptr), QString());
}

// ---------------------------------------------------------------------------
// Files and JSON
// ---------------------------------------------------------------------------

TEST(ToolsFile, WriteReadRoundTrip)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("data.bin"));
    std::vector<char> out;
    // The factor 7 shares no divisor with 256, so the first 256 entries already run through every
    // byte value. Zeros and line ends are included, and any text conversion would show up.
    for (int i = 0; i < 1000; ++i)
        out.push_back(char(i * 7));
    ASSERT_TRUE(writeFile(path, out));
    // Starts with content so that a read which appended instead of replacing would be noticed.
    std::vector<char> in{'x'};
    ASSERT_TRUE(readFile(path, in));
    EXPECT_EQ(in, out);

    // Writing truncates.
    ASSERT_TRUE(writeFile(path, std::vector<char>{'a', 'b'}));
    ASSERT_TRUE(readFile(path, in));
    EXPECT_EQ(in, (std::vector<char>{'a', 'b'}));
}

TEST(ToolsFile, EmptyFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("empty.bin"));
    EXPECT_TRUE(writeFile(path, {}));
    EXPECT_TRUE(QFileInfo::exists(path));
    std::vector<char> in{'x', 'y'};
    // Reading an empty file counts as success, and the old content of the target has to go.
    EXPECT_TRUE(readFile(path, in));
    EXPECT_TRUE(in.empty());
}

TEST(ToolsFile, Failures)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::vector<char> in{'x'};
    EXPECT_FALSE(readFile(tmp.filePath(QStringLiteral("missing.bin")), in));
    // A failed read empties the target as well, so callers cannot keep using old data by accident;
    // the return value tells failure from an empty file.
    EXPECT_TRUE(in.empty());
    // Missing folders are not created on the way; the write simply reports failure.
    EXPECT_FALSE(writeFile(tmp.filePath(QStringLiteral("no/such/dir/file.bin")), {'a'}));
    EXPECT_EQ(fileMd5Hex(tmp.filePath(QStringLiteral("missing.bin"))), QString());
}

TEST(ToolsFile, FileMd5Hex)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("abc.txt"));
    ASSERT_TRUE(writeFile(path, {'a', 'b', 'c'}));
    EXPECT_EQ(fileMd5Hex(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QString empty = tmp.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(writeFile(empty, {}));
    // An empty file has a digest of its own, whereas a file that cannot be read gives an empty
    // string.
    EXPECT_EQ(fileMd5Hex(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(ToolsJson, ReadValues)
{
    QJsonObject o;
    o.insert(QStringLiteral("b"), true);
    o.insert(QStringLiteral("d"), 2.75);
    o.insert(QStringLiteral("i"), 2.5);
    o.insert(QStringLiteral("n"), -2.5);
    o.insert(QStringLiteral("big"), 300);
    o.insert(QStringLiteral("s"), QStringLiteral("text"));

    bool b = false;
    readJsonBool(o, QStringLiteral("b"), b);
    EXPECT_TRUE(b);
    double d = 0.0;
    readJsonDouble(o, QStringLiteral("d"), d);
    EXPECT_EQ(d, 2.75);
    int i = 0;
    // JSON numbers are doubles, so integer targets are rounded: 2.5 becomes 3.
    readJsonInt(o, QStringLiteral("i"), i);
    EXPECT_EQ(i, 3);
    readJsonInt(o, QStringLiteral("n"), i);
    EXPECT_EQ(i, -3); // halves away from zero
    std::int8_t i8 = 0;
    readJsonInt8(o, QStringLiteral("n"), i8);
    EXPECT_EQ(i8, -3);
    std::int16_t i16 = 0;
    // 300 does not fit 8 bits, which is why the 16-bit reader gets it.
    readJsonInt16(o, QStringLiteral("big"), i16);
    EXPECT_EQ(i16, 300);
    readJsonInt16(o, QStringLiteral("d"), i16);
    EXPECT_EQ(i16, 3);
    QString s;
    readJsonString(o, QStringLiteral("s"), s);
    EXPECT_EQ(s, QStringLiteral("text"));
}

TEST(ToolsJson, MissingKeyLeavesTarget)
{
    // The object is empty, so each reader must leave its variable alone. Callers can therefore
    // preset defaults and read over them.
    const QJsonObject o;
    bool b = true;
    double d = 1.5;
    int i = 7;
    std::int8_t i8 = 8;
    std::int16_t i16 = 16;
    QString s = QStringLiteral("keep");
    readJsonBool(o, QStringLiteral("x"), b);
    readJsonDouble(o, QStringLiteral("x"), d);
    readJsonInt(o, QStringLiteral("x"), i);
    readJsonInt8(o, QStringLiteral("x"), i8);
    readJsonInt16(o, QStringLiteral("x"), i16);
    readJsonString(o, QStringLiteral("x"), s);
    EXPECT_TRUE(b);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(i8, 8);
    EXPECT_EQ(i16, 16);
    EXPECT_EQ(s, QStringLiteral("keep"));
}

// ---------------------------------------------------------------------------
// Program folders and platform
// ---------------------------------------------------------------------------

TEST(ToolsModule, ModuleDirWithoutArgumentIsExecutableDir)
{
    // The test program is not started with "-moduleDir=".
    bool from = true;
    // The flag is set to true beforehand so that the false expected next must have been written by
    // the call.
    EXPECT_EQ(moduleDir(true, &from), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(from);
    from = true;
    EXPECT_EQ(moduleDir(false, &from), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(from);
    EXPECT_EQ(moduleDir(), QCoreApplication::applicationDirPath());
}

// Runs in a child copy of this test program started by ModuleDirFromArgument
// with "-moduleDir=" arguments; skipped in a normal run.
TEST(ToolsModuleChild, ModuleDirFromArgument)
{
    // The variable is set by the parent test alone. Without it the expected arguments are absent
    // and the checks below would fail.
    if (qEnvironmentVariableIsEmpty("ONDIVO_TOOLS_MODULEDIR_CHILD"))
        GTEST_SKIP() << "only run as the child of ToolsModule.ModuleDirFromArgument";
    bool from = false;
    // The first matching argument wins; its remainder is returned unchanged.
    EXPECT_EQ(moduleDir(true, &from), QStringLiteral("/some/dir=x/"));
    EXPECT_TRUE(from);
    from = true;
    // With false as first argument the command line is ignored, even though a matching argument is
    // present.
    EXPECT_EQ(moduleDir(false, &from), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(from);
}

TEST(ToolsModule, ModuleDirFromArgument)
{
    // The arguments of a running process cannot be changed afterwards, so a second copy of this
    // program is started with the ones needed.
    QProcess child;
    // The new variables are added to a copy of the current environment, because the child may need
    // the existing settings to start at all.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ONDIVO_TOOLS_MODULEDIR_CHILD"), QStringLiteral("1"));
    // The offscreen platform lets the child run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Both output channels are joined so that a failure message below shows all the child wrote,
    // in one text.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The first folder argument differs in case and must be passed over. The second contains
    // another equals sign and a trailing slash, both to be kept, and the third must lose to the
    // second.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ToolsModuleChild.ModuleDirFromArgument"),
                 QStringLiteral("-moduledir=/wrong/case"), QStringLiteral("-moduleDir=/some/dir=x/"),
                 QStringLiteral("-moduleDir=/second")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also ends with exit code 0. Looking for one passed test makes sure that the
    // child really ran its checks.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(ToolsModule, IsRunningRosettaIsFalse)
{
    // Holds when the test program runs natively; under Apple's Rosetta translation this
    // expectation would not apply.
    EXPECT_FALSE(isRunningRosetta());
}
