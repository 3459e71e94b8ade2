/*
 * Checks tempo lists and chord transposition, mostly by running tables of inputs through the model
 * functions and comparing the complete result. Tempo values go through SetTempo on a rest, and
 * writeTempoAttribute then turns such lists into XML text. Chords are parsed from short text
 * tokens, where the number is a diatonic step with 0 as C and # or b sets the alteration. The
 * Can... queries are checked against the Transpose... calls that change the heads. The last tests
 * cover head shape lookups and the placing of augmentation dots.
 */
#include "ScoreText.h"

#include "base/Interval.h"
#include "fileformat/XmlNode.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/TempoMarks.h"

#include <memory>

#include <gtest/gtest.h>

using scoretext::pitchesOf;

TEST(TempoMarksTest, SetTempoClampsAndTrims)
{
    struct Step { int index; float value; bool clamped; QVector<float> after; };
    // The steps build on one another, so their order matters. Writing index 2 into {96} pads index
    // 1 with 0 and clamps 800 to 720; writing 0 there next trims both trailing zeros and leaves
    // {96}. Zero means no tempo and is not reported as clamped, while -3 becomes 10.
    const Step steps[] = {
        {0, 5.0f, true, {10.0f}},
        {0, -3.0f, true, {10.0f}},
        {0, 96.0f, false, {96.0f}},
        {2, 800.0f, true, {96.0f, 0.0f, 720.0f}},
        {2, 0.0f, false, {96.0f}},
        {0, 0.0f, false, {}},
        {1, 10.0f, false, {0.0f, 10.0f}},
        {1, 720.0f, false, {0.0f, 720.0f}},
    };
    Rest rest(2, 0);
    for (const Step& s : steps) {
        EXPECT_EQ(rest.SetTempo(s.index, s.value), s.clamped) << s.index << " " << s.value;
        EXPECT_EQ(rest.tempo, s.after) << s.index << " " << s.value;
    }
    rest.tempo = {96.0f, 60.0f};
    // An index past the end gives the last entry, here 60; an empty list gives 0.
    EXPECT_EQ(rest.Tempo(5), 60.0f);
    EXPECT_EQ(rest.Tempo(0), 96.0f);
    EXPECT_EQ(rest.NTempos(), 2);
    rest.tempo.clear();
    EXPECT_EQ(rest.Tempo(0), 0.0f);
}

TEST(TempoMarksTest, AttributeTextRoundsToHundredths)
{
    struct Row { QVector<float> tempo; const char* text; };
    // Trailing zeros are dropped after rounding, so 59.996 becomes 60 and 88.104 becomes 88.1. A
    // zero inside the list is still written, which keeps later entries at their index.
    const Row rows[] = {
        {{120.0f, 72.5f, 60.25f}, "120 72.5 60.25"},
        {{59.996f}, "60"},
        {{10.0f}, "10"},
        {{720.0f, 0.0f, 99.99f}, "720 0 99.99"},
        {{88.104f}, "88.1"},
        {{33.335f}, "33.34"},
    };
    for (const Row& row : rows) {
        XmlNode node = XmlNode::createTopNode("chord");
        writeTempoAttribute(node, row.tempo);
        EXPECT_STREQ(node.getAttribute("tempo"), row.text);
    }
    XmlNode node = XmlNode::createTopNode("system");
    writeTempoAttribute(node, {});
    EXPECT_FALSE(node.hasAttribute("tempo"));
    writeTempoAttribute(node, {100.0f});
    // A second write replaces the attribute instead of adding another.
    writeTempoAttribute(node, {90.0f});
    EXPECT_STREQ(node.getAttribute("tempo"), "90");
    EXPECT_EQ(node.attributeCount(), 1);
}

TEST(ChordTranspositionTest, ChromaticTable)
{
    struct Row { const char* token; unsigned char key; int semitones; bool ok; QVector<int> pitches; QVector<int> alters; };
    // Key 7 is C major and 8 is G major. The refused row expects the head unchanged.
    const Row rows[] = {
        {"q:0#", 7, -1, true, {0}, {0}},          // C sharp down a semitone: C
        {"q:0", 7, 1, true, {0}, {1}},            // C up: C sharp (black key preference)
        {"q:0,2", 7, 2, true, {1, 3}, {0, 1}},    // C E up a tone: D F sharp
        {"q:0", 8, 12, true, {7}, {0}},           // an octave in G major
        {"q:0", 7, -200, false, {0}, {0}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<NChord> c(scoretext::chord(QString::fromLatin1(row.token)));
        c->key = Key(row.key);
        // The query has to come first, because the next call moves the heads.
        EXPECT_EQ(c->CanTransposeChromatic(row.semitones), row.ok) << row.token;
        EXPECT_EQ(c->TransposeChromatic(row.semitones, false), row.ok) << row.token;
        EXPECT_EQ(pitchesOf(*c), row.pitches) << row.token;
        QVector<int> alters;
        for (int i = 0; i < c->NHeads(); ++i)
            alters << c->heads[i].Alter();
        EXPECT_EQ(alters, row.alters) << row.token;
    }
    // A top head sounding at 120 cannot go up an octave.
    std::unique_ptr<NChord> high(scoretext::chord("q:0"));
    // Searches for the step that sounds at 120 in this clef and key; the assertion below catches a
    // search that ran out. From 120, twelve semitones would reach 132, above the limit of 127,
    // while seven land exactly on it.
    for (int p = 0; p < 63; ++p) {
        high->heads[0].SetPitch(p);
        if (Clef::ChromaticAtLine(high->clef, high->key.Code(), p, 0) == 120)
            break;
    }
    ASSERT_EQ(Clef::ChromaticAtLine(high->clef, high->key.Code(), high->heads[0].Pitch(), 0), 120);
    EXPECT_FALSE(high->CanTransposeChromatic(12));
    EXPECT_TRUE(high->CanTransposeChromatic(7));
}

TEST(ChordTranspositionTest, DiatonicAndIntervalTables)
{
    std::unique_ptr<NChord> c(scoretext::chord("q:62"));
    EXPECT_FALSE(c->CanTransposeDiatonic(2));
    EXPECT_FALSE(c->TransposeDiatonic(2, false));
    EXPECT_EQ(c->heads[0].Pitch(), 62);
    // The sounding pitch must stay within 0 to 127 as well: from 30 in the
    // treble frame (123) two steps up reach 127, three steps 129.
    std::unique_ptr<NChord> mid(scoretext::chord("q:30"));
    EXPECT_TRUE(mid->CanTransposeDiatonic(2));
    EXPECT_FALSE(mid->CanTransposeDiatonic(3));
    EXPECT_TRUE(mid->CanTransposeDiatonic(-2));

    std::unique_ptr<NChord> d(scoretext::chord("q:0,2b"));
    // A diatonic move shifts steps and keeps alterations: C and E flat become F and A flat.
    ASSERT_TRUE(d->TransposeDiatonic(3, false));
    EXPECT_EQ(pitchesOf(*d), (QVector<int>{3, 5}));
    EXPECT_EQ(d->heads[1].Alter(), -1);
    EXPECT_FALSE(d->TransposeDiatonic(-300, true));

    // Apply forms stop at the first head that does not fit, heads already changed stay changed.
    std::unique_ptr<NChord> e(scoretext::chord("q:0,61"));
    // The first head has already moved from 0 to 3 when 61 is refused, so a caller that needs all
    // or nothing must ask CanTransposeDiatonic first.
    EXPECT_FALSE(e->TransposeDiatonic(3, false));
    EXPECT_EQ(e->heads[0].Pitch(), 3);
    EXPECT_EQ(e->heads[1].Pitch(), 61);

    std::unique_ptr<NChord> f(scoretext::chord("q:0,4"));
    const Interval majorThirdUp(2, Interval::MAJOR, true);
    ASSERT_TRUE(f->CanTransposeInterval(majorThirdUp));
    ASSERT_TRUE(f->TransposeInterval(majorThirdUp, false));
    EXPECT_EQ(pitchesOf(*f), (QVector<int>{2, 6}));
    EXPECT_EQ(f->heads[0].Alter(), 0);
    EXPECT_EQ(f->heads[1].Alter(), 0);   // G up a major third: B
    std::unique_ptr<NChord> g(scoretext::chord("q:62"));
    EXPECT_FALSE(g->CanTransposeInterval(majorThirdUp));
}

TEST(ChordTranspositionTest, HeadShapeNamesAndLegacyCodes)
{
    EXPECT_EQ(noteHeadShapeName(0), nullptr);
    EXPECT_STREQ(noteHeadShapeName(1), "diamond");
    EXPECT_STREQ(noteHeadShapeName(6), "none");
    EXPECT_STREQ(noteHeadShapeName(13), "slash");
    EXPECT_STREQ(noteHeadShapeName(17), "filledSquare");
    EXPECT_EQ(noteHeadShapeName(18), nullptr);
    EXPECT_EQ(noteHeadShapeName(-1), nullptr);
    // Several shapes share a code, so the mapping can't be reversed: slash (13) gives 0, just as
    // shape 0 does.
    const int codes[18] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 4, 5, 2, 2, 0, 0, 1, 4, 5};
    for (int shape = 0; shape < 18; ++shape)
        EXPECT_EQ(legacyHeadShapeCode(shape), codes[shape]) << shape;
}

TEST(ChordTranspositionTest, DotsSpreadIntoSpaces)
{
    struct Row { QVector<qint8> positions; bool upBias; QVector<qint8> dots; };
    // Even positions are lines and odd ones spaces, and dots end up on distinct spaces. In {0, 1,
    // 2} the middle head keeps 1 and the top one takes 3, so the lowest must go down to -1 despite
    // the upward bias.
    const Row rows[] = {
        {{0, 1, 2}, true, {-1, 1, 3}},
        {{0, 6}, true, {1, 7}},
        {{0, 2}, true, {1, 3}},
        {{0, 2}, false, {-1, 1}},
        {{1}, false, {1}},
        {{-4, -3}, true, {-5, -3}},
        {{0, 3, 5}, true, {1, 3, 5}},
    };
    for (const Row& row : rows) {
        QVector<qint8> p = row.positions;
        // Works in place on the copy, so the row still holds the input for the failure message.
        spreadDotPositions(p.data(), p.size(), row.upBias);
        EXPECT_EQ(p, row.dots) << row.positions.size() << " heads from " << int(row.positions.first());
    }
}
