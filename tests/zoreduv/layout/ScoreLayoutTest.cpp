/*
 * Checks CScoreLayout and CStaveLayout mostly on layouts built with a null score and changed
 * directly through their public fields. One test goes through a Score and its own layout, because
 * renumbering only becomes visible in the staves of systems that refer to stave layouts by index.
 * The helpers flatten descriptions, brackets and stave indices into vectors, so that one
 * comparison covers contents, count and order together. Brackets, group distances and suppressed
 * staves are all addressed by the position of a stave layout, counted from 0.
 */
#include "layout/CScoreLayout.h"

#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Looks the base text up in the Zoreduv_layout context instead of spelling it out, so that
// expected descriptions follow an installed translation.
std::wstring scoreLayoutUnnamed()
{
    return QCoreApplication::translate("Zoreduv_layout", "unbenannt").toStdWString();
}

QVector<std::wstring> scoreLayoutDescriptions(const CScoreLayout& layout)
{
    QVector<std::wstring> texts;
    for (int i = 0; i < layout.NStaveLayouts(); ++i)
        texts << layout.StaveLayout(i)->description;
    return texts;
}

using ScoreLayoutRanges = QVector<QPair<int, int>>;

// Keeps the stored order and drops the kind, so a comparison fixes which ranges survive and in
// what sequence.
ScoreLayoutRanges scoreLayoutBrackets(const CScoreLayout& layout)
{
    ScoreLayoutRanges ranges;
    for (const LayoutBracket* b : layout.brackets)
        ranges << qMakePair(b->from, b->to);
    return ranges;
}

// A system of the score whose staves use the given stave-layout indices.
void scoreLayoutAddSystem(Score& score, const QVector<int>& indices)
{
    System* system = new System(&score, 0);
    // clear() would only drop the pointers, so staves the constructor may have made are deleted
    // first; the system then holds exactly the staves listed in indices.
    qDeleteAll(system->staves);
    system->staves.clear();
    for (int index : indices) {
        Stave* stave = new Stave(system);
        // The stave keeps its index in eight bits, so values passed in must lie between 0 and 255.
        stave->layoutIndex = quint8(index);
        system->staves.append(stave);
    }
    score.systems.append(system);
}

QVector<int> scoreLayoutStaveIndices(const Score& score, int system)
{
    QVector<int> indices;
    for (int i = 0; i < score.System(system)->NStaves(); ++i)
        indices << score.System(system)->GetStave(i)->layoutIndex;
    return indices;
}

} // namespace

TEST(ScoreLayoutTest, NewLayoutNumbersItsStavesAndDescriptionsBecomeUnique)
{
    CScoreLayout layout(nullptr, 3, 4);
    const std::wstring unnamed = scoreLayoutUnnamed();
    EXPECT_EQ(scoreLayoutDescriptions(layout),
              QVector<std::wstring>({unnamed + L"1", unnamed + L"2", unnamed + L"3"}));
    EXPECT_EQ(layout.unnamedCounter, 3);
    EXPECT_EQ(layout.StaveLayout(0)->top, 4);
    layout.AppendStaveLayout(new CStaveLayout(2));
    // Appending does not number the newcomer: it keeps the bare text, while the three made by the
    // constructor carry 1 to 3.
    EXPECT_EQ(layout.StaveLayout(3)->description, unnamed);
    // The whole description must match; one trailing space is enough to get -1.
    EXPECT_EQ(layout.FindStaveLayout(unnamed + L"2"), 1);
    EXPECT_EQ(layout.FindStaveLayout(unnamed + L"2 "), -1);

    CScoreLayout three(nullptr, 3, 4);
    three.StaveLayout(0)->description = L"X";
    three.StaveLayout(1)->description.clear();
    three.StaveLayout(2)->description = L"X";
    // The first X keeps its text, the empty description at index 1 becomes _2, and the second X
    // gets a 1 appended.
    three.MakeDescriptionsUnique();
    EXPECT_EQ(scoreLayoutDescriptions(three), QVector<std::wstring>({L"X", L"_2", L"X1"}));

    // Taking a stave layout out removes it without deleting it, so the pointer can be handed back
    // at another position with its description intact.
    CStaveLayout* taken = three.TakeStaveLayout(1);
    EXPECT_EQ(three.NStaveLayouts(), 2);
    three.InsertStaveLayout(0, taken);
    EXPECT_EQ(three.StaveLayout(0)->description, L"_2");
    // Three stave layouts are present here, so the result 1 is not the number removed.
    EXPECT_EQ(three.ClearStaves(), 1);
    EXPECT_EQ(three.NStaveLayouts(), 0);
}

TEST(ScoreLayoutTest, BracketsOfOneKindAreNotStoredTwice)
{
    CScoreLayout layout(nullptr, 4, 4);
    layout.SetBracket(1, 3, 2);
    // The range 0 to 2 overlaps the stored 1 to 3 of the same kind, and still only one bracket of
    // kind 2 is left.
    layout.SetBracket(0, 2, 2);
    EXPECT_EQ(layout.brackets.size(), 1);
    // The same range under another kind is a bracket of its own; only equal kinds compete.
    layout.SetBracket(1, 3, 1);
    EXPECT_EQ(layout.brackets.size(), 2);
    // A bracket over a single stave is accepted.
    layout.SetBracket(0, 0, 3);
    ASSERT_EQ(layout.brackets.size(), 3);
    EXPECT_EQ(layout.brackets.at(2)->kind(), 3);
    EXPECT_TRUE(layout.brackets.at(0)->curly);
}

TEST(ScoreLayoutTest, DeletingAndInsertingStaveLayoutsRenumbersBracketsAndStaves)
{
    Score score;
    CScoreLayout& layout = score.layout;
    // Start from an empty layout, so that the four stave layouts appended below get the indices 0
    // to 3 whatever a new Score brings along.
    layout.ClearStaves();
    for (int i = 0; i < 4; ++i)
        layout.AppendStaveLayout(new CStaveLayout(4));
    layout.SetBracket(1, 1, 1);
    layout.SetBracket(1, 3, 2);
    layout.SetBracket(0, 1, 3);
    scoreLayoutAddSystem(score, {0, 1, 2, 3});
    scoreLayoutAddSystem(score, {0, 3});

    layout.DeleteStaves({1});
    EXPECT_EQ(layout.NStaveLayouts(), 3);
    // The bracket 1 to 1 loses its only stave and goes. 1 to 3 shrinks to 1 to 2, and 0 to 1
    // shrinks to 0 to 0.
    EXPECT_EQ(scoreLayoutBrackets(layout), ScoreLayoutRanges({{1, 2}, {0, 0}}));
    // Layout 3 moved down to 2 when layout 1 was deleted, and the stave follows it.
    EXPECT_EQ(scoreLayoutStaveIndices(score, 1), QVector<int>({0, 2}));

    // Two stave layouts go in before index 1, so indices from 1 upwards rise by two: the 2 in
    // system 1 becomes 4.
    layout.InsertStaves(1, 2);
    EXPECT_EQ(layout.NStaveLayouts(), 5);
    EXPECT_EQ(layout.StaveLayout(1)->top, 4);
    EXPECT_EQ(scoreLayoutStaveIndices(score, 1), QVector<int>({0, 4}));
    // The stave that used the deleted layout 1 now shows 0; its caller deletes it.
    EXPECT_EQ(scoreLayoutStaveIndices(score, 0), QVector<int>({0, 0, 3, 4}));

    // An 8-bit stave index allows at most 256 stave layouts.
    layout.InsertStaves(0, 1000);
    // Five stave layouts exist and 1000 are asked for; the insertion is cut at the limit instead
    // of being refused.
    EXPECT_EQ(layout.NStaveLayouts(), CScoreLayout::MaxStaveLayouts);
}

TEST(ScoreLayoutTest, DistancesAndGroupQueries)
{
    CScoreLayout layout(nullptr, 4, 4);
    layout.StaveLayout(1)->group = 3;
    layout.StaveLayout(2)->group = 5;
    // The last stave of the range does not count: 0 to 3 sees the 3 and the 5 of staves 1 and 2,
    // while 0 to 2 sees only the 3.
    EXPECT_EQ(layout.MaxGroupDistance(0, 3), 5);
    EXPECT_EQ(layout.MaxGroupDistance(0, 2), 3);
    EXPECT_EQ(layout.MaxGroupDistance(2, 2), 0);
    // Index 4 is one past the last stave; a range that leaves the layout gives 0, as does the
    // negative start below.
    EXPECT_EQ(layout.MaxGroupDistance(0, 4), 0);
    EXPECT_EQ(layout.MaxGroupDistance(-1, 2), 0);

    layout.systemsTop = 5;
    layout.systemsBetween = 2;
    EXPECT_EQ(layout.SystemsTopDistance(), 5 * 180);
    EXPECT_EQ(layout.SystemsBetweenDistance(), 2 * 180);
    // With this flag off the Single values apply: the top distance is 3 * 160 = 480, and the 2 in
    // systemsBetween no longer counts.
    layout.multiPartByName = false;
    layout.systemsTopSingle = 3;
    layout.normalLineDistSingle = 160;
    EXPECT_EQ(layout.SystemsTopDistance(), 3 * 160);
    EXPECT_EQ(layout.SystemsBetweenDistance(), 0);

    EXPECT_FALSE(layout.AnySuppressedVoices());
    // One suppressed voice on one stave is enough.
    layout.StaveLayout(3)->voiceSuppressed[4] = true;
    EXPECT_TRUE(layout.AnySuppressedVoices());
    layout.SetNewDocBracketFlags();
    EXPECT_FALSE(layout.suppressCurlyBracketsSpanningOneStaff);
    EXPECT_FALSE(layout.suppressBracketsInOneStaffSystems);
    EXPECT_TRUE(layout.suppressBracketsInOneStaffSystemsSingle);
}

// The flag is true while more than one part is left. In the last step before the piano case staves
// 0 and 1 are suppressed, which leaves only stave 2 and turns it false.
TEST(ScoreLayoutTest, SinglePartFlagsCountParts)
{
    CScoreLayout layout(nullptr, 3, 4);
    layout.StaveLayout(0)->suppressSingle = true;
    for (int mode : {1, 2}) {
        layout.UpdateSingleFlag(mode);
        EXPECT_TRUE(layout.SingleFlag(mode)) << "not single-part: " << mode;
    }
    layout.singlePart = true;
    layout.StaveLayout(1)->suppressSingle = true;
    layout.UpdateSingleFlag(1);
    layout.UpdateSingleFlag(2);
    EXPECT_FALSE(layout.SingleFlag(1));
    EXPECT_FALSE(layout.SingleFlag(2));

    // A piano pair in a brace with a pair name counts as one part.
    CScoreLayout piano(nullptr, 3, 4);
    piano.singlePart = true;
    piano.StaveLayout(2)->suppressSingle = true;
    piano.StaveLayout(0)->pairName = L"Klavier";
    // Kind 2 is the brace. With stave 2 suppressed, the braced staves 0 and 1 are all that is
    // left, and the pair name makes them one part.
    piano.SetBracket(0, 1, 2);
    piano.UpdateSingleFlag(2);
    EXPECT_FALSE(piano.SingleFlag(2));
    EXPECT_TRUE(piano.IsNamedPair(0));
    // Only the upper stave of the pair answers true.
    EXPECT_FALSE(piano.IsNamedPair(1));
    piano.StaveLayout(2)->suppressSingle = false;
    // Stave 2 is shown again, so the pair and the flute make two parts.
    piano.StaveLayout(2)->name = L"Flöte";
    piano.UpdateSingleFlag(2);
    EXPECT_TRUE(piano.SingleFlag(2));
    // A text of its own on the lower stave ends the pair, even if it is only an abbreviation.
    piano.StaveLayout(1)->abbrev = L"Pno";
    EXPECT_FALSE(piano.IsNamedPair(0));
}

TEST(ScoreLayoutTest, VisibleVoicesNamesDropSuppressedParts)
{
    // Line breaks and slashes split a name into one part per voice, counted from 0. A name without
    // a separator belongs to the whole stave and stays as it is, even when voice 0 is suppressed.
    const struct {
        const wchar_t* text;
        int suppressedVoice;
        const wchar_t* result;
    } cases[] = {
        {L"A\nB", 1, L"A"},
        {L"A\nB", 0, L"B"},
        {L"Sopran/Alt", 0, L"Alt"},
        {L"Sopran/Alt", 1, L"Sopran"},
        {L"A\nB\nC", 1, L"A\nC"},
        {L"Violine", 0, L"Violine"},
        {L"Violine", 3, L"Violine"},
    };
    for (const auto& c : cases) {
        // A new stave layout for each case, since the suppressed flags would otherwise add up.
        CStaveLayout layout(4);
        layout.voiceSuppressed[c.suppressedVoice] = true;
        EXPECT_EQ(layout.VisibleVoicesName(c.text), std::wstring(c.result)) << c.suppressedVoice;
        EXPECT_TRUE(layout.HasSuppressedVoices());
    }
}

TEST(ScoreLayoutTest, BracketsMapToShownStaves)
{
    CScoreLayout layout(nullptr, 5, 4);
    layout.singlePart = true;
    layout.StaveLayout(2)->suppressSingle = true;
    int from = 1, to = 3;
    // The range is changed in place from stave indices to positions among the shown staves. With
    // stave 2 hidden, staves 1 and 3 are left of 1 to 3, at positions 1 and 2.
    ASSERT_TRUE(layout.MapBracketToVisible(from, to));
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    from = to = 2;
    // No shown stave is left in the range, so there is nothing to draw a bracket over.
    EXPECT_FALSE(layout.MapBracketToVisible(from, to));
    layout.singlePart = false;
    // Set again because the call before took both variables by reference.
    from = to = 2;
    // suppressSingle hides a stave only while singlePart is set, so the range now maps to itself.
    EXPECT_TRUE(layout.MapBracketToVisible(from, to));
    EXPECT_EQ(from, 2);
}

TEST(ScoreLayoutTest, NameWidthsMeasureTheWidestLine)
{
    CScoreLayout layout(nullptr, 2, 4);
    layout.StaveLayout(0)->name = L"Kurz\nEine viel längere Zeile";
    layout.StaveLayout(1)->pairAbbrev = L"Vl.";
    layout.CalcNameWidths();
    const QFontMetrics names(layout.nameFont.ToQFont());
    // Each line is measured by itself, so the width is that of the longer second line and not of
    // the whole text.
    EXPECT_EQ(layout.maxNameWidth, names.horizontalAdvance(QStringLiteral("Eine viel längere Zeile")));
    // The pair abbreviation counts towards the abbreviation width, measured in the same font as
    // the names.
    EXPECT_EQ(layout.maxAbbrevWidth, names.horizontalAdvance(QStringLiteral("Vl.")));
    EXPECT_GT(layout.descriptionWidth, 0);
}
