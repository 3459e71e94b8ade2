/*
 * Follows a jazz chord symbol from its fields to note names, to chord tones and to the drawn text.
 * The chord tables go through one helper that calls buildJazzChord and spells the result, while
 * the name and text tests set the fields of an interpretation directly. The two spellings differ:
 * note names in the symbol use H and Hb, whereas the spelled chords use B and Bb for the same
 * tones.
 */
#include "HarmonyTestSupport.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationJazz.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VezEdaviv;
using harmonytest::at;
using harmonytest::spell;

namespace {

// The root alteration comes last here but fourth in buildJazzChord, so that the common calls can
// leave it out. A bass degree of 0 stands for no separate bass.
QString jazzTestChord(int fifths, bool minor, int degree, const char* info1, const char* info2 = "", int bassDegree = 0,
                  int bassAlteration = 0, int alteration = 0)
{
    ChordTones tones;
    InterpretationJazz::buildJazzChord(fifths, minor, degree, alteration, QString::fromUtf8(info1),
                                       QString::fromUtf8(info2), bassDegree, bassAlteration, &tones);
    return spell(tones);
}

} // namespace

TEST(Jazz, NoteNamesAreSpelledInTheInterpretationsKey)
{
    // Degrees count within the scale of the key, and the alteration is added to the scale tone.
    // With six sharps degree 7 is E# without any alteration; with seven sharps degree 3 is already
    // E#, so +1 gives E##. Three sharps on E would be E###, which is written as the same pitch
    // F##. Degree 0 has no name.
    const struct
    {
        int fifths;
        bool minor;
        int degree, alteration;
        const char* name;
    } cases[] = {
        {0, false, 1, 0, "C"},   {0, false, 7, 0, "H"},    {0, false, 7, -1, "Hb"}, {0, false, 3, -1, "Eb"},
        {0, false, 4, 1, "F#"},  {6, false, 7, 0, "E#"},   {6, false, 1, 0, "F#"},  {-3, false, 1, 0, "Eb"},
        {-3, false, 5, 0, "Hb"}, {-3, false, 4, 0, "Ab"},  {0, true, 1, 0, "A"},    {0, true, 3, 0, "C"},
        {0, true, 7, 0, "G"},    {-3, true, 3, 0, "Eb"},   {7, false, 3, 1, "E##"}, {-6, true, 1, 0, "Eb"},
        // Beyond two accidentals the neighbouring letter takes over.
        {0, false, 3, 3, "F##"}, {0, false, 1, -3, "Hbb"}, {0, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        InterpretationJazz j;
        j.keyFifths = c.fifths;
        j.keyMinor = c.minor;
        EXPECT_EQ(j.noteName(c.degree, c.alteration), QString::fromLatin1(c.name))
            << c.fifths << (c.minor ? "m " : " ") << c.degree << " " << c.alteration;
    }
}

TEST(Jazz, SuffixesAreParsedIntoChordTones)
{
    // Each chord stands on C, so a row shows only what the suffixes do. An altered fifth replaces
    // the plain one: "m7" with "b5" turns G into Gb. The limit of five members shows in "m11",
    // which has no D, and the plain "11" leaves out the third.
    const struct
    {
        const char* info1;
        const char* info2;
        const char* chord;
    } cases[] = {
        {"", "", "C E G"},
        {"m", "", "C Eb G"},
        {"m7", "", "C Eb G Bb"},
        {"maj7", "", "C E G B"},
        {"7", "", "C E G Bb"},
        {"dim7", "", "C Eb Gb Bbb"},
        {"aug", "", "C E G#"},
        {"aug7", "", "C E G# Bb"},
        {"7", "b9", "C E G Bb Db"},
        {"7", "6", "C E G Bb A"},
        {"7", "#11", "C E G Bb F#"},
        {"sus4", "", "C F G"},
        {"sus2", "", "C D G"},
        {"5", "", "C G"},
        {"11", "", "C G Bb D F"},
        {"m11", "", "C Eb G Bb F"},
        {"m7b5", "", "C Eb G Bb"}, // only m and 7 are read
        {"m7", "b5", "C Eb Gb Bb"},
        {"mmaj7", "", "C Eb G B"},
        {"maj9", "", "C E G B D"},
        {"9", "", "C E G Bb D"},
        {"13", "", "C E G Bb A"},
        {"6", "", "C E G A"},
        {"add9", "", "C E G D"},
        {"m", "(add9)", "C Eb G D"},
        {"7", "/ b 9", "C E G Bb Db"},
        {"7", "14", "C E G Bb"},  // numbers above 13 are ignored
        {"7", "#", "C E G Bb"},   // an accidental without number
        {"9", "b13", "C E G Bb D"}, // at most five members
    };
    for (const auto& c : cases)
        EXPECT_EQ(jazzTestChord(0, false, 1, c.info1, c.info2), QString::fromLatin1(c.chord)) << c.info1 << " | " << c.info2;
}

TEST(Jazz, RootsFollowTheKeyAndTheBassComesFirst)
{
    // The key supplies only the root and the suffix supplies the quality: degree 5 of A minor with
    // "7" has G#, although the scale has G. An altered root carries its chord along, so degree 7
    // lowered in C gives Bb D F.
    EXPECT_EQ(jazzTestChord(0, false, 2, "m7"), QStringLiteral("D F A C"));
    EXPECT_EQ(jazzTestChord(-3, false, 5, "7"), QStringLiteral("Bb D F Ab"));
    EXPECT_EQ(jazzTestChord(0, true, 1, "m"), QStringLiteral("A C E"));
    EXPECT_EQ(jazzTestChord(0, true, 5, "7"), QStringLiteral("E G# B D"));
    EXPECT_EQ(jazzTestChord(0, false, 7, "", "", 0, 0, -1), QStringLiteral("Bb D F"));
    // The bass: a chord tone is rotated to the front, another tone is added below.
    EXPECT_EQ(jazzTestChord(0, false, 1, "", "", 3), QStringLiteral("E G C"));
    // Bb is already the seventh of C7, so it moves to the front and the chord keeps four tones. In
    // the next call D is not in the triad, and the chord grows from three tones to four.
    EXPECT_EQ(jazzTestChord(0, false, 1, "7", "", 7, -1), QStringLiteral("Bb C E G"));
    EXPECT_EQ(jazzTestChord(0, false, 1, "", "", 2), QStringLiteral("D C E G"));
    EXPECT_EQ(jazzTestChord(0, false, 1, "", "", 6, -1), QStringLiteral("Ab C E G"));
    // With five members a foreign bass is ignored.
    EXPECT_EQ(jazzTestChord(0, false, 1, "9", "", 4), QStringLiteral("C E G Bb D"));
    // No root, or a root outside the scale: no chord.
    EXPECT_EQ(jazzTestChord(0, false, 0, "7"), QString());
    EXPECT_EQ(jazzTestChord(0, false, 8, "7"), QString());
    EXPECT_EQ(jazzTestChord(0, false, -1, "7"), QString());

    // The tones stay listed from the root, C E G as degrees 1, 3 and 5, even though E is in the
    // bass; the bass is recorded separately as degree 3.
    InterpretationJazz cOverE;
    cOverE.baseDegree = 1;
    cOverE.bassDegree = 3;
    HarmonyData record;
    cOverE.toHarmony(&record, Key());
    EXPECT_EQ(record.base, 0);
    EXPECT_EQ(record.bassDegree, 3);
    EXPECT_EQ(record.bassAlteration, 0);
    EXPECT_EQ(record.tones, (QVector<QPair<int, int>>{{1, 0}, {3, 0}, {5, 0}}));
}

TEST(Jazz, TheNameRaisesItsSuffixesAndPutsTheBassOnTheBaseline)
{
    const QFont font = harmonytest::symbolFont();
    const QFont small = harmonytest::smallOf(font);
    InterpretationJazz j;
    j.baseDegree = 1;
    j.info1 = QStringLiteral("m7");
    j.info2 = QStringLiteral("b5");
    j.bassDegree = 3;
    j.bassAlteration = -1;
    std::unique_ptr<MusicMultiString> text(j.createText(font));
    // The expected positions are computed from measured text, because the widths depend on the
    // font. Each part starts 20 units right of the edge reached so far.
    const QRectF root = harmonytest::textBounds(font, QStringLiteral("C"));
    const double x1 = root.right() + 20;
    const QRectF first = harmonytest::textBounds(small, QStringLiteral("m7")).translated(x1, -160);
    // The union matters: the next part must clear the rightmost edge of everything drawn before
    // it, not only that of its direct neighbour.
    const double x2 = (root | first).right() + 20;
    const QRectF second = harmonytest::textBounds(small, QStringLiteral("b5")).translated(x2, -160);
    const double x3 = (root | first | second).right() + 20;
    // Both suffixes are raised by 160 and the bass returns to height 0. It is degree 3 lowered by
    // one in C, hence "/Eb".
    EXPECT_EQ(harmonytest::pieces(*text),
              (QStringList{at("C", 0, 0), at("m7", x1, -160), at("b5", x2, -160), at("/Eb", x3, 0)}));
    EXPECT_EQ(text->piece(1)->pixelSize(), 240);

    // Spelled in the interpretation's own key.
    InterpretationJazz sharpKey;
    // createText receives only a font, so the six sharps can come from nowhere but the
    // interpretation itself.
    sharpKey.keyFifths = 6;
    sharpKey.baseDegree = 7;
    std::unique_ptr<MusicMultiString> e(sharpKey.createText(font));
    EXPECT_EQ(harmonytest::pieces(*e), QStringList{at("E#", 0, 0)});

    // Zero, a degree above 7 and a negative one all end in the same placeholder.
    for (int degree : {0, 8, -3}) {
        InterpretationJazz none;
        none.baseDegree = degree;
        std::unique_ptr<MusicMultiString> t(none.createText(font));
        EXPECT_EQ(harmonytest::pieces(*t), QStringList{at("!", 0, 0)}) << degree;
    }
}
