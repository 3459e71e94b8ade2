/*
 * Checks how pitches become written notes, given as a step number plus an alteration. Steps count
 * letters, seven to the octave, with 60 for the C of pitch 60, so step and pitch numbers agree
 * only there. The tests go from the note type itself, through spelling a pitch in a key, to moving
 * a key together with its chords.
 */
#include "music/PitchSpelling.h"

#include "music/CMusicKey.h"
#include "music/ChordGroup.h"

#include <gtest/gtest.h>

namespace {

ChordNote PitchSpellingTest_spell(int fifths, const SpellingPrefs& prefs, int pitch, int* raw = nullptr)
{
    std::array<int, 12> steps, alters;
    // Must run before spellPitch, because both arrays start out uninitialised.
    spellingTables(prefs, steps, alters);
    ChordNote n;
    spellPitch(n, CMusicKey(fifths, false), CMusicKey::alterations(fifths), steps, alters, pitch, raw);
    return n;
}

} // namespace

TEST(PitchSpelling, NotePitch)
{
    EXPECT_EQ(ChordNote(60, 0).pitch(), 60);
    // Step 66 is six letters above 60, a B of pitch 71, and the flat makes it 70.
    EXPECT_EQ(ChordNote(66, -1).pitch(), 70);
    EXPECT_EQ(ChordNote(53, 1).pitch(), 49);
    EXPECT_EQ(stepLetter(53), 0);
    EXPECT_EQ(stepLetter(59), 6);
}

TEST(PitchSpelling, Normalize)
{
    ChordNote n(60, -2);
    n.normalize();
    EXPECT_EQ(n.step, 59);
    EXPECT_EQ(n.alter, -1);
    ChordNote m(62, 2); // E double sharp = F sharp
    m.normalize();
    EXPECT_EQ(m.step, 63);
    EXPECT_EQ(m.alter, 1);
    // Step 20 lies below 25, the step of pitch 0, so one octave of seven steps is added.
    ChordNote low(20, 0);
    low.normalize();
    EXPECT_EQ(low.step, 27); // same letter (F) in the lowest octave
    EXPECT_EQ(stepLetter(low.step), stepLetter(20));
}

TEST(PitchSpelling, SpellInKeys)
{
    struct Case { int fifths; bool allSharp; bool defaults; int pitch; int step; int alter; };
    const Case cases[] = {
        {0, false, true, 61, 60, 1},  {0, false, true, 63, 62, -1}, {0, false, true, 70, 66, -1},
        {0, true, false, 70, 65, 1},  {2, false, true, 66, 63, 1},  {-3, false, true, 64, 62, 0},
        {0, false, false, 61, 61, -1}, {-3, false, true, 63, 62, -1},
    };
    for (const Case& c : cases) {
        const SpellingPrefs prefs = c.defaults ? SpellingPrefs() : SpellingPrefs(c.allSharp);
        const ChordNote n = PitchSpellingTest_spell(c.fifths, prefs, c.pitch);
        EXPECT_EQ(n.step, c.step) << c.fifths << " " << c.pitch;
        EXPECT_EQ(n.alter, c.alter) << c.fifths << " " << c.pitch;
        EXPECT_EQ(n.pitch(), c.pitch);
    }
    EXPECT_EQ(PitchSpellingTest_spell(0, SpellingPrefs(), 0).step, 25);
    int raw = 0;
    const ChordNote top = PitchSpellingTest_spell(0, SpellingPrefs(), 127, &raw);
    // 127 is 67 semitones above 60, five octaves and a fifth, hence 60 + 35 + 4 = 99. The note
    // itself comes back an octave lower, at 92, and only raw keeps the unshifted step.
    EXPECT_EQ(raw, 99);
    EXPECT_EQ(top.step, 92);
    EXPECT_EQ(top.alter, 0);
}

TEST(PitchSpelling, TransposeKeyAndChords)
{
    CMusicKey out;
    std::vector<ChordGroup> groups(1);
    groups[0].notes = {ChordNote(62, 0), ChordNote(60, 0)};
    // Two semitones up from no sharps gives two sharps, so E (62) becomes F sharp, step 63 with
    // alteration 1.
    transposeKeyAndChords(CMusicKey(0, false), 2, out, &groups, 0);
    EXPECT_EQ(out, CMusicKey(2, false));
    EXPECT_EQ(groups[0].notes[0].step, 63);
    EXPECT_EQ(groups[0].notes[0].alter, 1);
    EXPECT_EQ(groups[0].notes[1].step, 61);

    groups[0].notes = {ChordNote(62, 0)};
    transposeKeyAndChords(CMusicKey(0, true), 12, out, &groups, 0);
    EXPECT_EQ(out, CMusicKey(0, true));
    EXPECT_EQ(groups[0].notes[0].step, 69);
    EXPECT_EQ(groups[0].notes[0].alter, 0);

    // Nothing moves without a change.
    groups[0].notes = {ChordNote(62, 2)};
    transposeKeyAndChords(CMusicKey(3, false), 0, out, &groups, 0);
    EXPECT_EQ(groups[0].notes[0].step, 62);
    EXPECT_EQ(groups[0].notes[0].alter, 2);

    // F sharp major respelled as G flat major: every step moves one letter
    // up; a note pushed beyond a double flat moves back a letter, onto the
    // step of another note, which is then removed.
    groups[0].notes = {ChordNote(59, 0), ChordNote(61, -3)};
    // Both notes sound as pitch 59, which is why they meet on step 60 with one flat.
    transposeKeyAndChords(CMusicKey(6, false), 0, out, &groups, -1);
    EXPECT_EQ(out, CMusicKey(-6, false));
    ASSERT_EQ(groups[0].notes.size(), 1u);
    EXPECT_EQ(groups[0].notes[0].step, 60);
    EXPECT_EQ(groups[0].notes[0].alter, -1);
}
