/*
 * Checks the harmony record on its own, without a score: its empty state, how it stores
 * interpretations, how it is cloned, and how chord tones become root, bass and degrees. The small
 * builders below supply chord arrays, degree lists and jazz interpretations to the tests. Records
 * hold a source interpretation and possibly another one in front of it, and the order matters
 * because the symbol text is drawn from the front one. Roots are counted in fifths from C, while
 * tones are degrees with an alteration against the major scale.
 */
#include "HarmonyTestSupport.h"

#include "base/Interval.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationFiguredBass.h"
#include "harmony/InterpretationFunctionTheory.h"
#include "harmony/InterpretationJazz.h"
#include "harmony/InterpretationRomanNumeral.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VezEdaviv;

namespace {

// Fills the arrays from (step, alteration) pairs, with step 0 for C up to 6 for B. Member codes go
// by position and not by musical function: for C E A the A gets code 5 although it is the root of
// A minor. At most five notes may be passed, since there are five codes; entries not passed keep
// what ChordTones sets itself.
ChordTones harmonyDataTones(std::initializer_list<std::pair<int, int>> notes)
{
    ChordTones t;
    int i = 0;
    static const quint8 codes[5] = {1, 3, 5, 7, 9};
    for (const auto& n : notes) {
        t.steps[i] = n.first;
        t.alterations[i] = n.second;
        t.members[i] = codes[i];
        ++i;
    }
    return t;
}

QVector<QPair<int, int>> harmonyDataPairs(std::initializer_list<std::pair<int, int>> tones)
{
    QVector<QPair<int, int>> out;
    for (const auto& t : tones)
        out.append(qMakePair(t.first, t.second));
    return out;
}

// Returns a bare pointer that the tests hand straight to setInterpretation and never delete
// themselves.
InterpretationJazz* harmonyDataJazz(int degree)
{
    auto* j = new InterpretationJazz;
    j->baseDegree = degree;
    return j;
}

} // namespace

TEST(HarmonyData, AFreshRecordHasNoChordNoInterpretationAndAnEmptyText)
{
    HarmonyData record;
    EXPECT_EQ(record.base, 0);
    EXPECT_EQ(record.bassDegree, 0);
    EXPECT_EQ(record.bassAlteration, 0);
    EXPECT_TRUE(record.tones.isEmpty());
    EXPECT_TRUE(record.interpretations().isEmpty());
    EXPECT_EQ(record.sourceInterpretation, HarmonyNone);
    EXPECT_EQ(record.sourceInterpretationObject(), nullptr);
    // An empty record still gives a text object, one without pieces, so callers need no null check
    // here; the caller deletes it.
    std::unique_ptr<MusicMultiString> text(record.createText(harmonytest::symbolFont()));
    EXPECT_EQ(text->pieceCount(), 0);
    EXPECT_TRUE(text->bounds().isNull());
}

TEST(HarmonyData, SetInterpretationKeepsTheSourceAndAtMostOneInFront)
{
    HarmonyData record;
    auto* x = new InterpretationFunctionTheory;
    record.setInterpretation(x, true);
    EXPECT_EQ(record.interpretations(), (QVector<HarmonyInterpretation*>{x}));
    EXPECT_EQ(record.sourceInterpretation, HarmonyFunctional);

    // Replacing a lone source: the new one becomes the source.
    auto* y = new InterpretationRomanNumeral;
    record.setInterpretation(y, true);
    EXPECT_EQ(record.interpretations(), (QVector<HarmonyInterpretation*>{y}));
    EXPECT_EQ(record.sourceInterpretation, HarmonyRomanNumeral);

    // Shown in front of the source, which stays the source: [Y, X].
    auto* x2 = harmonyDataJazz(1);
    HarmonyData shown;
    shown.setInterpretation(x2, true);
    auto* y2 = new InterpretationFunctionTheory;
    // Function 1 is drawn as "T", which lets the text check below tell this interpretation from
    // the jazz one behind it.
    y2->function = 1;
    shown.setInterpretation(y2, false);
    EXPECT_EQ(shown.interpretations(), (QVector<HarmonyInterpretation*>{y2, x2}));
    EXPECT_EQ(shown.sourceInterpretation, HarmonyJazz);
    EXPECT_EQ(shown.sourceInterpretationObject(), x2);
    std::unique_ptr<MusicMultiString> text(shown.createText(harmonytest::symbolFont()));
    ASSERT_EQ(text->pieceCount(), 1);
    EXPECT_EQ(harmonytest::pieceText(text->piece(0)), QStringLiteral("T"));

    // A third one replaces the shown one, not the source: [Z, X].
    auto* z = new InterpretationFiguredBass;
    shown.setInterpretation(z, false);
    EXPECT_EQ(shown.interpretations(), (QVector<HarmonyInterpretation*>{z, x2}));
    EXPECT_EQ(shown.sourceInterpretation, HarmonyJazz);

    // Setting the source again without replace drops the shown one.
    shown.setInterpretation(x2, false);
    EXPECT_EQ(shown.interpretations(), (QVector<HarmonyInterpretation*>{x2}));

    // The shown one set again with replace survives and becomes the source.
    auto* w = new InterpretationFunctionTheory;
    shown.setInterpretation(w, false);
    // The pointer set here is already in the list, as [W, X]. Replacing must therefore drop only X
    // and keep W alive, even though W is both the old front entry and the new source.
    shown.setInterpretation(w, true);
    EXPECT_EQ(shown.interpretations(), (QVector<HarmonyInterpretation*>{w}));
    EXPECT_EQ(shown.sourceInterpretation, HarmonyFunctional);

    // Null is never entered.
    shown.setInterpretation(nullptr, true);
    EXPECT_EQ(shown.interpretations().size(), 1);
}

TEST(HarmonyData, CloneCopiesTheChordAndEveryInterpretation)
{
    HarmonyData record;
    record.base = -2;
    record.bassDegree = 3;
    record.bassAlteration = -1;
    record.tones = harmonyDataPairs({{1, 0}, {3, -1}, {5, 0}});
    auto* source = harmonyDataJazz(2);
    source->info1 = QStringLiteral("m7");
    record.setInterpretation(source, true);
    // Puts the Roman numeral in front, giving [Roman, jazz]. The source kind is then not the kind
    // of the first entry, so the clone has to carry it over separately.
    record.setInterpretation(new InterpretationRomanNumeral, false);

    std::unique_ptr<HarmonyData> copy(record.Clone());
    EXPECT_EQ(copy->base, -2);
    EXPECT_EQ(copy->bassDegree, 3);
    EXPECT_EQ(copy->bassAlteration, -1);
    EXPECT_EQ(copy->tones, record.tones);
    EXPECT_EQ(copy->sourceInterpretation, HarmonyJazz);
    ASSERT_EQ(copy->interpretations().size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Different addresses but equal kinds at each place: the clone is deep and keeps the
        // order.
        EXPECT_NE(copy->interpretations().at(i), record.interpretations().at(i));
        EXPECT_EQ(copy->interpretations().at(i)->type(), record.interpretations().at(i)->type());
    }
    auto* copied = dynamic_cast<InterpretationJazz*>(copy->sourceInterpretationObject());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->info1, QStringLiteral("m7"));
    EXPECT_EQ(copied->baseDegree, 2);
    // The copy lives on alone.
    copy.reset();
    // Reads the original after the copy has been destroyed, which would touch freed memory if the
    // two shared an interpretation.
    EXPECT_EQ(static_cast<InterpretationJazz*>(record.sourceInterpretationObject())->info1, QStringLiteral("m7"));
}

// The root is a count of fifths from C: A is 3 (C G D A), B flat is -2 (C F Bb) and F sharp is 6.
// Alterations are relative to the major scale on the root, so the C in A minor is degree 3 with
// -1, and a minor seventh is degree 7 with -1.
TEST(HarmonyData, BuildTonesTakesRootBassAndTonesFromTheArrays)
{
    struct Case
    {
        const char* name;
        ChordTones withoutBass;
        ChordTones withBass;
        int base, bassDegree, bassAlteration;
        QVector<QPair<int, int>> tones;
    };
    const Case cases[] = {
        {"C major", harmonyDataTones({{0, 0}, {2, 0}, {4, 0}}), harmonyDataTones({{0, 0}, {2, 0}, {4, 0}}), 0, 1, 0,
         harmonyDataPairs({{1, 0}, {3, 0}, {5, 0}})},
        {"A minor over C", harmonyDataTones({{5, 0}, {0, 0}, {2, 0}}), harmonyDataTones({{0, 0}, {2, 0}, {5, 0}}), 3, 3, -1,
         harmonyDataPairs({{1, 0}, {3, -1}, {5, 0}})},
        {"B flat", harmonyDataTones({{6, -1}, {1, 0}, {3, 0}}), harmonyDataTones({{6, -1}, {1, 0}, {3, 0}}), -2, 1, 0,
         harmonyDataPairs({{1, 0}, {3, 0}, {5, 0}})},
        {"F sharp minor seventh", harmonyDataTones({{3, 1}, {5, 0}, {0, 1}, {2, 0}}),
         harmonyDataTones({{3, 1}, {5, 0}, {0, 1}, {2, 0}}), 6, 1, 0, harmonyDataPairs({{1, 0}, {3, -1}, {5, 0}, {7, -1}})},
        // C E G over D: the bass is no chord tone, so the arrays with bass
        // give the root and the tones.
        {"bass no chord tone", harmonyDataTones({{0, 0}, {2, 0}, {4, 0}}), harmonyDataTones({{1, 0}, {0, 0}, {2, 0}, {4, 0}}), 2,
         1, 0, harmonyDataPairs({{1, 0}, {7, -1}, {2, 0}, {4, 0}})},
    };
    // In the last case D becomes the root, 2 fifths up, because it stands first in the array with
    // bass. C is then its minor seventh (7, -1), E its second and G its fourth, listed in array
    // order and not sorted by degree.
    for (const Case& c : cases) {
        HarmonyData record;
        // A leftover tone is planted first, so the comparison fails if buildTones appends to the
        // list instead of starting it afresh.
        record.tones = harmonyDataPairs({{2, 1}});
        HarmonyInterpretation::buildTones(&record, c.withoutBass, c.withBass);
        EXPECT_EQ(record.base, c.base) << c.name;
        EXPECT_EQ(record.bassDegree, c.bassDegree) << c.name;
        EXPECT_EQ(record.bassAlteration, c.bassAlteration) << c.name;
        EXPECT_EQ(record.tones, c.tones) << c.name;
    }

    // An empty chord leaves the record without root, bass and tones.
    HarmonyData record;
    record.base = 4;
    record.bassDegree = 2;
    record.tones = harmonyDataPairs({{1, 0}});
    HarmonyInterpretation::buildTones(&record, ChordTones(), ChordTones());
    EXPECT_EQ(record.base, 0);
    EXPECT_EQ(record.bassDegree, 0);
    EXPECT_TRUE(record.tones.isEmpty());
}

// Names must match exactly, including case and trailing blanks. The number 5 is the answer for a
// name that matches no kind; it has no name of its own and nothing can be created from it, the
// same as numbers outside the range.
TEST(HarmonyData, KindNamesAreExactAndUnknownNamesGiveNone)
{
    const struct
    {
        const char* name;
        int type;
    } cases[] = {
        {"functional", 0}, {"romanNumeral", 1}, {"degrees", 2}, {"jazz", 3}, {"figuredBass", 4},
        {"", 5},           {"Jazz", 5},         {"roman", 5},   {"jazz ", 5}, {"FUNCTIONAL", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interpretationTypeFromName(QString::fromLatin1(c.name)), c.type) << c.name;
    for (int type = 0; type <= 4; ++type) {
        EXPECT_EQ(interpretationTypeFromName(interpretationTypeName(type)), type);
        std::unique_ptr<HarmonyInterpretation> made(createInterpretation(type));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type(), type);
        // Each new interpretation starts with this placeholder text, which the score tests expect
        // to see for values that cannot be shown.
        EXPECT_EQ(made->emptyText, QStringLiteral("!"));
    }
    for (int type : {5, -1, 6, 100}) {
        EXPECT_TRUE(interpretationTypeName(type).isEmpty()) << type;
        EXPECT_EQ(createInterpretation(type), nullptr) << type;
    }
}

// The semitones are those of the major-scale degree plus the alteration: degree 7 is 11 semitones,
// so -1 gives 10 and -2 gives 9.
TEST(HarmonyData, TonesAsIntervals)
{
    const struct
    {
        int degree, alteration;
        int semitones;
    } cases[] = {
        {1, 0, 0}, {3, -1, 3}, {3, 0, 4}, {5, 0, 7}, {5, -1, 6}, {5, 1, 8}, {7, -1, 10}, {7, -2, 9}, {2, 0, 2},
        {4, 1, 6}, {6, -1, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HarmonyData::intervalOf(c.degree, c.alteration).Chromatic(), c.semitones)
            << c.degree << " " << c.alteration;
}
