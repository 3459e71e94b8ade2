/*
 * Checks how quantised tones become written notes and rests. createChords joins tones with the
 * same start into one group, cuts durations into writable values with ties, spells the pitches and
 * fills the bar with rests; fillRests, splitChordDuration and setDuration are also tested
 * directly. Positions are fractions of a whole note. The shape helper reduces groups to value,
 * flags and note count, so that whole sequences can be compared at once.
 */
#include "music/ChordGroup.h"

#include "model/ScoreChord.h"
#include "music/PitchSpelling.h"
#include "music/RhythmQuant.h"

#include <gtest/gtest.h>

#include "../FatalTest.h"

namespace {

const CMusicTime ChordGroupTest_44(4, 4);
const CFraction ChordGroupTest_zero(0, 1);

// value, flags and note count of each group.
struct ChordGroupTest_Shape {
    // The denominator of the written note, 8 for an eighth; dots and triplets are in the flags.
    int value;
    int flags;
    size_t notes;
    bool operator==(const ChordGroupTest_Shape& o) const
    {
        return value == o.value && flags == o.flags && notes == o.notes;
    }
};

// Google Test uses this to print a shape when a comparison fails. The flags are single bits, so
// they are shown in hex.
std::ostream& operator<<(std::ostream& os, const ChordGroupTest_Shape& s)
{
    return os << "{" << s.value << ", 0x" << std::hex << s.flags << std::dec << ", " << s.notes << "}";
}

std::vector<ChordGroupTest_Shape> ChordGroupTest_shapes(const std::vector<ChordGroup>& groups)
{
    std::vector<ChordGroupTest_Shape> s;
    for (const ChordGroup& g : groups)
        s.push_back({g.value, g.flags, g.notes.size()});
    return s;
}

ChordGroup ChordGroupTest_note()
{
    ChordGroup g;
    // With a note in the group the pieces count as one sounding chord and get ties; rests are left
    // untied.
    g.notes = {ChordNote(60, 0)};
    return g;
}

} // namespace

TEST(ChordGroup, TwoChordsInOneBar)
{
    std::vector<ChordGroup> out;
    createChords({CFraction(0, 1), CFraction(0, 1), CFraction(1, 2)},
                 {CFraction(1, 2), CFraction(1, 2), CFraction(1, 1)}, {60, 64, 67}, nullptr, nullptr,
                 ChordGroupTest_44, ChordGroupTest_zero, CMusicKey(), SpellingPrefs(), true, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value, 2);
    ASSERT_EQ(out[0].notes.size(), 2u);
    EXPECT_EQ(out[0].notes[0].step, 60);
    // step counts scale steps and not semitones: E is two steps above C, so pitch 64 has step 62.
    // toneIndex leads back to the position in the input vectors.
    EXPECT_EQ(out[0].notes[1].step, 62);
    EXPECT_EQ(out[0].notes[1].toneIndex, 1);
    EXPECT_EQ(out[1].value, 2);
    EXPECT_EQ(out[1].notes[0].step, 64);
    EXPECT_EQ(out[1].notes[0].toneIndex, 2);
}

TEST(ChordGroup, RestsFillGaps)
{
    std::vector<ChordGroup> out;
    // Each rest runs up to a stronger place in the bar: 1/8 to 1/4, then to 1/2, then to the bar
    // end.
    fillRests(ChordGroupTest_44, ChordGroupTest_zero, CFraction(1, 8), CFraction(1, 1), out);
    EXPECT_EQ(ChordGroupTest_shapes(out),
              (std::vector<ChordGroupTest_Shape>{{8, 0, 0}, {4, 0, 0}, {2, 0, 0}}));
    out.clear();
    fillRests(ChordGroupTest_44, ChordGroupTest_zero, CFraction(1, 2), CFraction(1, 2), out);
    EXPECT_TRUE(out.empty());
}

TEST(ChordGroup, SplittingWithAndWithoutGrouping)
{
    std::vector<ChordGroup> out;
    // With grouping, the 5/8 are cut at the middle of the bar, which gives 1/8 and then 1/2.
    splitChordDuration(ChordGroupTest_44, ChordGroupTest_zero, CFraction(3, 8), CFraction(1, 1),
                       ChordGroupTest_note(), true, out);
    EXPECT_EQ(ChordGroupTest_shapes(out),
              (std::vector<ChordGroupTest_Shape>{{8, ChordGroup::TieToNext, 1}, {2, ChordGroup::TieFromPrevious, 1}}));
    out.clear();
    // Without grouping the largest value that fits comes first, 1/2 and then 1/8, even though it
    // covers the middle of the bar.
    splitChordDuration(ChordGroupTest_44, ChordGroupTest_zero, CFraction(3, 8), CFraction(1, 1),
                       ChordGroupTest_note(), false, out);
    EXPECT_EQ(ChordGroupTest_shapes(out),
              (std::vector<ChordGroupTest_Shape>{{2, ChordGroup::TieToNext, 1}, {8, ChordGroup::TieFromPrevious, 1}}));
    out.clear();
    // In 6/8 the bar is cut into its two dotted quarters, 3/8 each, and not written as one dotted
    // half.
    splitChordDuration(CMusicTime(6, 8), ChordGroupTest_zero, CFraction(0, 1), CFraction(3, 4),
                       ChordGroupTest_note(), true, out);
    EXPECT_EQ(ChordGroupTest_shapes(out),
              (std::vector<ChordGroupTest_Shape>{{4, ChordGroup::Dotted | ChordGroup::TieToNext, 1},
                                                 {4, ChordGroup::Dotted | ChordGroup::TieFromPrevious, 1}}));
}

TEST(ChordGroup, TripletDurationAndBracket)
{
    std::vector<ChordGroup> out;
    // Each tone lasts 1/12, which is an eighth times 2/3. Three of them fill one quarter and share
    // one bracket, so the begin and end flags sit on the first and last.
    createChords({CFraction(0, 1), CFraction(1, 12), CFraction(1, 6)},
                 {CFraction(1, 12), CFraction(1, 6), CFraction(1, 4)}, {60, 62, 64}, nullptr, nullptr,
                 ChordGroupTest_44, ChordGroupTest_zero, CMusicKey(), SpellingPrefs(), true, out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0].value, 8);
    EXPECT_EQ(out[0].flags, ChordGroup::Triplet | ChordGroup::BracketBegins);
    EXPECT_EQ(out[1].flags, ChordGroup::Triplet);
    EXPECT_EQ(out[2].flags, ChordGroup::Triplet | ChordGroup::BracketEnds);
    // The bar is filled with rests after the triplet.
    EXPECT_EQ(ChordGroupTest_shapes({out.begin() + 3, out.end()}),
              (std::vector<ChordGroupTest_Shape>{{4, 0, 0}, {2, 0, 0}}));
}

TEST(ChordGroup, RemaindersBelowTheShortestValueEndTheSplit)
{
    // 1/64 after the beat: no value down to 1/32 fits, the rest becomes one
    // group that keeps its exact duration.
    std::vector<ChordGroup> out;
    splitChordDuration(ChordGroupTest_44, ChordGroupTest_zero, CFraction(0, 1), CFraction(1, 64),
                       ChordGroupTest_note(), true, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].flags & ChordGroup::ExactDuration);
    EXPECT_EQ(out[0].duration(true), CFraction(1, 64));
    out.clear();
    fillRests(ChordGroupTest_44, ChordGroupTest_zero, CFraction(1, 64), CFraction(1, 2), out);
    ASSERT_EQ(out.size(), 1u);
    // 31/64 is long enough to hold a quarter, yet the span stays in one piece with its exact
    // length.
    EXPECT_EQ(out[0].duration(true), CFraction(31, 64));
}

TEST(ChordGroup, SetDuration)
{
    struct Case { CFraction d; int value; int flags; bool inexact; };
    // 3/8 is a quarter times 3/2 and 1/12 an eighth times 2/3, so both can be written. 5/16 is
    // neither plain, dotted nor triplet: the call returns true, takes the quarter as its written
    // value and marks the exact duration.
    const Case cases[] = {
        {CFraction(3, 8), 4, ChordGroup::Dotted, false},
        {CFraction(5, 16), 4, ChordGroup::ExactDuration, true},
        {CFraction(1, 12), 8, ChordGroup::Triplet, false},
        {CFraction(1, 1), 1, 0, false},
    };
    for (const Case& c : cases) {
        ChordGroup g;
        // Dotted is left over from an earlier duration and must be cleared, as the 1/1 case shows,
        // while the tie does not belong to the duration and must survive.
        g.flags = ChordGroup::Dotted | ChordGroup::TieToNext;
        EXPECT_EQ(g.setDuration(c.d), c.inexact) << c.d.toString(false).toStdString();
        EXPECT_EQ(g.value, c.value);
        EXPECT_EQ(g.flags, c.flags | ChordGroup::TieToNext);
        EXPECT_EQ(g.duration(true), c.d);
    }
}

TEST(ChordGroup, NotesAndScoreChord)
{
    ChordGroup g;
    g.notes = {ChordNote(64, 0), ChordNote(60, 1), ChordNote(64, -1), ChordNote(62, 0)};
    g.notes[1].toneIndex = 7;
    EXPECT_EQ(g.noteIndexOfTone(7), 1);
    EXPECT_EQ(g.noteIndexOfTone(8), -1);
    // The first and third note share step 64 and differ only in alteration. The later one is kept,
    // and the others stay in their order.
    g.removeDuplicateSteps();
    ASSERT_EQ(g.notes.size(), 3u);
    EXPECT_EQ(g.notes[1].alter, -1); // the last E stays
    g.sortByPitch(false);
    // Sorting goes by sounding pitch: step 60 raised gives 61, and step 64 lowered gives 67 - 1 =
    // 66. The argument true puts the highest note first.
    EXPECT_EQ(g.notes[0].pitch(), 61);
    EXPECT_EQ(g.notes[2].pitch(), 66);
    g.sortByPitch(true);
    EXPECT_EQ(g.notes[0].pitch(), 66);

    g.value = 8;
    g.flags = ChordGroup::Dotted | ChordGroup::TieToNext | ChordGroup::ExactDuration;
    ScoreChord sc;
    // An old entry that toScoreChord must replace: three notes are expected afterwards, not four.
    sc.notes.append(qMakePair(1, 1));
    g.toScoreChord(sc);
    EXPECT_EQ(sc.flags, 0x1 | 0x4 | 0x100);
    ASSERT_EQ(sc.notes.size(), 3);
    EXPECT_EQ(sc.notes[0], qMakePair(64 - 25, -1)); // G flat, the highest
}

TEST(ChordGroup, PerToneAccidentalChoice)
{
    std::vector<ToneNotation> notation(2);
    // The entries run parallel to the tones. -1 asks for a flat and 1 for a sharp, so 61 is
    // written as a lowered D and 70 as a raised A.
    notation[0].alterChoice = -1;
    notation[1].alterChoice = 1;
    std::vector<ChordGroup> out;
    createChords({CFraction(0, 1), CFraction(1, 4)}, {CFraction(1, 4), CFraction(1, 1)}, {61, 70}, &notation,
                 nullptr, ChordGroupTest_44, ChordGroupTest_zero, CMusicKey(), SpellingPrefs(), true, out);
    EXPECT_EQ(out[0].notes[0].step, 61); // D flat
    EXPECT_EQ(out[0].notes[0].alter, -1);
    EXPECT_EQ(out[1].notes[0].step, 65); // A sharp
    EXPECT_EQ(out[1].notes[0].alter, 1);
}

TEST(ChordGroupDeath, InvalidInput)
{
    std::vector<ChordGroup> out;
    EXPECT_FATAL(createChords({CFraction(0, 1)}, {}, {60}, nullptr, nullptr, ChordGroupTest_44,
                              ChordGroupTest_zero, CMusicKey(), SpellingPrefs(), true, out),
                 "createChords - Invalid vector sizes");
    // Empty vectors agree in size, so this call passes the size check and fails on the negative
    // upbeat.
    EXPECT_FATAL(createChords({}, {}, {}, nullptr, nullptr, ChordGroupTest_44, CFraction(-1, 4), CMusicKey(),
                              SpellingPrefs(), true, out),
                 "createChords - Invalid time upbeat");
}
