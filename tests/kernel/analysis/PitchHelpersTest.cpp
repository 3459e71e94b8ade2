/*
 * Checks the conversions between pitch numbers, frequencies, semitone ratios, note names and pitch
 * classes against hand-worked values. Pitches count semitones with 69 at the reference frequency,
 * and the conversions are also run there and back to show that they undo one another. Negative
 * pitches appear in several tables because plain integer remainders go wrong there. The last test
 * runs its calls in child processes, since they end the program.
 */
#include "analysis/PitchHelpers.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

TEST(PitchHelpersTest, PitchFrequencyAndSemitoneConversions)
{
    EXPECT_DOUBLE_EQ(pitchToFrq(440.0, 69.0), 440.0);
    EXPECT_DOUBLE_EQ(pitchToFrq(440.0, 57.0), 220.0);
    // Nine semitones below the reference: 440 * 2^(-9/12) = 261.6256.
    EXPECT_NEAR(pitchToFrq(440.0, 60.0), 261.6255653005986, 1e-9);
    EXPECT_NEAR(pitchToFrq(442.0, 81.0), 884.0, 1e-12);
    EXPECT_DOUBLE_EQ(frqToPitch(440.0, 880.0), 81.0);
    EXPECT_DOUBLE_EQ(frqToPitch(440.0, 440.0), 69.0);
    EXPECT_NEAR(frqToPitch(440.0, 443.0), 69.0 + 12.0 * std::log2(443.0 / 440.0), 1e-12);
    // The reference 435 Hz is passed both ways, so it cancels out; 60.25 shows that fractions of a
    // semitone survive.
    for (double p : {21.0, 60.25, 69.0, 108.0})
        EXPECT_NEAR(frqToPitch(435.0, pitchToFrq(435.0, p)), p, 1e-12) << p;

    EXPECT_DOUBLE_EQ(semitonesFromRatio(2.0), 12.0);
    EXPECT_DOUBLE_EQ(semitonesFromRatio(0.5), -12.0);
    EXPECT_DOUBLE_EQ(semitonesToRatio(12.0), 2.0);
    EXPECT_DOUBLE_EQ(semitonesToRatio(-24.0), 0.25);
    EXPECT_NEAR(semitonesToRatio(semitonesFromRatio(1.5)), 1.5, 1e-15);
    EXPECT_EQ(halfOf(3.0), 1.5);
}

TEST(PitchHelpersTest, PitchClassesBlackKeysAndOctaveWrapping)
{
    EXPECT_EQ(pitchClass(-13), 11);
    EXPECT_EQ(pitchClass(-1), 11);
    EXPECT_EQ(pitchClass(-12), 0);
    EXPECT_EQ(pitchClass(61), 1);
    const std::vector<int> black{1, 3, 6, 8, 10};
    for (int p = -12; p < 24; ++p) {
        // In C++ the remainder of a negative number is negative or zero: -1 % 12 is -1, and adding
        // 12 before the second remainder gives 11.
        const int c = ((p % 12) + 12) % 12;
        const bool expected = std::find(black.begin(), black.end(), c) != black.end();
        EXPECT_EQ(isBlackKey(p), expected) << p;
    }
    // Whole octaves are added until the pitch fits: 30 + 24 = 54. Both ends of the range belong to
    // it, as 48 and 59 stay put.
    EXPECT_EQ(wrapPitchToRange(30, 48, 59), 54);
    EXPECT_EQ(wrapPitchToRange(75, 48, 59), 51);
    EXPECT_EQ(wrapPitchToRange(50, 48, 59), 50);
    EXPECT_EQ(wrapPitchToRange(48, 48, 59), 48);
    EXPECT_EQ(wrapPitchToRange(59, 48, 59), 59);
}

TEST(PitchHelpersTest, StackPitchClassesBuildsAnAscendingVoicing)
{
    // The first tone is the lowest pitch of its class at or above low, and the following ones are
    // sought from the previous tone upwards. From 60, the classes 7, 0, 4 give 67, 72, 76; a
    // repeated class stays on the same pitch.
    const struct
    {
        int low;
        std::vector<int> in, out;
    } cases[] = {
        {60, {7, 0, 4}, {67, 72, 76}},
        {60, {0, 4, 7}, {60, 64, 67}},
        {61, {0, 0}, {72, 72}},
        {60, {67, 48, 40}, {67, 72, 76}}, // pitches count by their classes
        {-5, {11, 2}, {-1, 2}},           // below zero: floor division
        {60, {}, {}},
        {55, {4}, {64}},
        {60, {11, 7, 4, 0}, {71, 79, 88, 96}},
    };
    for (const auto& c : cases) {
        std::vector<int> v = c.in;
        stackPitchClasses(c.low, v);
        EXPECT_EQ(v, c.out) << "low " << c.low;
    }
}

TEST(PitchHelpersTest, NoteNames)
{
    // Steps run from 0 (C) to 6. The first flag chooses between B and H for step 6, the last one
    // between plain letters and Unicode accidentals.
    EXPECT_EQ(noteName(false, 6, -1, false), QStringLiteral("Hb"));
    EXPECT_EQ(noteName(true, 3, 2, true), QString::fromUtf8("F\u266F\u266F"));
    EXPECT_EQ(noteName(true, 6, 0, false), QStringLiteral("B"));
    EXPECT_EQ(noteName(false, 6, 0, true), QStringLiteral("H"));
    EXPECT_EQ(noteName(true, 2, -2, true), QString::fromUtf8("E\u266D\u266D"));
    EXPECT_EQ(noteName(true, 0, 1, false), QStringLiteral("C#"));
    EXPECT_EQ(noteName(false, 5, -2, false), QStringLiteral("Abb"));
}

TEST(PitchHelpersTest, PitchClassFromNameAcceptsBothSpellings)
{
    // Case does not matter, and B and H both mean 11, so Bb and Hb are both 10. Accidentals wrap
    // round the octave (H# is 0, cb is 11), while double accidentals and trailing blanks give -1.
    const struct
    {
        const char* utf8;
        int expected;
    } cases[] = {
        {"c#", 1},  {"C\u266F", 1}, {"Db", 1},  {"Bb", 10},        {"Hb", 10}, {"h", 11},  {"B", 11},
        {"X", -1},  {"", -1},       {"C", 0},   {"H#", 0},         {"b#", 0},  {"e#", 5},  {"Fb", 4},
        {"cb", 11}, {"A\u266D", 8}, {"g", 7},   {"C ", -1},        {"C##", -1}, {"a#", 10}, {"Eb", 3},
        {"Gb", 6},  {"d#", 3},      {"f#", 6},  {"G\u266F", 8},    {"A", 9},   {"E", 4},   {"D", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pitchClassFromName(QString::fromUtf8(c.utf8)), c.expected) << c.utf8;
}

TEST(PitchHelpersTest, StandardPitchText)
{
    // 12 * log2(442 / 440) is about 0.08 semitones. The sign is written apart from the amount, and
    // "Halbtöne" stands in when no unit is given.
    EXPECT_EQ(Wave_formatStdPitchFrq(442.0, QString()), QString::fromUtf8("440 Hz + 0.08 Halbtöne"));
    EXPECT_EQ(Wave_formatStdPitchFrq(435.0, QStringLiteral("ST")), QStringLiteral("440 Hz - 0.20 ST"));
    EXPECT_EQ(Wave_formatStdPitchFrq(440.0, QString()), QString::fromUtf8("440 Hz + 0.00 Halbtöne"));
    EXPECT_EQ(Wave_formatStdPitchFrq(880.0, QStringLiteral("st")), QStringLiteral("440 Hz + 12.00 st"));
}

using PitchHelpersDeathTest = ::testing::Test;

TEST_F(PitchHelpersDeathTest, NoteNameOfAStepOutsideTheScaleIsFatal)
{
    // The statement runs in a child process, which must exit with code 1 and print the message.
    // Steps 7 and -1 lie just outside the range on either side.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); noteName(true, 7, 0, false); }, ::testing::ExitedWithCode(1),
                "noteName - Invalid step");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); noteName(false, -1, 0, false); },
                ::testing::ExitedWithCode(1), "noteName - Invalid step");
}
