/*
 * Checks exact rational arithmetic on 32-bit numerators and denominators: reduction to lowest
 * terms, the operators, rounding from doubles, text, the stored form and note values. Most results
 * go through isFraction, which looks at the stored numerator and denominator, so normalisation is
 * tested along with the value. The tests share no state and can run in any order. The later ones
 * move to operands whose cross products need 64 bits, and then to results without a 32-bit form,
 * where an approximation or the end of the range is expected.
 */
#include "music/CFraction.h"

#include <QBuffer>
#include <QDataStream>
#include <QString>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

#include "serializer/CSerializer.h"

static_assert(std::is_trivially_copyable<CFraction>::value, "CFraction is passed around as a plain value");
static_assert(sizeof(CFraction) == 8, "CFraction is two 32-bit fields");

namespace {

::testing::AssertionResult isFraction(CFraction f, int num, int den)
{
    // Compares the raw fields, so a value that is right but not in lowest terms fails: 2/4 does
    // not pass as 1/2.
    if (f.num() == num && f.den() == den)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << f.num() << "/" << f.den() << ", expected " << num << "/" << den;
}

} // namespace

TEST(CFractionTest, ConstructorNormalises)
{
    struct Case { int num, den, expNum, expDen; };
    // The sign ends up in the numerator and the common factor goes out: 2/-4 shares the factor 2
    // and becomes -1/2. For INT_MIN/INT_MIN the common factor is 2^31, one more than an int can
    // hold, so the reduction has to work in a wider or unsigned type.
    const Case cases[] = {
        {2, -4, -1, 2},
        {0, 5, 0, 1},
        {0, -5, 0, 1},
        {6, 4, 3, 2},
        {-3, -9, 1, 3},
        {7, 1, 7, 1},
        {1536, 1536, 1, 1},
        {154, 1536, 77, 768},
        // A zero denominator is kept: n/0 becomes +-1/0, 0/0 stays.
        {5, 0, 1, 0},
        {-5, 0, -1, 0},
        {0, 0, 0, 0},
        // Extremes of the 32-bit range.
        {INT_MIN, INT_MIN, 1, 1},
        {INT_MAX, INT_MAX, 1, 1},
        {INT_MIN, 2, INT_MIN / 2, 1},
        {2, INT_MIN, -1, 1 << 30},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(isFraction(CFraction(c.num, c.den), c.expNum, c.expDen)) << c.num << "/" << c.den;
}

TEST(CFractionTest, ArithmeticGivesNormalisedResults)
{
    struct Case { CFraction a; char op; CFraction b; int expNum, expDen; };
    // 3/4 divided by 3/8 is 24/12, reduced to 2/1. Division by 0/1 is not an error: a nonzero
    // dividend gives 1/0 or -1/0 by its sign, and zero by zero gives 0/0.
    const Case cases[] = {
        {CFraction(1, 4), '+', CFraction(1, 4), 1, 2},
        {CFraction(1, 3), '-', CFraction(1, 3), 0, 1},
        {CFraction(1, 8), '-', CFraction(1, 4), -1, 8},
        {CFraction(3, 4), '/', CFraction(3, 8), 2, 1},
        {CFraction(1, 2), '*', CFraction(2, 3), 1, 3},
        {CFraction(-1, 2), '*', CFraction(-2, 3), 1, 3},
        {CFraction(1, 2), '/', CFraction(-1, 4), -2, 1},
        {CFraction(5, 6), '+', CFraction(1, 6), 1, 1},
        {CFraction(1, 2), '/', CFraction(0, 1), 1, 0},
        {CFraction(-1, 2), '/', CFraction(0, 1), -1, 0},
        {CFraction(0, 1), '/', CFraction(0, 1), 0, 0},
    };
    for (const Case& c : cases) {
        CFraction r(0, 1);
        switch (c.op) {
        case '+': r = c.a + c.b; break;
        case '-': r = c.a - c.b; break;
        case '*': r = c.a * c.b; break;
        // Any character other than +, - and * runs as a division, so a mistyped operator in the
        // table would test the wrong one.
        default: r = c.a / c.b; break;
        }
        EXPECT_TRUE(isFraction(r, c.expNum, c.expDen))
            << c.a.toString(false).toStdString() << " " << c.op << " " << c.b.toString(false).toStdString();
    }
    EXPECT_TRUE(isFraction(-CFraction(3, 8), -3, 8));
    EXPECT_TRUE(isFraction(-CFraction(0, 1), 0, 1));
    // 1/0 converts to infinity and 0/0 to NaN, as the same divisions on IEEE doubles would give.
    EXPECT_TRUE(std::isinf((CFraction(1, 2) / CFraction(0, 1)).toDouble()));
    EXPECT_TRUE(std::isnan(CFraction(0, 0).toDouble()));
}

TEST(CFractionTest, CompoundOperatorsStoreAndReturnTheResult)
{
    CFraction f(1, 4);
    // The returned value is kept in a variable of its own, so the return value and the changed
    // operand are checked separately. The steps build on each other: 1/4 + 1/8 = 3/8, times 2/3 =
    // 1/4, divided by 1/8 = 2.
    const CFraction sum = (f += CFraction(1, 8));
    EXPECT_TRUE(isFraction(f, 3, 8));
    EXPECT_EQ(sum, f);

    const CFraction prod = (f *= CFraction(2, 3));
    EXPECT_TRUE(isFraction(f, 1, 4));
    EXPECT_EQ(prod, f);

    const CFraction quot = (f /= CFraction(1, 8));
    EXPECT_TRUE(isFraction(f, 2, 1));
    EXPECT_EQ(quot, f);
}

TEST(CFractionTest, ComparisonsAndEquality)
{
    // sign is the expected three-way result: -1 for a < b, 0 for equal, 1 for a > b. The expected
    // answers of the six operators are derived from it, so they cannot contradict each other.
    struct Case { CFraction a, b; int sign; };
    // With M = INT_MAX, the first neighbour pair compares M(M-2) with (M-1)^2, which differ by
    // exactly 1. A comparison through double, with its 53-bit mantissa, would see them as equal.
    const Case cases[] = {
        {CFraction(1, 3), CFraction(1, 2), -1},
        {CFraction(-1, 8), CFraction(0, 1), -1},
        {CFraction(2, 4), CFraction(1, 2), 0},
        {CFraction(3, 4), CFraction(2, 3), 1},
        {CFraction(-1, 3), CFraction(-1, 2), 1},
        // Neighbours near the 32-bit limit: products close to 2^62.
        {CFraction(INT_MAX, INT_MAX - 1), CFraction(INT_MAX - 1, INT_MAX - 2), -1},
        {CFraction(INT_MIN, INT_MAX), CFraction(INT_MIN + 1, INT_MAX), -1},
    };
    for (const Case& c : cases) {
        const std::string label = c.a.toString(false).toStdString() + " vs " + c.b.toString(false).toStdString();
        EXPECT_EQ(c.a < c.b, c.sign < 0) << label;
        EXPECT_EQ(c.a <= c.b, c.sign <= 0) << label;
        EXPECT_EQ(c.a > c.b, c.sign > 0) << label;
        EXPECT_EQ(c.a >= c.b, c.sign >= 0) << label;
        EXPECT_EQ(c.a == c.b, c.sign == 0) << label;
        EXPECT_EQ(c.a != c.b, c.sign != 0) << label;
    }
}

TEST(CFractionTest, AbsoluteValue)
{
    EXPECT_TRUE(isFraction(CFraction(-3, 8).abs(), 3, 8));
    EXPECT_TRUE(isFraction(CFraction(3, 8).abs(), 3, 8));
    EXPECT_TRUE(isFraction(CFraction(0, 1).abs(), 0, 1));
}

TEST(CFractionTest, FloorDivFloorToMultipleAndModulo)
{
    EXPECT_EQ(CFraction::floorDiv(CFraction(7, 4), CFraction(1, 2)), 3);
    // -1/8 divided by 3/4 is -1/6, which floors to -1; integer division in C++ would cut it to 0.
    // An exact quotient such as -3/2 by 3/4 stays at -2 and is not pushed one lower.
    EXPECT_EQ(CFraction::floorDiv(CFraction(-1, 8), CFraction(3, 4)), -1);
    EXPECT_EQ(CFraction::floorDiv(CFraction(3, 2), CFraction(3, 4)), 2);
    EXPECT_EQ(CFraction::floorDiv(CFraction(-3, 2), CFraction(3, 4)), -2);

    // The result is the floored quotient times the step: -1/8 lies in the step that begins at
    // -3/4.
    EXPECT_TRUE(isFraction(CFraction::floorToMultiple(CFraction(7, 8), CFraction(3, 4)), 3, 4));
    EXPECT_TRUE(isFraction(CFraction::floorToMultiple(CFraction(-1, 8), CFraction(3, 4)), -3, 4));
    EXPECT_TRUE(isFraction(CFraction::floorToMultiple(CFraction(3, 2), CFraction(3, 4)), 3, 2));

    // The remainder is the distance from that multiple, so it is not negative for a positive
    // divisor: -1/8 - (-3/4) = 5/8.
    EXPECT_TRUE(isFraction(CFraction::modulo(CFraction(-1, 8), CFraction(3, 4)), 5, 8));
    EXPECT_TRUE(isFraction(CFraction::modulo(CFraction(7, 8), CFraction(3, 4)), 1, 8));
    EXPECT_TRUE(isFraction(CFraction::modulo(CFraction(3, 2), CFraction(3, 4)), 0, 1));
}

TEST(CFractionTest, FromDoubleRoundsToTheGrid)
{
    struct Case { double x; bool grid32; int expNum, expDen; };
    // The value is scaled to grid steps, rounded and reduced: 0.1 * 1536 = 153.6 becomes 154, and
    // 154/1536 reduces to 77/768. Halves go towards plus infinity, also below zero, which
    // std::round would not do: it turns -1.5 into -2.
    const Case cases[] = {
        {0.5, false, 1, 2},
        {0.25, false, 1, 4},
        {1.0 / 3.0, false, 1, 3},
        {0.1, false, 77, 768},
        {-0.5 / 1536, false, 0, 1},     // -0.5 steps rounds up to 0
        {-1.5 / 1536, false, -1, 1536}, // -1.5 steps rounds up to -1
        {-0.7 / 1536, false, -1, 1536},
        {2.5 / 1536, false, 1, 512},   // 2.5 steps rounds up to 3/1536
        {-2.0, false, -2, 1},
        {0.3, true, 5, 16},             // 9.6 steps rounds to 10
        {-1.0 / 64, true, 0, 1},
        {-3.0 / 64, true, -1, 32},
        {0.49, true, 1, 2},             // 15.68 -> 16
        {-0.1, true, -3, 32},           // -3.2 -> -3
    };
    for (const Case& c : cases) {
        const CFraction f = c.grid32 ? CFraction::fromDouble32(c.x) : CFraction::fromDouble(c.x);
        EXPECT_TRUE(isFraction(f, c.expNum, c.expDen)) << c.x << (c.grid32 ? " (1/32)" : " (1/1536)");
    }
}

TEST(CFractionTest, FromDoubleOfValuesBeyondTheRangeStaysDefined)
{
    // Converting NaN or a too large double to an integer is undefined in C++, so these inputs must
    // be caught before the cast. NaN becomes zero.
    EXPECT_TRUE(isFraction(CFraction::fromDouble(std::nan("")), 0, 1));
    EXPECT_TRUE(isFraction(CFraction::fromDouble32(std::nan("")), 0, 1));
    // Beyond the range only sign and rough size are fixed here, not the exact limit.
    EXPECT_TRUE(CFraction::fromDouble(1e300) > CFraction(1000000, 1));
    EXPECT_TRUE(CFraction::fromDouble(-1e300) < CFraction(-1000000, 1));
    EXPECT_TRUE(CFraction::fromDouble32(HUGE_VAL) > CFraction(1000000, 1));
}

TEST(CFractionTest, ToString)
{
    // The flag shortens zero to "0"; without it the denominator is written even then.
    EXPECT_EQ(CFraction(0, 1).toString(true), QStringLiteral("0"));
    EXPECT_EQ(CFraction(0, 1).toString(false), QStringLiteral("0/1"));
    EXPECT_EQ(CFraction(-3, 8).toString(true), QStringLiteral("-3/8"));
    EXPECT_EQ(CFraction(3, 4).toString(true), QStringLiteral("3/4"));
    EXPECT_EQ(CFraction(1843201, 1536).toString(true), QStringLiteral("1843201/1536"));
}

TEST(CFractionTest, SerializeStoresNumeratorThenDenominatorAndReadsAsStored)
{
    QByteArray data;
    {
        QDataStream stream(&data, QIODevice::WriteOnly);
        // The second argument chooses the direction: true writes, false reads. The same
        // serialize() serves both.
        CSerializer ser(stream, true, true);
        CFraction f(-3, 8);
        f.serialize(ser);
    }
    // Two little-endian int32 values without a version in front: -3 is fd ff ff ff in two's
    // complement, 8 is 08 00 00 00.
    EXPECT_EQ(data.toHex(' '), QByteArray("fd ff ff ff 08 00 00 00"));

    // Reading takes the fields as they stand, without normalising.
    const QByteArray unreduced = QByteArray::fromHex("02000000" "04000000");
    QDataStream in(unreduced);
    CSerializer reader(in, false, true);
    CFraction g(0, 1);
    g.serialize(reader);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(isFraction(g, 2, 4));
}

TEST(CFractionTest, NoteValueHelpers)
{
    for (int d : {1, 2, 4, 8, 16, 32})
        EXPECT_TRUE(isSimpleNoteValue(CFraction(1, d))) << d;
    // 2/32 passes because the constructor has already reduced it to 1/16.
    EXPECT_TRUE(isSimpleNoteValue(CFraction(2, 32)));
    EXPECT_FALSE(isSimpleNoteValue(CFraction(3, 8)));
    EXPECT_FALSE(isSimpleNoteValue(CFraction(1, 64)));
    EXPECT_FALSE(isSimpleNoteValue(CFraction(-1, 4)));
    EXPECT_FALSE(isSimpleNoteValue(CFraction(2, 1)));

    struct Case { double x; int expected; };
    // The result is the denominator of the closest value from 1/1 to 1/32. Ties go to the longer
    // note: 0.375 lies midway between 1/4 and 1/2 and gives 2. Values outside the range end at 1
    // or 32.
    const Case cases[] = {
        {0.3, 4}, {0.375, 2}, {2.0, 1}, {1.0, 1}, {0.75, 1}, {0.0, 32}, {-1.0, 32}, {0.09375, 8}, {0.2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestNoteValue(c.x), c.expected) << c.x;
}

// Long recordings: a position of 40 minutes on the 1/1536 grid has a numerator
// in the millions, so numerator times denominator no longer fits in 32 bits.
TEST(CFractionTest, LongPositionsOnTheFineGridStayExact)
{
    // 1200 whole notes (40 minutes at 2 s per whole note) plus or minus a grid step.
    const CFraction later = CFraction::fromDouble(1200.0 + 1.0 / 1536);
    // The numerator 1843199 has neither 2 nor 3 as a factor, so the fraction cannot be reduced and
    // the denominator stays 1536.
    const CFraction earlier(1200 * 1536 - 1, 1536);
    EXPECT_TRUE(isFraction(later, 1200 * 1536 + 1, 1536));

    EXPECT_TRUE(earlier < later);
    EXPECT_TRUE(later > earlier);
    EXPECT_FALSE(later <= earlier);
    EXPECT_TRUE(isFraction(later + earlier, 2400, 1));
    EXPECT_TRUE(isFraction(later - earlier, 1, 768));
    EXPECT_TRUE(isFraction(earlier - later, -1, 768));
    // The numerators 1843201 and 1843199 are odd and differ by 2, so they share no factor and
    // nothing cancels but the 1536.
    EXPECT_TRUE(isFraction(later / earlier, 1200 * 1536 + 1, 1200 * 1536 - 1));
    EXPECT_TRUE(isFraction(later * CFraction(1536, 1200 * 1536 + 1), 1, 1));

    CFraction pos = earlier;
    pos += CFraction(1, 1536);
    pos += CFraction(1, 1536);
    EXPECT_EQ(pos, later);

    // Bar arithmetic on such positions.
    EXPECT_EQ(CFraction::floorDiv(later, CFraction(3, 4)), 1600);
    // 1200 whole notes are exactly 1600 bars of 3/4, which leaves the single grid step. One step
    // before that point the position is still in bar 1599.
    EXPECT_TRUE(isFraction(CFraction::modulo(later, CFraction(3, 4)), 1, 1536));
    EXPECT_EQ(CFraction::floorToMultiple(earlier, CFraction(3, 4)), CFraction(1599 * 3, 4));
}

TEST(CFractionTest, ProductsOfLargeDenominatorsReduceExactly)
{
    const int p20 = 1 << 20;
    // (2^20-1)/2^20 * 2^20/(2^20-1): both raw products are near 2^40.
    EXPECT_TRUE(isFraction(CFraction(p20 - 1, p20) * CFraction(p20, p20 - 1), 1, 1));
    EXPECT_TRUE(isFraction(CFraction(p20 - 1, p20) / CFraction(p20 - 1, p20), 1, 1));
    // 1/2^20 + 1/(3*2^18): the common denominator before reduction is 3*2^38.
    EXPECT_TRUE(isFraction(CFraction(1, p20) + CFraction(1, 3 << 18), 7, 3 << 20));
    EXPECT_TRUE(CFraction(1, p20) < CFraction(1, p20 - 1));
    // With p = 2^20 the cross products are p^2 - 1 and p^2, so the two fractions differ by the
    // smallest possible amount.
    EXPECT_TRUE(CFraction(p20 + 1, p20) < CFraction(p20, p20 - 1));
    // Negating the most negative numerator does not wrap around.
    EXPECT_TRUE(-CFraction(INT_MIN, 1) > CFraction(0, 1));
}

TEST(CFractionTest, ResultsBeyond32BitsAreApproximatedNotWrapped)
{
    // 1/((2^20-3)(2^20-5)) has no 32-bit form; the result is the nearest
    // multiple of 1/(2^31-1), here 0/1, not a wrapped denominator.
    const CFraction a(1, (1 << 20) - 3);
    const CFraction b(1, (1 << 20) - 5);
    // The exact product is about 9e-13, far below half of 1/(2^31-1), which is about 2.3e-10, so
    // it rounds to zero.
    const CFraction tiny = a * b;
    EXPECT_TRUE(isFraction(tiny, 0, 1));
    EXPECT_TRUE(tiny < a && tiny < b);
    EXPECT_NEAR(tiny.toDouble(), a.toDouble() * b.toDouble(), 1e-9);

    // A value just above 1 with a denominator beyond 32 bits keeps its size.
    const CFraction big(INT_MAX, INT_MAX - 2);
    const CFraction sq = big * big;
    // A denominator that wrapped around could turn negative or zero.
    EXPECT_GT(sq.den(), 0);
    EXPECT_NEAR(sq.toDouble(), big.toDouble() * big.toDouble(), 1e-9);
    // big is about 1 + 0.93e-9 and its square about 1 + 1.86e-9. They are less than the tolerance
    // above apart, so this comparison is what tells the square from big itself.
    EXPECT_TRUE(sq > big);

    // 2^31/3 needs a 32-bit numerator bigger than the range allows at
    // denominator 3; the next denominator down, 2, still gives the nearest half.
    EXPECT_TRUE(isFraction(CFraction(0, 1) - CFraction(INT_MIN, 3), 1431655765, 2));

    // Integers beyond the range end at the largest one, keeping their sign.
    EXPECT_TRUE(isFraction(CFraction(INT_MAX, 1) + CFraction(INT_MAX, 1), INT_MAX, 1));
    EXPECT_TRUE(isFraction(CFraction(INT_MIN, 1) * CFraction(3, 1), INT_MIN, 1));
    // The negated value is 2^31, one above INT_MAX, so it ends at the limit.
    EXPECT_TRUE(isFraction(-CFraction(INT_MIN, 1), INT_MAX, 1));
}
