// Meter, interval, spelled note and tuplet value types.
#include "base/DiatonicNote.h"
#include "base/Interval.h"
#include "base/Meter.h"
#include "base/Tuplet.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// The meter is passed by value, so a caller can choose the start state and see what FromString
// leaves of it without changing its own object.
Meter parsedMeter(const char* text, Meter m = Meter())
{
    m.FromString(text);
    return m;
}

} // namespace

TEST(MeterTest, PackingAndDefaults)
{
    Meter m;
    EXPECT_EQ(4, m.Numerator());
    EXPECT_EQ(4, m.Denominator());
    EXPECT_EQ(2, m.Log2Denom());
    EXPECT_FALSE(m.IsAllaBreve());
    // The low 15 bits hold the numerator, bit 15 the alla breve flag, and bits 16 to 23 the base-2
    // logarithm of the denominator. 4/4 is therefore 2 in the third byte and 4 below it.
    EXPECT_EQ(0x00020004u, m.Word());
    static_assert(sizeof(Meter) == 4, "a meter is one 32-bit word");

    // The second argument is the exponent, not the denominator: 3 means 2 * 2 * 2 = 8.
    const Meter m68(6, 3);
    EXPECT_EQ(8, m68.Denominator());
    m.SetUnchanged();
    EXPECT_TRUE(m.IsUnchanged());
    // The numerator is signed, so its 15 set bits read as -1.
    EXPECT_EQ(-1, m.Numerator());
    m.SetInfinite();
    EXPECT_TRUE(m.IsInfinite());
    EXPECT_EQ(0, m.Numerator());
}

TEST(MeterTest, SettersAndMoveKeepTheUnusedHighByte)
{
    Meter m = Meter::FromWord(0xAB000000u | 0x00038003u); // 3/8 with flag, high byte AB
    EXPECT_TRUE(m.IsAllaBreve());
    m.SetDefault();
    EXPECT_EQ(0xAB028004u, m.Word()); // flag left, high byte kept
    m.SetInfinite();
    // An infinite meter has FF as denominator byte and numerator 0. The 8 that remains is the flag
    // from the start word, which neither setter clears.
    EXPECT_EQ(0xABFF8000u, m.Word());
    m.SetUnchanged();
    EXPECT_EQ(0xAB00FFFFu, m.Word());

    Meter target = Meter::FromWord(0x11000000u);
    // The temporary selects move assignment, which keeps the high byte 11 of the target. The const
    // source below selects copy assignment, which also brings over its high byte 22.
    target = Meter(3, 2); // move assignment
    EXPECT_EQ(0x11020003u, target.Word());
    const Meter source = Meter::FromWord(0x22010002u);
    target = source; // copy assignment copies everything
    EXPECT_EQ(0x22010002u, target.Word());
}

TEST(MeterTest, EqualityIgnoresFlagAndHighByte)
{
    // The text "C" sets the flag, yet the meter equals a plain 4/4. Code that needs the symbol has
    // to compare the flag itself.
    EXPECT_EQ(parsedMeter("C"), Meter());
    EXPECT_EQ(Meter::FromWord(0xFF020004u), Meter());
    EXPECT_NE(Meter(3, 2), Meter(3, 3));
    EXPECT_NE(Meter(3, 2), Meter(4, 2));
}

TEST(MeterTest, TextForms)
{
    struct Case {
        const char* in;
        int numerator, denominator;
        bool flag;
        const char* out;
    };
    // The denominator is rounded down to a power of two, so "6/7" becomes 6/4. Without a slash the
    // numerator is 0 and the text acts on the denominator alone: "5" gives 4 and "abc" gives 1.
    // Characters after the digits are ignored.
    const Case cases[] = {
        { "C", 4, 4, true, "C" },
        { "allaBreve", 2, 2, true, "allaBreve" },
        { "longAllaBreve", 4, 2, true, "longAllaBreve" },
        { "3/8", 3, 8, false, "3/8" },
        { "6/7", 6, 4, false, "6/4" },
        { "5", 0, 4, false, "0/4" },
        { "12/16", 12, 16, false, "12/16" },
        { "abc", 0, 1, false, "0/1" },
        { "-1/4", -1, 4, false, "-1/4" },
        { "7/1", 7, 1, false, "7/1" },
        { "3x/4y", 3, 4, false, "3/4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const Meter m = parsedMeter(c.in);
        EXPECT_EQ(c.numerator, m.Numerator());
        EXPECT_EQ(c.denominator, m.Denominator());
        EXPECT_EQ(c.flag, m.IsAllaBreve());
        EXPECT_EQ(c.out, m.ToString());
    }

    const Meter inf = parsedMeter("infinite");
    EXPECT_TRUE(inf.IsInfinite());
    EXPECT_EQ("infinite", inf.ToString());

    // The flag only selects a symbol for 4/4, 4/2 and 2/2.
    Meter flagged(3, 2);
    flagged.SetAllaBreve(true);
    EXPECT_EQ("3/4", flagged.ToString());
    // A numeric text leaves the flag as it was.
    EXPECT_TRUE(parsedMeter("6/8", flagged).IsAllaBreve());
    EXPECT_EQ(6, parsedMeter("6/8", flagged).Numerator());
    // Huge numbers neither overflow nor leave the 15 bits.
    const Meter huge = parsedMeter("99999999999999/99999999999999");
    // The number is capped at the largest 32-bit int, 2147483647, whose logarithm rounded down is
    // 30.
    EXPECT_EQ(30, huge.Log2Denom());
}

TEST(DiatonicNoteTest, FifthsAndChromatic)
{
    const std::pair<int, std::pair<int, int>> fromFifths[] = {
        { 0, { 0, 0 } },  { 1, { 4, 0 } },   { 6, { 3, 1 } },  { 7, { 0, 1 } },
        { -1, { -4, 0 } }, { -2, { -1, 0 } }, { -6, { -3, -1 } },
    };
    for (const auto& c : fromFifths) {
        // The constructor folds the result into one octave: 6 fifths are 24 steps, less three
        // octaves 3, with one sharp, which is F sharp.
        const DiatonicNote n(c.first);
        EXPECT_EQ(c.second.first, n.Step()) << c.first;
        EXPECT_EQ(c.second.second, n.Alteration()) << c.first;
    }

    DiatonicNote n;
    n.AddFifths(-2);
    EXPECT_EQ(DiatonicNote(-8, -1), n); // B flat below
    n = DiatonicNote();
    // AddFifths does not fold: 7 fifths of 4 steps each are 28 steps. Going back by the same
    // number returns exactly to the start.
    n.AddFifths(7);
    EXPECT_EQ(DiatonicNote(28, 1), n); // C sharp four octaves up
    n.AddFifths(-7);
    EXPECT_EQ(DiatonicNote(0, 0), n);

    EXPECT_EQ(48, DiatonicNote(28, 0).Chromatic());
    EXPECT_EQ(49, DiatonicNote(28, 1).Chromatic());
    EXPECT_EQ(-1, DiatonicNote(-1, 0).Chromatic());
    // Steps below zero need an octave rounded down. Step -8 is degree 6 of octave -2, so -24 + 11
    // = -13, and the flat makes it -14.
    EXPECT_EQ(-14, DiatonicNote(-8, -1).Chromatic());
}

TEST(DiatonicNoteTest, TextLeavesOutTheAlteration)
{
    // The octave in the text is the step divided by 7: 28 gives 4, 27 still gives 3.
    EXPECT_EQ("C4", DiatonicNote(28, 0).ToString());
    EXPECT_EQ("D4", DiatonicNote(29, 0).ToString());
    EXPECT_EQ("C4", DiatonicNote(28, 1).ToString());
    EXPECT_EQ("B3", DiatonicNote(27, -1).ToString());
    EXPECT_EQ("G0", DiatonicNote(4, 0).ToString());

    DiatonicNote n(3, 1);
    n.FromString("C4");
    EXPECT_EQ(DiatonicNote(3, 1), n);
}

TEST(IntervalTest, NormalisationOnConstruction)
{
    struct Case {
        int step, modification;
        int nStep, nModification, nOctaves;
    };
    // Steps are brought into 0 to 7 and the rest goes into the octaves: 15 becomes 1 with two
    // octaves, and -3 becomes 4 with minus one. At the edge the modification decides. A diminished
    // prime moves up to the octave, because its own size would be negative, and an augmented
    // octave moves down to the prime.
    const Case cases[] = {
        { 7, 4, 0, 4, 1 },  // augmented octave -> augmented prime + octave
        { 7, 3, 0, 3, 1 },
        { 0, 0, 7, 0, -1 }, // diminished prime -> diminished octave - octave
        { 0, 1, 7, 1, -1 },
        { 9, 3, 2, 3, 1 },  // major tenth -> major third + octave
        { -3, 2, 4, 2, -1 },
        { 7, 2, 7, 2, 0 },  // the perfect octave stays
        { 15, 2, 1, 2, 2 },
    };
    for (const Case& c : cases) {
        const Interval i(c.step, c.modification, true);
        EXPECT_EQ(c.nStep, i.Step()) << c.step << "/" << c.modification;
        EXPECT_EQ(c.nModification, i.Modification()) << c.step << "/" << c.modification;
        EXPECT_EQ(c.nOctaves, i.Octaves()) << c.step << "/" << c.modification;
        EXPECT_TRUE(i.Up());
    }
}

TEST(IntervalTest, SemitonesAndComplement)
{
    // Rows are steps, columns the modifications from diminished to augmented. Combinations that do
    // not exist, such as a minor fifth, hold a filler 0 and are skipped below.
    const int table[8][5] = {
        { -1, 0, 0, 0, 1 }, { 0, 1, 0, 2, 3 },  { 2, 3, 0, 4, 5 },    { 4, 0, 5, 0, 6 },
        { 6, 0, 7, 0, 8 },  { 7, 8, 0, 9, 10 }, { 9, 10, 0, 11, 12 }, { 11, 0, 12, 0, 13 },
    };
    for (int step = 0; step < 8; ++step) {
        // Prime, fourth, fifth and octave can be perfect but not major or minor. For the other
        // steps it is the reverse.
        const bool perfect = step == 0 || step == 3 || step == 4 || step == 7;
        for (int mod = 0; mod < 5; ++mod) {
            if (perfect ? (mod == 1 || mod == 3) : mod == 2)
                continue;
            EXPECT_EQ(table[step][mod], Interval::Semitones(step, mod)) << step << "/" << mod;
        }
    }
    // A major tenth is a major third plus an octave, 4 + 12 = 16. The direction only changes the
    // sign.
    EXPECT_EQ(16, Interval(9, 3, true).Chromatic());
    EXPECT_EQ(-16, Interval(9, 3, false).Chromatic());
    EXPECT_EQ(-1, Interval(0, 0, true).Chromatic()); // diminished octave one octave down

    Interval third(2, 3, true);
    third.MakeComplement();
    // The complement fills up the octave: steps 2 + 5 = 7, and semitones 4 + 8 = 12.
    EXPECT_EQ(5, third.Step());
    EXPECT_EQ(Interval::MINOR, third.Modification());
}

TEST(IntervalTest, BetweenTwoNotes)
{
    const DiatonicNote c4(28, 0);
    Interval i(c4, DiatonicNote(30, 0));
    EXPECT_EQ(Interval(2, 3, true), i);
    i = Interval(DiatonicNote(30, 0), c4);
    // A falling interval keeps its positive step and modification, and Up() alone records the
    // direction.
    EXPECT_EQ(Interval(2, 3, false), i);
    i = Interval(c4, DiatonicNote(35, 0));
    // Between two notes an octave comes out as a prime plus one octave, unlike Interval(7, 2),
    // which stays an octave.
    EXPECT_EQ(0, i.Step());
    EXPECT_EQ(Interval::PERFECT, i.Modification());
    EXPECT_EQ(1, i.Octaves());
    i = Interval(c4, DiatonicNote(28, 1));
    EXPECT_EQ(Interval(0, 4, true), i);
    i = Interval(c4, DiatonicNote(34, 1)); // B sharp: augmented seventh
    EXPECT_EQ(Interval(6, 4, true), i);
    i = Interval(c4, DiatonicNote(31, 1)); // F sharp: augmented fourth
    EXPECT_EQ(Interval(3, 4, true), i);
    i = Interval(c4, DiatonicNote(32, -1)); // G flat: diminished fifth
    EXPECT_EQ(Interval(4, 0, true), i);
    i = Interval(c4, DiatonicNote(34, 2)); // B double sharp: one octave plus a semitone
    // An augmented seventh reaches just 12 semitones, so this distance has no direct spelling and
    // only its size is checked.
    EXPECT_EQ(13, i.Chromatic());
}

TEST(IntervalTest, NegativeSizeAtAPrimeEnds)
{
    // C to C flat of the same octave: the prime would be negative. The search
    // moves to the seventh an octave lower and must terminate there.
    const Interval i(DiatonicNote(28, 0), DiatonicNote(28, -1));
    // The major seventh minus one octave gives 11 - 12 = -1.
    EXPECT_EQ(-1, i.Chromatic());
    EXPECT_EQ(6, i.Step());
    EXPECT_EQ(-1, i.Octaves());
    // The step goes up, but B sharp sounds a semitone above C flat, so the size is negative again.
    const Interval j(DiatonicNote(34, 1), DiatonicNote(35, -1)); // B sharp to C flat
    EXPECT_EQ(-1, j.Chromatic());
}

TEST(IntervalTest, SizeMatchesTheNotesForEverySpelling)
{
    // One octave of start notes against targets from an octave below to more than two octaves
    // above, with up to two accidentals on both sides.
    for (int fromStep = 21; fromStep < 28; ++fromStep) {
        for (int toStep = 14; toStep < 43; ++toStep) {
            for (int fa = -2; fa <= 2; ++fa) {
                for (int ta = -2; ta <= 2; ++ta) {
                    const DiatonicNote from(fromStep, fa);
                    const DiatonicNote to(toStep, ta);
                    const Interval i(from, to);
                    ASSERT_EQ(to.Chromatic() - from.Chromatic(), i.Chromatic())
                        << fromStep << "/" << fa << " -> " << toStep << "/" << ta;
                    ASSERT_GE(i.Step(), 0);
                    ASSERT_LE(i.Step(), 7);
                    // Sizes are compared instead of notes, because double accidentals may come
                    // back with another spelling. Passing false applies the interval backwards.
                    ASSERT_EQ(to.Chromatic(), i.Transpose(from, true).Chromatic());
                    ASSERT_EQ(from.Chromatic(), i.Transpose(to, false).Chromatic());
                    // Between two different natural notes the spelling is unambiguous, so the
                    // exact note has to come back.
                    if (fa == 0 && ta == 0 && i.Chromatic() != 0) {
                        ASSERT_EQ(to, i.Transpose(from, true));
                    }
                }
            }
        }
    }
}

TEST(IntervalTest, TransposeANote)
{
    const DiatonicNote c4(28, 0);
    EXPECT_EQ(DiatonicNote(36, 0), Interval(8, 3, true).Transpose(c4, true));
    // A major third below C is A flat. An upward interval applied backwards and a downward one
    // applied forwards must agree, as the next line shows.
    EXPECT_EQ(DiatonicNote(26, -1), Interval(2, 3, true).Transpose(c4, false));
    EXPECT_EQ(DiatonicNote(26, -1), Interval(2, 3, false).Transpose(c4, true));
    EXPECT_EQ(DiatonicNote(31, 1), Interval(3, 4, true).Transpose(c4, true));
}

TEST(IntervalTest, FromFifths)
{
    // A single number counts fifths, and whole octaves are dropped: two fifths are 14 semitones,
    // less 12 a major second.
    EXPECT_EQ(Interval(4, 2, true), Interval(1));
    EXPECT_EQ(Interval(4, 2, false), Interval(-1));
    EXPECT_EQ(Interval(1, 3, true), Interval(2));
    EXPECT_EQ(Interval(0, 4, true), Interval(7));
    EXPECT_EQ(Interval(0, 2, true), Interval(0));
}

TEST(TupletTest, PackingAndFlags)
{
    EXPECT_EQ(0, static_cast<unsigned char>(Tuplet()));
    // The count takes the low four bits, 0x10 marks a tripartite tuplet and 0x20 a prolonging one,
    // so 16 + 5 = 21.
    EXPECT_EQ(21, static_cast<unsigned char>(Tuplet(5, true)));
    static_assert(sizeof(Tuplet) == 1, "a tuplet is one byte");

    Tuplet t(0x30);
    t.SetCount(0x17); // only the low four bits are replaced
    EXPECT_EQ(0x37, static_cast<unsigned char>(t));
    EXPECT_TRUE(t.IsTripartite());
    EXPECT_TRUE(t.IsProlonging());
    t.SetTripartite(false);
    t.SetProlonging(false);
    EXPECT_EQ(7, static_cast<unsigned char>(t));
    t.SetTriplet();
    EXPECT_TRUE(t.IsTriplet());
    // The prolonging flag alone makes this byte something other than the plain triplet.
    EXPECT_FALSE(Tuplet(0x23).IsTriplet());
    t.SetIndefinite();
    EXPECT_TRUE(t.IsIndefinite());
    t.SetRegular();
    EXPECT_TRUE(t.IsRegular());
    EXPECT_TRUE(Tuplet(0x12).IsDuplet());
    // A duplet needs the count 2 and the tripartite flag. The prolonging flag does not matter
    // here, unlike for the triplet.
    EXPECT_TRUE(Tuplet(0x32).IsDuplet());
    EXPECT_FALSE(Tuplet(2).IsDuplet());
}

TEST(TupletTest, FactorsAndValidity)
{
    // From count 3 on, this is the largest power of two not above the count, so 7 gives 4.
    const int plain[16] = { 0, 0, 1, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8 };
    // From count 3 on, this is the largest of 3, 6 and 12 not above the count. Count 2 also gives
    // 3.
    const int tri[16] = { 0, 0, 3, 3, 3, 3, 6, 6, 6, 6, 6, 6, 12, 12, 12, 12 };
    // Counts equal to their numerator, such as 4 and 8 here or 3, 6 and 12 in the tripartite set,
    // change nothing and are no valid tuplets.
    const std::set<int> validPlain = { 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15 };
    const std::set<int> validTri = { 2, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15 };
    for (int count = 0; count < 16; ++count) {
        for (bool prolonging : { false, true }) {
            Tuplet p(count, false);
            Tuplet t(count, true);
            p.SetProlonging(prolonging);
            t.SetProlonging(prolonging);
            EXPECT_EQ(plain[count], p.Numerator()) << count;
            EXPECT_EQ(tri[count], t.Numerator()) << count;
            EXPECT_EQ(count, p.Denominator());
            // The tripartite duplet counts as 4 in the time of 3, so its denominator differs from
            // its count.
            EXPECT_EQ(count == 2 ? 4 : count, t.Denominator());
            if (count == 0 && !prolonging)
                continue; // byte 0 is the regular tuplet
            EXPECT_EQ(validPlain.count(count) == 1, p.IsValid()) << "plain " << count;
            EXPECT_EQ(validTri.count(count) == 1, t.IsValid()) << "tripartite " << count;
        }
    }
    // The bytes 0 (regular) and 255 (indefinite) are valid as a whole. The prolonging flag without
    // a count is not.
    EXPECT_TRUE(Tuplet(0).IsValid());
    EXPECT_TRUE(Tuplet(static_cast<unsigned char>(255)).IsValid());
    EXPECT_FALSE(Tuplet(0x20).IsValid());
}

TEST(TupletTest, Description)
{
    // Flags add words in front, prolonging before tripartite, whatever the count is. Counts
    // without a name of their own, such as 11, are written as a number. The texts contain umlauts,
    // so they are read as UTF-8.
    const std::pair<int, const char*> cases[] = {
        { 0, "Regulär" },
        { 255, "unbestimmt" },
        { 3, "Triole" },
        { 0x23, "verlängernde Triole" },
        { 0x12, "tripartite Duole" },
        { 0x32, "verlängernde tripartite Duole" },
        { 4, "Quartole" },
        { 5, "Quintole" },
        { 6, "Sextole" },
        { 7, "Septole" },
        { 8, "Oktole" },
        { 9, "Nonole" },
        { 11, "11-ole" },
        { 15, "15-ole" },
        { 0x20, "verlängernde " },
        { 1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.second), Tuplet(static_cast<unsigned char>(c.first)).Description()) << c.first;
}
