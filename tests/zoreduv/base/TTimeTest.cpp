// Score time arithmetic and the staff-line pattern.
#include "base/Meter.h"
#include "base/TTime.h"
#include "base/Tuplet.h"
#include "drawobj/Notelines.h"

#include <gtest/gtest.h>

namespace {

// Compares value and divisor separately, so a fraction that is right but not reduced fails:
// 16384/6 would not pass for 8192/3.
void expectTime(const TTime& t, int value, int divisor, bool exact)
{
    EXPECT_EQ(value, t.Value());
    EXPECT_EQ(divisor, t.Divisor());
    EXPECT_EQ(exact, t.IsExact());
}

// Three in the time of two: a quarter is 4096 units, so 4096 * 2 / 3 = 8192/3. The eighths below
// follow the same way from 2048: 4096/3, then four in the time of five or seven, 8192/5 and
// 8192/7.
const TTime kTripletQuarter(2, 0, Tuplet(3));
const TTime kTripletEighth(3, 0, Tuplet(3));
const TTime kQuintupletEighth(3, 0, Tuplet(5));
const TTime kSeptupletEighth(3, 0, Tuplet(7));

} // namespace

TEST(TTimeTest, NoteValues)
{
    struct Case {
        int step, dots, value;
    };
    // A whole note is 16384 units and each step halves it. Each dot adds half of the part before,
    // so a half with two dots is 8192 + 4096 + 2048 = 14336.
    const Case cases[] = {
        { -1, 0, 32768 }, { 0, 0, 16384 }, { 2, 0, 4096 }, { 2, 1, 6144 }, { 1, 2, 14336 },
        { 8, 0, 64 },     { 8, 3, 120 },   { -1, 1, 49152 }, { 0, 3, 30720 },
    };
    for (const Case& c : cases) {
        const TTime t(c.step, c.dots);
        expectTime(t, c.value, 1, true);
    }
    EXPECT_TRUE(TTime().IsNull());
    expectTime(TTime(9, 0), 0, 1, true); // no such note value
}

TEST(TTimeTest, TupletNoteValuesAreReducedFractions)
{
    expectTime(kTripletQuarter, 8192, 3, true);
    expectTime(TTime(4, 0, Tuplet(5)), 4096, 5, true);
    Tuplet prolonging(3);
    // Prolonging turns three in the time of two into three in the time of four: 2048 * 4 / 3 =
    // 8192/3.
    prolonging.SetProlonging(true);
    expectTime(TTime(3, 0, prolonging), 8192, 3, true);
    expectTime(TTime(2, 0, Tuplet(2, true)), 3072, 1, true); // tripartite duplet: 3 in the time of 4 -> reduces
    expectTime(TTime(2, 0, Tuplet(6)), 8192, 3, true);       // sextuplet quarter: 4 * 4096 / 6
    // Counts 0 and 1 are no tuplet: the plain note value.
    expectTime(TTime(2, 0, Tuplet(1)), 4096, 1, true);
    expectTime(TTime(2, 0, Tuplet(static_cast<unsigned char>(255))), 4096, 1, true);
}

TEST(TTimeTest, AdditionWithEqualAndMixedDivisors)
{
    TTime sum = kTripletQuarter + kTripletQuarter;
    expectTime(sum, 16384, 3, true);
    sum += kTripletQuarter;
    expectTime(sum, 8192, 1, true); // exactly a half note
    EXPECT_EQ(TTime(1, 0), sum);

    // 4096/3 + 8192/5 = (20480 + 24576) / 15. The divisor 15 is the largest that is still kept as
    // a fraction here.
    expectTime(kTripletEighth + kQuintupletEighth, 45056, 15, true);

    // Least common divisor 21 > 15: whole units, each part truncated, inexact.
    expectTime(kTripletEighth + kSeptupletEighth, 1365 + 1170, 1, false);
    // The exact flag of the operand is not looked at.
    TTime inexact = kTripletEighth + kSeptupletEighth;
    expectTime(TTime(2, 0) + inexact, 4096 + 2535, 1, true);

    // The sign stays in the value and the divisor stays positive. The zero on the next line comes
    // back with divisor 1, not 3.
    expectTime(TTime::FromValue(1, 3) - TTime::FromValue(2, 3), -1, 3, true);
    expectTime(TTime::FromValue(1, 3) - TTime::FromValue(1, 3), 0, 1, true);
    expectTime(TTime(2, 0) - kTripletQuarter, 4096, 3, true);
}

TEST(TTimeTest, SumsAreReducedSoEqualTimesCompareEqual)
{
    // 1/3 + 1/6 is 1/2 however it was reached.
    const TTime a = TTime::FromValue(1, 3) + TTime::FromValue(1, 6);
    expectTime(a, 1, 2, true);
    EXPECT_EQ(TTime::FromValue(1, 2), a);
    EXPECT_EQ(TTime::FromValue(3, 6), a);

    // Divisors 3 and 6 meet at 6; the sum reduces to halves.
    const TTime b = kTripletEighth + TTime::FromValue(1, 6);
    // 4096/3 is 8192/6, so the sum is 8193/6, and dividing both parts by 3 gives 2731/2.
    expectTime(b, 2731, 2, true);
    EXPECT_EQ(TTime::FromValue(2731, 2), b);
    // A triplet eighth plus a sextuplet sixteenth is a plain eighth.
    expectTime(kTripletEighth + TTime(4, 0, Tuplet(6)), 2048, 1, true);

    // Six sextuplet sixteenths make a quarter.
    TTime walk;
    // Each step is 4096/6 of a unit. Adding in fractions loses nothing, whereas six truncated
    // steps of 682 would end at 4092 and miss the quarter.
    for (int i = 0; i < 6; ++i)
        walk += TTime::FromValue(1024 * 4, 6);
    EXPECT_EQ(TTime(2, 0), walk);
}

TEST(TTimeTest, InfiniteTimeAndLimits)
{
    TTime inf;
    inf.SetInfinite();
    EXPECT_TRUE(inf.IsInfinite());
    EXPECT_EQ(TTime::INFINITE_VALUE, static_cast<int>(inf));

    TTime t = inf;
    t += TTime(2, 0);
    EXPECT_TRUE(t.IsInfinite());
    t = kTripletQuarter;
    t += inf;
    EXPECT_TRUE(t.IsInfinite());

    // Unlike a finite operand, an infinite one passes its exact flag on to the result.
    TTime inexactInf = inf;
    inexactInf.SetExact(false);
    t = TTime(2, 0);
    t += inexactInf;
    EXPECT_FALSE(t.IsExact()); // the infinite operand is taken whole

    // The true sum, 67118000, lies above the limit, so it is held at 67108863, the value that also
    // means infinite. The exact flag stays set, so it does not tell that the sum was capped.
    const TTime big = TTime::FromValue(67108000) + TTime::FromValue(10000);
    expectTime(big, 67108863, 1, true);
    EXPECT_TRUE(big.IsInfinite());
}

TEST(TTimeTest, ConversionsAndMultiplication)
{
    // 8192/3 is 2730.67, and the conversion drops the fraction.
    EXPECT_EQ(2730, static_cast<int>(kTripletQuarter));
    EXPECT_EQ(0, static_cast<int>(TTime::FromValue(-1, 3))); // truncates toward zero
    EXPECT_DOUBLE_EQ(384.0, TTime(2, 0).ToDouble(TTime::TICKS_PER_WHOLE));
    // The argument is the number of ticks in a whole note: 8192/3 * 1536 / 16384 = 256.
    EXPECT_DOUBLE_EQ(256.0, kTripletQuarter.ToDouble(1536));
    EXPECT_DOUBLE_EQ(2.0, TTime(-1, 0).ToDouble(1));

    expectTime(TTime::FromTicks(384), 4096, 1, true);
    // One tick is 16384 / 1536 units, which reduces to 32/3, so ticks convert without loss.
    expectTime(TTime::FromTicks(1), 32, 3, true);
    expectTime(TTime::FromTicks(256), 8192, 3, true);
    EXPECT_EQ(kTripletQuarter, TTime::FromTicks(256));

    TTime m = kTripletQuarter;
    m *= 3;
    expectTime(m, 8192, 1, true);
    m = TTime(2, 1);
    m *= 4;
    expectTime(m, 24576, 1, true);
    m = kTripletQuarter;
    m *= 0;
    expectTime(m, 0, 1, true);
}

TEST(TTimeTest, BarLengthOfAMeter)
{
    // The second number is the power of two of the denominator: 3 means eighths, and 3 * 2048 =
    // 6144. Likewise (7, 4) is 7/16.
    expectTime(TTime(Meter(3, 3)), 6144, 1, true);
    expectTime(TTime(Meter()), 16384, 1, true);
    expectTime(TTime(Meter(7, 4)), 7168, 1, true);
    Meter inf;
    inf.SetInfinite();
    EXPECT_TRUE(TTime(inf).IsInfinite());
    EXPECT_TRUE(TTime(inf).IsExact());
    // A beat of 1/2^20 is smaller than one unit and cannot be expressed; the result is infinite
    // and, unlike that of an infinite meter, marked inexact.
    const TTime tooFine(Meter(3, 20));
    EXPECT_TRUE(tooFine.IsInfinite());
    EXPECT_FALSE(tooFine.IsExact());
    Meter unchanged;
    unchanged.SetUnchanged();
    // An unchanged meter shows up as a negative length, so code that adds bar lengths has to check
    // for it first.
    EXPECT_EQ(-16384, static_cast<int>(TTime(unchanged)));
}

TEST(TTimeTest, BeamUnits)
{
    struct Case {
        int numerator, log2, level;
        bool flag;
        int value;
    };
    // The flag matters for odd numerators: 5/4 at level 2 gives three quarters with it and two
    // without, while 7/8 gives two eighths with it and three without. Levels outside 1 to 4 give
    // 0.
    const Case cases[] = {
        { 6, 3, 2, false, 4096 },  { 6, 3, 3, false, 6144 },  { 3, 2, 2, false, 4096 },
        { 5, 2, 2, true, 12288 },  { 5, 2, 2, false, 8192 },  { 7, 3, 2, true, 4096 },
        { 7, 3, 2, false, 6144 },  { 12, 3, 3, false, 6144 }, { 9, 3, 3, false, 6144 },
        { 7, 2, 3, false, 28672 }, { 4, 4, 2, false, 1024 },  { 9, 3, 2, true, 6144 },
        { 4, 2, 1, false, 4096 },  { 4, 2, 4, false, 16384 }, { 4, 2, 0, false, 0 },
        { 4, 2, 5, false, 0 },     { 8, 3, 2, false, 4096 },  { 8, 3, 3, false, 8192 },
        { 2, 1, 3, false, 16384 }, { 15, 4, 3, false, 5120 },
    };
    for (const Case& c : cases) {
        const TTime t = TTime::BeamUnit(Meter(static_cast<unsigned char>(c.numerator), static_cast<unsigned char>(c.log2)),
                                        c.level, c.flag);
        EXPECT_EQ(c.value, t.Value()) << c.numerator << "/" << (1 << c.log2) << " level " << c.level << " flag " << c.flag;
        EXPECT_EQ(1, t.Divisor());
    }
    Meter inf;
    inf.SetInfinite();
    EXPECT_EQ(8192, TTime::BeamUnit(inf, 2, false).Value());
    EXPECT_TRUE(TTime::BeamUnit(Meter(4, 15), 1, false).IsInfinite());
}

TEST(TTimeTest, FindNoteValue)
{
    // Values that no search returns, so an output that was never written is noticed.
    int step = -9, dots = -9;
    bool exact = false;
    ASSERT_TRUE(TTime::FindNoteValue(6144, step, dots, &exact));
    EXPECT_EQ(2, step);
    EXPECT_EQ(1, dots);
    EXPECT_TRUE(exact);
    // The search returns the largest note value that is not above the request: 4096 fits into
    // 5000, the dotted quarter of 6144 does not.
    ASSERT_TRUE(TTime::FindNoteValue(5000, step, dots, &exact));
    EXPECT_EQ(2, step);
    EXPECT_EQ(0, dots);
    EXPECT_FALSE(exact);
    // Capped at the breve with three dots, 32768 + 16384 + 8192 + 4096 = 61440.
    ASSERT_TRUE(TTime::FindNoteValue(100000, step, dots, &exact));
    EXPECT_EQ(-1, step);
    EXPECT_EQ(3, dots);
    EXPECT_FALSE(exact);
    ASSERT_TRUE(TTime::FindNoteValue(128, step, dots));
    EXPECT_EQ(7, step);
    EXPECT_EQ(0, dots);
    // The search ends at the 128th with 128 units. Anything shorter fails, although NoteValues
    // above shows that step 8 has a length of 64.
    EXPECT_FALSE(TTime::FindNoteValue(127, step, dots, &exact));
    EXPECT_FALSE(TTime::FindNoteValue(100, step, dots, &exact));

    // Every note value from the breve to the 128th is found exactly.
    for (int s = -1; s <= 7; ++s) {
        for (int d = 0; d <= 3; ++d) {
            // Three dots give 1.875 times the plain value, which is less than the next longer
            // note, so no two combinations share a length and the way back is unique.
            ASSERT_TRUE(TTime::FindNoteValue(TTime::NoteValue(s, d), step, dots, &exact));
            EXPECT_EQ(s, step);
            EXPECT_EQ(d, dots);
            EXPECT_TRUE(exact);
        }
    }
}

TEST(TTimeTest, SplittingIntoOneNoteValue)
{
    int step = 0, dots = 0;
    bool exact = false;
    Tuplet tuplet;
    TTime t = kTripletQuarter;
    // The divisor 3 becomes the tuplet count, and the value is divided by the 2 of three in the
    // time of two: 8192 / 2 = 4096, a quarter.
    ASSERT_TRUE(t.TTimeToStepDot(step, dots, &tuplet, &exact));
    EXPECT_EQ(2, step);
    EXPECT_EQ(0, dots);
    EXPECT_TRUE(exact);
    EXPECT_EQ(3, tuplet.Count());

    t = kTripletQuarter;
    // With no place to return the tuplet count, a time with a divisor cannot be described and the
    // call fails.
    EXPECT_FALSE(t.TTimeToStepDot(step, dots, nullptr, &exact));

    t = TTime(2, 1);
    ASSERT_TRUE(t.TTimeToStepDot(step, dots));
    EXPECT_EQ(2, step);
    EXPECT_EQ(1, dots);

    // An inexact whole-unit time has no note value.
    t = kTripletEighth + kSeptupletEighth;
    EXPECT_FALSE(t.TTimeToStepDot(step, dots, &tuplet, &exact));

    // Quintuplet eighth: 8192/5, factor 4 -> an eighth; the flag bits stay.
    Tuplet flagged(0x20);
    t = kQuintupletEighth;
    ASSERT_TRUE(t.TTimeToStepDot(step, dots, &flagged, &exact));
    EXPECT_EQ(3, step);
    // 0x20 was set before the call and the count 5 is merged into the low bits, giving 0x25.
    EXPECT_EQ(0x25, static_cast<unsigned char>(flagged));

    // Not a multiple of the factor: false, but the count is set.
    Tuplet other;
    t = TTime::FromValue(1, 3);
    EXPECT_FALSE(t.TTimeToStepDot(step, dots, &other));
    EXPECT_EQ(3, other.Count());
}

TEST(NotelinesTest, PatternsAndTextForms)
{
    // A pattern has eleven positions, -5 to 5, written from lowest to highest. Asking for a
    // position outside, such as -6 or 6, gives 0.
    Notelines normal;
    EXPECT_TRUE(normal.IsNormal());
    EXPECT_EQ("5", normal.ToString());
    EXPECT_EQ(QStringLiteral("___|||||___"), normal.ToQString());
    for (int p = -6; p <= 6; ++p)
        EXPECT_EQ(p >= -2 && p <= 2 ? 1 : 0, normal.Line(p)) << p;

    Notelines single(true);
    EXPECT_TRUE(single.IsSingleLine());
    EXPECT_EQ("1", single.ToString());
    EXPECT_EQ(QStringLiteral("_____|_____"), single.ToQString());

    Notelines n;
    // Characters fill the positions from -5 upwards, with | stored as 1 and : as 2. Positions past
    // the end of the text are cleared, including the five normal lines that were there before.
    n.FromString("|:|");
    EXPECT_EQ(1, n.Line(-5));
    EXPECT_EQ(2, n.Line(-4));
    EXPECT_EQ(1, n.Line(-3));
    for (int p = -2; p <= 5; ++p)
        EXPECT_EQ(0, n.Line(p)) << p;
    EXPECT_EQ("|:|________", n.ToString());

    n.FromString("5");
    EXPECT_TRUE(n.IsNormal());
    n.FromString("1");
    EXPECT_TRUE(n.IsSingleLine());

    Notelines top;
    // An empty text clears all lines, so only the topmost one set next remains.
    top.FromString("");
    top.SetLine(5, 1);
    EXPECT_EQ("__________|", top.ToString());
    // Unknown characters count as no line, and whatever follows the eleventh character is ignored.
    top.FromQString(QStringLiteral("|xx:_______:::"));
    EXPECT_EQ(QStringLiteral("|__:_______"), top.ToQString());
    // The QString form has no short forms.
    top.FromQString(QStringLiteral("5"));
    EXPECT_EQ(QStringLiteral("___________"), top.ToQString());
}
