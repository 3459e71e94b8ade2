/*
 * Checks how a function symbol, given as small integer codes, turns into a chord, a harmony record
 * and a drawn symbol. The chord builder first finds the root from key, function, parallel and
 * target, then adds or alters intervals, drops the root if the chord is shortened and finally
 * turns the chord over its bass. The other tests rest on the same codes: member numbers must stay
 * beside their tones, the record must follow the key, and the symbol must place its small parts
 * around the letter. Codes outside the tables have defined results in each of these stages.
 */
#include "HarmonyTestSupport.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationFunctionTheory.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace VezEdaviv;
using harmonytest::spell;

namespace {

// One chord with two expected spellings: root position, and the order after the requested bass is
// applied. Both must contain the same tones, so a fault in the inversion can be told from one in
// the chord itself.
struct FunctionChordCase
{
    const char* name;
    // Positive for sharps and negative for flats; -3 with minor set is C minor.
    int fifths;
    bool minor;
    FunctionChord chord;
    const char* withoutBass;
    const char* withBass;
    // Semitones above C. A shortened chord still reports the root it leaves out: D7 without its
    // root sounds B D F and gives 7.
    int rootPitch;
};

// The integers are told apart by position alone, so a swapped pair compiles without complaint.
// functionChordOf(3, 0, 0, 7, 7) is a dominant with the seventh in the bass and an added seventh.
FunctionChord functionChordOf(int function, int parallel = 0, int secondary = 0, int bass = 0, int add1 = 0, int alter1 = 0,
                 int add2 = 0, int alter2 = 0, bool shortened = false)
{
    FunctionChord c;
    c.function = function;
    c.parallel = parallel;
    c.secondaryDominant = secondary;
    c.bass = bass;
    c.add1 = add1;
    c.alter1 = alter1;
    c.add2 = add2;
    c.alter2 = alter2;
    c.shortened = shortened;
    return c;
}

} // namespace

TEST(FunctionTheory, TheChordBuilderFollowsFunctionParallelTargetAndAddedIntervals)
{
    // Added 15 in either slot forces the Neapolitan, whatever the function. An added 9 brings the
    // seventh along. A bass interval counts modulo 7: 11 is a fourth, which C E G does not
    // contain, so the order stays, and INT_MIN leaves 5, so G comes first. An alteration counts
    // modulo 12: INT_MAX - 6 leaves 1 and raises the fifth to G#. These two rows also make sure
    // that extreme values do not overflow.
    const FunctionChordCase cases[] = {
        // C major.
        {"T", 0, false, functionChordOf(1), "C E G", "C E G", 0},
        {"D7", 0, false, functionChordOf(3, 0, 0, 0, 7), "G B D F", "G B D F", 7},
        {"S", 0, false, functionChordOf(2), "F A C", "F A C", 5},
        {"Tp", 0, false, functionChordOf(1, 2), "A C E", "A C E", 9},
        {"Dg (minor triad on B)", 0, false, functionChordOf(3, 4), "B D F#", "B D F#", 11},
        {"DG", 0, false, functionChordOf(3, 3), "B D F", "B D F", 11},
        {"Neapolitan sixth", 0, false, functionChordOf(5, 0, 0, 0, 15), "F Ab Db", "F Ab Db", 5},
        {"a Neapolitan makes any function s", 0, false, functionChordOf(1, 0, 0, 0, 0, 0, 15), "F Ab Db", "F Ab Db", 5},
        {"D of Tp", 0, false, functionChordOf(3, 0, 3), "E G# B", "E G# B", 4},
        {"double dominant", 0, false, functionChordOf(8), "D F# A", "D F# A", 2},
        {"double subdominant", 0, false, functionChordOf(7), "Bb D F", "Bb D F", 10},
        {"shortened D7", 0, false, functionChordOf(3, 0, 0, 0, 7, 0, 0, 0, true), "B D F", "B D F", 7},
        {"shortened T keeps its root", 0, false, functionChordOf(1, 0, 0, 0, 0, 0, 0, 0, true), "C E G", "C E G", 0},
        {"D9", 0, false, functionChordOf(3, 0, 0, 0, 9), "G B D F A", "G B D F A", 7},
        {"D9 lowered ninth", 0, false, functionChordOf(3, 0, 0, 0, 9, -1), "G B D F Ab", "G B D F Ab", 7},
        {"D7 and 9 (lowered)", 0, false, functionChordOf(3, 0, 0, 0, 7, 0, 9, -1), "G B D F Ab", "G B D F Ab", 7},
        {"S 6 and 5", 0, false, functionChordOf(2, 0, 0, 0, 6, 0, 5), "F A C D", "F A C D", 5},
        {"S 6 alone replaces the fifth", 0, false, functionChordOf(2, 0, 0, 0, 6), "F A D", "F A D", 5},
        {"T 4 over 3: only the second counts", 0, false, functionChordOf(1, 0, 0, 0, 4, 0, 3), "C E G", "C E G", 0},
        {"T 3 over 4", 0, false, functionChordOf(1, 0, 0, 0, 3, 0, 4), "C F G", "C F G", 0},
        {"T with bass 3", 0, false, functionChordOf(1, 0, 0, 3), "C E G", "E G C", 0},
        {"D7 with bass 7", 0, false, functionChordOf(3, 0, 0, 7, 7), "G B D F", "F G B D", 7},
        {"D raised fifth", 0, false, functionChordOf(3, 0, 0, 0, 5, 1), "G B D#", "G B D#", 7},
        {"bass interval matching no member", 0, false, functionChordOf(1, 0, 0, 11), "C E G", "C E G", 0},
        // A minor.
        {"t", 0, true, functionChordOf(4), "A C E", "A C E", 9},
        {"d (minor dominant)", 0, true, functionChordOf(6), "E G B", "E G B", 4},
        {"D in minor", 0, true, functionChordOf(3), "E G# B", "E G# B", 4},
        {"D of Tp in minor", 0, true, functionChordOf(3, 0, 3), "G B D", "G B D", 7},
        // C minor, a flat key.
        {"t in C minor", -3, true, functionChordOf(4), "C Eb G", "C Eb G", 0},
        {"s in C minor", -3, true, functionChordOf(5), "F Ab C", "F Ab C", 5},
        {"D7 in C minor", -3, true, functionChordOf(3, 0, 0, 0, 7), "G B D F", "G B D F", 7},
        {"tP in C minor", -3, true, functionChordOf(4, 1), "Eb G Bb", "Eb G Bb", 3},
        {"Neapolitan in C minor", -3, true, functionChordOf(5, 0, 0, 3, 15), "F Ab Db", "Ab Db F", 5},
        {"shortened d in C minor over the third", -3, true, functionChordOf(6, 0, 0, 3, 7, 0, 0, 0, true), "Bb D F",
         "Bb D F", 7},
        // Flat keys spell the tonic by flats; C flat major's tonic is B.
        {"T in E flat major", -3, false, functionChordOf(1), "Eb G Bb", "Eb G Bb", 3},
        {"T in C flat major", -7, false, functionChordOf(1), "B D# F#", "B D# F#", 11},
        // No function, and values outside the tables: an empty chord.
        {"no function", 0, false, functionChordOf(0, 1, 1), "", "", 0},
        {"function 9", 0, false, functionChordOf(9), "", "", 0},
        {"function -1", 0, false, functionChordOf(-1), "", "", 0},
        {"parallel 5", 0, false, functionChordOf(1, 5), "", "", 0},
        {"target 7 counts as none", 0, false, functionChordOf(3, 0, 7), "G B D", "G B D", 7},
        {"any bass counts by its interval class", 0, false, functionChordOf(1, 0, 0, INT_MIN), "C E G", "G C E", 0},
        {"alterations count modulo the octave", 0, false, functionChordOf(1, 0, 0, 0, 5, INT_MAX - 6), "C E G#", "C E G#", 0},
    };
    for (const FunctionChordCase& c : cases) {
        // The copy differs from the case in its bass alone, so the two builds can be compared
        // directly.
        FunctionChord rootPosition = c.chord;
        rootPosition.bass = 0;
        ChordTones a;
        ChordTones b;
        // The root does not depend on the bass, so the result of the second call is not kept.
        const int root = buildChord(c.fifths, c.minor, rootPosition, &a);
        buildChord(c.fifths, c.minor, c.chord, &b);
        EXPECT_EQ(spell(a), QString::fromLatin1(c.withoutBass)) << c.name;
        EXPECT_EQ(spell(b), QString::fromLatin1(c.withBass)) << c.name;
        EXPECT_EQ(root, c.rootPitch) << c.name;
    }
}

TEST(FunctionTheory, MemberCodesTravelWithTheirTones)
{
    ChordTones t;
    buildChord(0, false, functionChordOf(3, 0, 0, 3, 7, 0, 0, 0, true), &t); // shortened D7 over its third: B D F
    EXPECT_EQ(spell(t), QStringLiteral("B D F"));
    // Members run parallel to the steps. With the root gone, the third moves to index 0, and the
    // places after the last tone hold EmptyMember and step -1.
    EXPECT_EQ(t.members[0], 3);
    EXPECT_EQ(t.members[1], 5);
    EXPECT_EQ(t.members[2], 7);
    EXPECT_EQ(t.members[3], ChordTones::EmptyMember);
    EXPECT_EQ(t.steps[3], -1);

    ChordTones neapolitan;
    buildChord(0, false, functionChordOf(5, 0, 0, 0, 15), &neapolitan);
    // The Db over F is numbered 6, by its interval from the root, and not 15 as it was requested.
    EXPECT_EQ(neapolitan.members[2], 6);
}

TEST(FunctionTheory, ToHarmonyFillsTheRecordInTheKey)
{
    InterpretationFunctionTheory d7;
    d7.function = 3;
    d7.add1 = 7;
    d7.bass = 3;
    HarmonyData record;
    d7.toHarmony(&record, Key(Key::NEUTRAL - 3, Key::MINOR)); // C minor
    // The base counts fifths from C, so C is 0 and G is 1.
    EXPECT_EQ(record.base, 1);                                // G
    EXPECT_EQ(record.bassDegree, 3);
    EXPECT_EQ(record.bassAlteration, 0);
    // Alterations are measured against the major scale on the root: B is the plain third of G,
    // while F lies a semitone below the major seventh and gets -1.
    EXPECT_EQ(record.tones, (QVector<QPair<int, int>>{{1, 0}, {3, 0}, {5, 0}, {7, -1}}));
    EXPECT_TRUE(d7.isShortened() == false);

    // A function outside the table builds an empty chord.
    InterpretationFunctionTheory foreign;
    foreign.function = 9;
    // The same record is used again on purpose: the tones and bass degree left by the dominant
    // seventh have to be cleared.
    foreign.toHarmony(&record, Key());
    EXPECT_TRUE(record.tones.isEmpty());
    EXPECT_EQ(record.bassDegree, 0);
}

TEST(FunctionTheory, TheSymbolPlacesItsSmallPartsAroundTheLetter)
{
    const QFont font = harmonytest::symbolFont();
    const QFont small = harmonytest::smallOf(font);
    // Pixel size of the main letter; the small parts are 240, six tenths of it.
    const int P = 400;

    // Fills every place around the letter at once, so that one comparison covers all offsets. An
    // alteration of -1 is written as ">" after the figure and 1 as "<".
    InterpretationFunctionTheory d;
    d.function = 3;
    d.add1 = 7;
    d.alter1 = -1;
    d.bass = 3;
    d.secondaryDominant = 3;
    d.add2 = 9;
    d.alter2 = 1;
    std::unique_ptr<MusicMultiString> text(d.createText(font));
    ASSERT_EQ(text->pieceCount(), 5);
    const QRectF letter = harmonytest::textBounds(font, QStringLiteral("D"));
    EXPECT_EQ(text->piece(0)->bounds(), letter);
    const QRectF three = harmonytest::textBounds(small, QStringLiteral("3"));
    // The added intervals and the target share this left edge, 20 beyond the letter's ink.
    const double right = letter.right() + 20;
    using harmonytest::at;
    // The bass figure is centred under the letter: a letter from 0 to 300 and a figure 100 wide
    // would give x = 100. The second added interval stands 200 above the first, and the target
    // goes to the lower right.
    EXPECT_EQ(harmonytest::pieces(*text),
              (QStringList{at("D", 0, 0),
                           at("3", (letter.left() + letter.right() - three.width()) / 2,
                              letter.bottom() + three.height() / 2 + 20),
                           at("7>", right, -160), at("9<", right, -360), at("Tp", right, 160)}));
    EXPECT_EQ(text->piece(1)->pixelSize(), 240);
    EXPECT_EQ(text->piece(0)->pixelSize(), P);

    // Letters with parallels, the doubled letters and the Neapolitan "n".
    const struct
    {
        int function, parallel, add1;
        QStringList pieces;
    } cases[] = {
        {1, 2, 0, {QStringLiteral("Tp@0,0")}},
        {5, 3, 0, {QStringLiteral("sG@0,0")}},
        {8, 0, 0, {QStringLiteral("D@0,0"), QStringLiteral("D@120,120")}},
        {7, 4, 0, {QStringLiteral("S@0,0"), QStringLiteral("S@120,120")}}, // the parallel is ignored
        {5, 0, 15, {QStringLiteral("s@0,0"), QString()}},
        {0, 0, 7, {QStringLiteral("!@0,0")}},
        {9, 0, 0, {QStringLiteral("!@0,0")}},
        {2, 7, 0, {QStringLiteral("!@0,0")}},
    };
    for (const auto& c : cases) {
        InterpretationFunctionTheory f;
        f.function = c.function;
        f.parallel = c.parallel;
        f.add1 = c.add1;
        std::unique_ptr<MusicMultiString> t(f.createText(font));
        QStringList expected = c.pieces;
        // The place of the "n" depends on the measured width of the "s", so it cannot be written
        // into the table.
        if (c.add1 == 15)
            expected[1] = harmonytest::at("n", harmonytest::textBounds(font, QStringLiteral("s")).right() + 20, -160);
        EXPECT_EQ(harmonytest::pieces(*t), expected) << c.function << " " << c.parallel;
    }
}

TEST(FunctionTheory, AShortenedChordIsStruckThroughItsLetterBlock)
{
    const QFont font = harmonytest::symbolFont();
    InterpretationFunctionTheory dd;
    dd.function = 8;
    dd.shortened = true;
    std::unique_ptr<MusicMultiString> text(dd.createText(font));
    const QRectF letter = harmonytest::textBounds(font, QStringLiteral("D"));
    // A double dominant is used because its block is larger than one letter: the stroke has to
    // cover both copies of the D, not just the first.
    const QRectF block = letter | letter.translated(120, 120);
    // The stroke spans the block corner to corner, widened by half its pen width.
    EXPECT_EQ(text->bounds(), block.adjusted(-15, -15, 15, 15));
    EXPECT_TRUE(dd.isShortened());
}
