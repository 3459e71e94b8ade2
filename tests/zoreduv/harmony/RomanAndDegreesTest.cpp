/*
 * Checks the two interpretations that name a chord by its scale degree. Both are converted by
 * functionParameters into a FunctionChord, which buildChord turns into tones; the tables compare
 * the spelled tones, so they cover the conversion and the building together. Other tests look at
 * the parameters themselves, at the record filled for a key, and at the pieces and positions of
 * the drawn symbol. Input without a matching chord is expected to give no tones, and a degree that
 * cannot be drawn gives the placeholder.
 */
#include "HarmonyTestSupport.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationDegrees.h"
#include "harmony/InterpretationRomanNumeral.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VezEdaviv;
using harmonytest::at;
using harmonytest::spell;

namespace {

// "without bass / with bass" of function-theory parameters in a key.
QString romanDegreesChordOf(const FunctionChord& chord, int fifths, bool minor)
{
    // The copy without bass shows which tones the chord has, and the second build shows what the
    // bass does to their order. V7 in third inversion gives "G B D F / F G B D". If neither build
    // yields tones, only " / " is left.
    FunctionChord rootPosition = chord;
    rootPosition.bass = 0;
    ChordTones a;
    ChordTones b;
    buildChord(fifths, minor, rootPosition, &a);
    buildChord(fifths, minor, chord, &b);
    return spell(a) + QStringLiteral(" / ") + spell(b);
}

using RomanPtr = std::shared_ptr<InterpretationRomanNumeral>;
using DegreesPtr = std::shared_ptr<InterpretationDegrees>;

// The arguments follow the order of the assignments below, and a trailing 0 leaves a field unset.
// "shortened" is no parameter; a test that needs it sets it afterwards. Shared pointers are used
// because the tables and braced lists copy their elements.
RomanPtr romanOf(int degree, int alteration = 0, int third = 0, int inversion = 0, int add1 = 0,
                                 int alter1 = 0, int add2 = 0, int alter2 = 0)
{
    RomanPtr r = std::make_shared<InterpretationRomanNumeral>();
    r->degree = degree;
    r->alteration = alteration;
    r->alterationThird = third;
    r->inversion = inversion;
    r->add1 = add1;
    r->alter1 = alter1;
    r->add2 = add2;
    r->alter2 = alter2;
    return r;
}

// After the degree and its third come three pairs of figure and alteration. A figure of 0 means
// that its slot is empty.
DegreesPtr degreesOf(int degree, int third = 0, int add1 = 0, int alter1 = 0, int add2 = 0, int alter2 = 0,
                              int add3 = 0, int alter3 = 0)
{
    DegreesPtr d = std::make_shared<InterpretationDegrees>();
    d->degree = degree;
    d->alterationThird = third;
    d->add1 = add1;
    d->alter1 = alter1;
    d->add2 = add2;
    d->alter2 = alter2;
    d->add3 = add3;
    d->alter3 = alter3;
    return d;
}

} // namespace

TEST(RomanNumerals, NumeralsBecomeFunctionChords)
{
    // All rows use the key without accidentals, so C major or A minor. An altered numeral moves
    // only its root: flat III is Eb G B, not Eb G Bb. In minor, V has the raised third G# without
    // being asked for it. The last four rows, with a degree, inversion or alteration out of range,
    // yield no tones.
    const struct
    {
        const char* name;
        RomanPtr numeral;
        bool minor;
        const char* chord;
    } cases[] = {
        {"I", romanOf(1), false, "C E G / C E G"},
        {"II", romanOf(2), false, "D F A / D F A"},
        {"VI", romanOf(6), false, "A C E / A C E"},
        {"V7", romanOf(5, 0, 0, 0, 7), false, "G B D F / G B D F"},
        {"V7 third inversion", romanOf(5, 0, 0, 3, 7), false, "G B D F / F G B D"},
        {"VII: shortened dominant seventh", romanOf(7), false, "B D F / B D F"},
        {"VII first inversion", romanOf(7, 0, 0, 1), false, "B D F / D F B"},
        {"VII7", romanOf(7, 0, 0, 0, 7), false, "B D F A / B D F A"},
        {"Neapolitan sixth", romanOf(2, -1, 0, 1), false, "F Ab Db / F Ab Db"},
        {"flat III: the numeral alters only its root", romanOf(3, -1), false, "Eb G B / Eb G B"},
        {"flat VI", romanOf(6, -1), false, "Ab C E / Ab C E"},
        {"flat VII", romanOf(7, -1), false, "Bb D F / Bb D F"},
        {"IV with lowered third", romanOf(4, 0, -1), false, "F Ab C / F Ab C"},
        {"II with raised third", romanOf(2, 0, 1), false, "D F# A / D F# A"},
        {"I with lowered seventh", romanOf(1, 0, 0, 0, 7, -1), false, "C E G Bb / C E G Bb"},
        {"I6/4", romanOf(1, 0, 0, 2), false, "C E G / G C E"},
        {"i in A minor", romanOf(1), true, "A C E / A C E"},
        {"III in A minor", romanOf(3), true, "C E G / C E G"},
        {"iv in A minor", romanOf(4), true, "D F A / D F A"},
        {"V in A minor", romanOf(5), true, "E G# B / E G# B"},
        {"VII in A minor", romanOf(7), true, "G B D / G B D"},
        {"ii (diminished) in A minor", romanOf(2), true, "B D F / B D F"},
        {"degree 8", romanOf(8), false, " / "},
        {"degree 0", romanOf(0), false, " / "},
        {"inversion 5", romanOf(1, 0, 0, 5), false, " / "},
        {"root alteration 2", romanOf(1, 2), false, " / "},
    };
    // The mode has to be passed on because the same numeral differs by it: 7 is B D F in C major
    // but G B D in A minor.
    for (const auto& c : cases)
        EXPECT_EQ(romanDegreesChordOf(c.numeral->functionParameters(c.minor), 0, c.minor), QString::fromLatin1(c.chord)) << c.name;
}

TEST(RomanNumerals, TheConversionNamesItsFunctionTheoryParameters)
{
    // VII is G7 without its root, leaving B D F. The bass still counts from the omitted G, so the
    // first inversion, with D lowest, has bass 5.
    FunctionChord vii = romanOf(7, 0, 0, 1)->functionParameters(false);
    EXPECT_EQ(vii.function, 3);
    EXPECT_TRUE(vii.shortened);
    EXPECT_EQ(vii.add1, 7);
    EXPECT_EQ(vii.bass, 5);

    // Here the bass counts from F and not from the root Db: bass 3 is Ab, the lowest tone of the
    // second inversion.
    FunctionChord neapolitan = romanOf(2, -1, 0, 2)->functionParameters(false);
    EXPECT_EQ(neapolitan.function, 5);
    EXPECT_EQ(neapolitan.add1, 15);
    EXPECT_EQ(neapolitan.bass, 3);

    // Function 4 with parallel 1 stands for Eb G Bb; the added 5 raised by one turns Bb into B,
    // which gives the Eb G B of the table above.
    FunctionChord flatThree = romanOf(3, -1)->functionParameters(false);
    EXPECT_EQ(flatThree.function, 4);
    EXPECT_EQ(flatThree.parallel, 1);
    EXPECT_EQ(flatThree.add1, 5);
    EXPECT_EQ(flatThree.alter1, 1);

    // A sus4 records the fourth, and the first inversion then stands on it.
    FunctionChord sus = romanOf(5, 0, 0, 1, 4)->functionParameters(false);
    EXPECT_EQ(sus.add1, 4);
    EXPECT_EQ(sus.bass, 4);
    // C takes the place of the third B, so the first inversion has C at the bottom.
    EXPECT_EQ(romanDegreesChordOf(sus, 0, false), QStringLiteral("G C D / C D G"));
}

TEST(RomanNumerals, ToHarmonyUsesTheKey)
{
    RomanPtr v7 = romanOf(5, 0, 0, 0, 7);
    HarmonyData record;
    v7->toHarmony(&record, Key(Key::NEUTRAL + 2)); // D major: A C# E G
    // The base counts fifths from C, and A is three fifths up (G, D, A). Alterations are measured
    // against the major scale on the root: the seventh of A would be G#, so G is stored as {7,
    // -1}.
    EXPECT_EQ(record.base, 3);
    EXPECT_EQ(record.bassDegree, 1);
    EXPECT_EQ(record.tones, (QVector<QPair<int, int>>{{1, 0}, {3, 0}, {5, 0}, {7, -1}}));
}

TEST(RomanNumerals, TheSymbolSetsItsMarksAroundTheNumeral)
{
    const QFont font = harmonytest::symbolFont();
    const QFont small = harmonytest::smallOf(font);

    std::unique_ptr<MusicMultiString> empty(romanOf(0)->createText(font));
    EXPECT_EQ(harmonytest::pieces(*empty), QStringList{at("!", 0, 0)});
    // A wrong inversion or an alteration without a degree is treated like a wrong degree: the
    // whole symbol becomes the placeholder, not just the faulty part.
    for (const RomanPtr& foreign : {romanOf(8), romanOf(1, 0, 0, 5), romanOf(-1), romanOf(0, 1)}) {
        std::unique_ptr<MusicMultiString> t(foreign->createText(font));
        EXPECT_EQ(harmonytest::pieces(*t), QStringList{at("!", 0, 0)}) << foreign->degree;
    }

    RomanPtr flatThree = romanOf(3, -1, 0, 1, 7, -1);
    std::unique_ptr<MusicMultiString> t(flatThree->createText(font));
    // Only the numeral counts for the right-hand column, since the flat stands to its left at
    // -120. The first inversion appears as "b" below, the lowered seventh as "7>" above.
    const double x = harmonytest::textBounds(font, QStringLiteral("III")).right() + 20;
    EXPECT_EQ(harmonytest::pieces(*t), (QStringList{at("III", 0, 0), at(QString(QChar(0x266D)), -120, -160),
                                                    at("b", x, 160), at("7>", x, -160)}));
    // The flat is a glyph run of the music font, sized for the small font.
    EXPECT_EQ(t->piece(1)->glyphIndex(), QVector<int>{0});
    // The piece reports the Unicode flat as its text, but the run that is drawn holds the music
    // font's own character. The size is 1.3 times the small font's 240, so 312.
    EXPECT_EQ(t->piece(1)->runs(), QStringList{QString(QChar(0xF051))});
    EXPECT_EQ(t->piece(1)->runFonts().at(0).pixelSize(), qRound(1.3 * 240));

    // With an altered third the added intervals move up one step.
    RomanPtr four = romanOf(4, 0, 1, 4, 6, 1, 4);
    four->shortened = true;
    // The raised third takes the place at -160 that the first interval has otherwise. The
    // intervals follow in steps of 200, at -360 and -560; "<" marks the raised one, and inversion
    // 4 is the letter "e".
    std::unique_ptr<MusicMultiString> f(four->createText(font));
    const QRectF numeral = harmonytest::textBounds(font, QStringLiteral("IV"));
    const double x4 = numeral.right() + 20;
    EXPECT_EQ(harmonytest::pieces(*f), (QStringList{at("IV", 0, 0), at(QString(QChar(0x266F)), x4, -160),
                                                    at("e", x4, 160), at("6<", x4, -360), at("4", x4, -560)}));
    // With "shortened" set, the bounds must reach at least 15 units past the numeral on every
    // side.
    EXPECT_TRUE(f->bounds().contains(numeral.adjusted(-15, -15, 15, 15)));
    EXPECT_TRUE(four->isShortened());
    EXPECT_EQ(f->piece(2)->pixelSize(), small.pixelSize());
}

TEST(Degrees, DegreesFindTheirFunctionByRuleOrTable)
{
    // Degrees 1 to 7 are the upper-case numerals and 8 to 14 the lower-case ones, so 13 is vi and
    // 8 is i. Figures may name an inversion instead of an added tone: on V, 6/5 puts B in the
    // bass, 4/3 puts D and 2 puts F, all of G B D F. A degree or combination without a rule gives
    // no tones.
    const struct
    {
        const char* name;
        DegreesPtr degree;
        bool minor;
        const char* chord;
    } cases[] = {
        {"I", degreesOf(1), false, "C E G / C E G"},
        {"V 6/4", degreesOf(5, 0, 6, 0, 4), false, "G B D / D G B"},
        {"V 4/6 in any order", degreesOf(5, 0, 4, 0, 6), false, "G B D / D G B"},
        {"vi", degreesOf(13), false, "A C E / A C E"},
        {"v in major", degreesOf(12), false, "G Bb D / G Bb D"},
        {"V7", degreesOf(5, 0, 7), false, "G B D F / G B D F"},
        {"V 6/5", degreesOf(5, 0, 6, 0, 5), false, "G B D F / B D F G"},
        {"V 4/3", degreesOf(5, 0, 4, 0, 3), false, "G B D F / D F G B"},
        {"V 2", degreesOf(5, 0, 2), false, "G B D F / F G B D"},
        {"II alone has no rule in major", degreesOf(2), false, " / "},
        {"III 5b/1b: tP", degreesOf(3, 0, 5, -1, 1, -1), false, "Eb G Bb / Eb G Bb"},
        {"II with raised third: DD", degreesOf(2, 1), false, "D F# A / D F# A"},
        {"II 6#/4: DD over its fifth", degreesOf(2, 0, 6, 1, 4), false, "D F# A / A D F#"},
        {"III with raised third: D of Tp", degreesOf(3, 1, 7), false, "E G# B D / E G# B D"},
        {"VII: shortened dominant seventh", degreesOf(7), false, "B D F / B D F"},
        {"V9", degreesOf(5, 0, 9), false, "G B D F A / G B D F A"},
        {"II 6b/3b: Neapolitan", degreesOf(2, 0, 6, -1, 3, -1), false, "F Ab Db / F Ab Db"},
        {"V with lowered third has no rule", degreesOf(5, -1), false, " / "},
        {"three figures, no rule", degreesOf(1, 0, 6, 0, 4, 0, 2), false, " / "},
        {"i in A minor", degreesOf(8), true, "A C E / A C E"},
        {"III in A minor", degreesOf(3), true, "C E G / C E G"},
        {"II 5#/3# in A minor", degreesOf(2, 0, 5, 1, 3, 1), true, "B D# F# / B D# F#"},
        {"II in A minor: the diminished chord", degreesOf(2), true, "B D F / B D F"},
        {"V 9/7 raised third in A minor", degreesOf(5, 1, 9, 0, 7), true, "E G# B D F# / E G# B D F#"},
        {"degree 0", degreesOf(0), false, " / "},
        {"degree 15", degreesOf(15), false, " / "},
    };
    // The mode decides whether a rule exists at all: II without figures yields nothing in major
    // but B D F in minor.
    for (const auto& c : cases)
        EXPECT_EQ(romanDegreesChordOf(c.degree->functionParameters(c.minor), 0, c.minor), QString::fromLatin1(c.chord)) << c.name;
}

TEST(Degrees, TheSymbolStacksItsFiguresAfterTheNumeral)
{
    const QFont font = harmonytest::symbolFont();

    // Degree 11 is the lower-case iv. Its figures share one x position and climb by 200 from -160.
    DegreesPtr iv = degreesOf(11, 0, 6, 0, 4);
    std::unique_ptr<MusicMultiString> t(iv->createText(font));
    const double x = harmonytest::textBounds(font, QStringLiteral("iv")).right() + 20;
    EXPECT_EQ(harmonytest::pieces(*t), (QStringList{at("iv", 0, 0), at("6", x, -160), at("4", x, -360)}));

    // The altered third stands on the baseline and pushes the figures right.
    DegreesPtr v = degreesOf(5, 1, 7, -1, 0, 0, 3, 1);
    std::unique_ptr<MusicMultiString> s(v->createText(font));
    // The second figure is 0 and makes no piece, so numeral, third and two figures add up to four.
    // This must hold before piece 1 is used below.
    ASSERT_EQ(s->pieceCount(), 4);
    const double sharpX = harmonytest::textBounds(font, QStringLiteral("V")).right() + 20;
    // A piece's bounds are relative to the piece, so its offset is added before the right edge is
    // taken.
    const double figuresX = s->piece(1)->bounds().translated(s->pieceOffset(1)).right() + 20;
    const QString flat(QChar(0x266D));
    const QString sharp(QChar(0x266F));
    // The empty second slot keeps its row: the third figure stands at -560 and not at -360.
    EXPECT_EQ(harmonytest::pieces(*s), (QStringList{at("V", 0, 0), at(sharp, sharpX, 0), at("7" + flat, figuresX, -160),
                                                    at("3" + sharp, figuresX, -560)}));

    // The last valid degree is 14, so 15 is the first one past the end.
    for (int degree : {0, 15, -2}) {
        std::unique_ptr<MusicMultiString> p(degreesOf(degree)->createText(font));
        EXPECT_EQ(harmonytest::pieces(*p), QStringList{at("!", 0, 0)}) << degree;
    }
}
