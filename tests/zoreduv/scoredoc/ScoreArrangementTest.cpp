/*
 * Checks how systems are spread over pages and stretched, how bar numbers run on, and how links
 * between systems and voice times are recomputed. Scores are built from short texts, one string
 * per system. Most page tests measure a system's height and the layout distances, choose a paper
 * height from them and arrange again. Expected positions are therefore formulas of h, gap and top
 * rather than fixed numbers.
 */
#include "../model/ScoreText.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kArrangeBar = QStringLiteral("4/4 c d e f |");

// All systems hold the same bar, so tests can take the height of the first for the others. The
// score is arranged once here, before callers measure it; they arrange again after changing the
// paper or flags.
std::unique_ptr<Score> arrangeScore(int systems)
{
    QStringList texts;
    for (int i = 0; i < systems; ++i)
        texts << kArrangeBar;
    std::unique_ptr<Score> score(scoretext::score(texts));
    score->layout.systemsBetween = 2;
    score->ArrangeSystems(true);
    return score;
}

// Gives every page the content height available.
void arrangeSetAvailable(Score& score, int available)
{
    // The top and bottom margins are added back because they are taken off the paper. Copying the
    // odd margins to the even ones gives the second page the same room as the first.
    score.paperHeight = available + score.marginsOdd[1] + score.marginsOdd[3];
    for (int k = 0; k < 4; ++k)
        score.marginsEven[k] = score.marginsOdd[k];
}

// Zero-based page index of each system, in score order.
QVector<int> arrangePages(const Score& score)
{
    QVector<int> pages;
    for (const System* s : score.systems)
        pages << s->page;
    return pages;
}

} // namespace

// A system fits only if its bottom lies strictly above the end of the page: top + 3h + 2gap + 1
// holds three systems, one unit less holds two. The top distance applies to the first page alone.
TEST(ScoreArrangement, OnePageHoldsEverySystemThatFits)
{
    auto score = arrangeScore(3);
    const int h = score->systems.at(0)->Height();
    const int gap = score->layout.SystemsBetweenDistance();
    const int top = score->layout.SystemsTopDistance();
    ASSERT_GT(h, 0);
    ASSERT_GT(gap, 0);
    arrangeSetAvailable(*score, top + 3 * h + 2 * gap + 1);
    score->ArrangeSystems(false);
    EXPECT_EQ(score->pageCount, 1);
    EXPECT_EQ(score->pageLastSystem, QVector<int>({2}));
    EXPECT_EQ(score->systems.at(0)->y, top);
    EXPECT_EQ(score->systems.at(1)->y, top + h + gap);
    EXPECT_EQ(score->systems.at(2)->y, top + 2 * (h + gap));
    // The used height counts one distance below the last system.
    EXPECT_EQ(score->pageUsedHeight, QVector<int>({top + 3 * h + 3 * gap}));

    // One unit less and the third system goes to the next page, at y 0.
    arrangeSetAvailable(*score, top + 3 * h + 2 * gap);
    score->ArrangeSystems(false);
    EXPECT_EQ(score->pageCount, 2);
    EXPECT_EQ(arrangePages(*score), QVector<int>({0, 0, 1}));
    EXPECT_EQ(score->systems.at(2)->y, 0);
    EXPECT_EQ(score->pageUsedHeight.at(0), top + 2 * h + gap + gap);
}

// With room for half a system, each page still takes one, so the arrangement moves on and ends
// with three pages.
TEST(ScoreArrangement, SystemTallerThanThePageStandsAlone)
{
    auto score = arrangeScore(3);
    const int h = score->systems.at(0)->Height();
    arrangeSetAvailable(*score, h / 2);
    score->ArrangeSystems(false);
    EXPECT_EQ(score->pageCount, 3);
    EXPECT_EQ(score->pageLastSystem, QVector<int>({0, 1, 2}));
    EXPECT_EQ(score->systems.at(1)->y, 0);
    EXPECT_EQ(score->pageUsedHeight.size(), 3);
}

TEST(ScoreArrangement, LinkedSystemSharesThePageAndYOfItsPredecessor)
{
    auto score = arrangeScore(3);
    const int h = score->systems.at(0)->Height();
    const int gap = score->layout.SystemsBetweenDistance();
    const int top = score->layout.SystemsTopDistance();
    // Room for two systems only; the third continues the line of the second.
    arrangeSetAvailable(*score, top + 2 * h + gap + 1);
    // Unlinked, this system would need another gap + h and go to a second page; linked, it takes
    // no height of its own.
    score->systems.at(2)->isCoda = true;
    score->ArrangeSystems(true);
    EXPECT_EQ(score->pageCount, 1);
    EXPECT_EQ(arrangePages(*score), QVector<int>({0, 0, 0}));
    EXPECT_EQ(score->systems.at(2)->y, score->systems.at(1)->y);

    // A flag on a system that cannot link (other stave count) links nothing.
    delete score->systems.at(2)->RemoveStave(0);
    // Two staves now stand against the predecessor's one. isCoda is still set, but the link no
    // longer holds, so the system needs its own room and moves to the second page.
    score->systems.at(2)->InsertStave(0, new Stave(score->systems.at(2), true));
    score->systems.at(2)->InsertStave(1, new Stave(score->systems.at(2), true));
    score->ArrangeSystems(true);
    EXPECT_EQ(score->pageCount, 2);
}

// Mode 0 stretches nothing, mode 1 each page but the last, mode 2 the last as well. Stretching
// puts the bottom of the page's last system at the end of the page. With h 100, gap 20 and top 30,
// available is 300: the second system moves from y 150 to 200, and the used height grows from 270
// to 320, still counting one gap below.
TEST(ScoreArrangement, PageJustification)
{
    struct Case
    {
        int mode;
        bool firstStretched;
        bool lastStretched;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto score = arrangeScore(4);
        const int h = score->systems.at(0)->Height();
        const int gap = score->layout.SystemsBetweenDistance();
        const int top = score->layout.SystemsTopDistance();
        // Two systems a page with half a system's height to spare on the first.
        const int available = top + 2 * h + gap + h / 2;
        arrangeSetAvailable(*score, available);
        score->layout.pageJustified = quint8(c.mode);
        score->ArrangeSystems(false);
        // Asserted first, since the positions below assume that systems 1 and 3 each end a page.
        ASSERT_EQ(score->pageLastSystem, QVector<int>({1, 3}));
        EXPECT_EQ(score->systems.at(1)->y, c.firstStretched ? available - h : top + h + gap);
        // The second page has no top distance, so the unstretched position is h + gap.
        EXPECT_EQ(score->systems.at(3)->y, c.lastStretched ? available - h : h + gap);
        EXPECT_EQ(score->pageUsedHeight.at(0), c.firstStretched ? available + gap : top + 2 * h + 2 * gap);
    }

    // Mode 2 leaves a page of a single line alone.
    auto score = arrangeScore(1);
    score->layout.pageJustified = 2;
    score->ArrangeSystems(false);
    EXPECT_EQ(score->systems.at(0)->y, score->layout.SystemsTopDistance());
}

TEST(ScoreArrangement, PageBreakEndsThePageAndJustifiesLikeAFullOne)
{
    auto score = arrangeScore(4);
    const int h = score->systems.at(0)->Height();
    arrangeSetAvailable(*score, 20 * h);
    // The flags sit on the last system before the break. The page is far taller than its two
    // systems, and mode 1 still pushes system 1 down to the end, at 20h - h; the last page stays
    // unstretched.
    score->systems.at(1)->flags |= System::PageBreakFlag | System::PageBreakSingleFlag;
    score->layout.pageJustified = 1;
    score->ArrangeSystems(false);
    EXPECT_EQ(score->pageLastSystem, QVector<int>({1, 3}));
    EXPECT_EQ(arrangePages(*score), QVector<int>({0, 0, 1, 1}));
    EXPECT_EQ(score->systems.at(1)->y, 20 * h - h);
    EXPECT_EQ(score->systems.at(2)->y, 0);
}

TEST(ScoreArrangement, NoSystemsNoPages)
{
    std::unique_ptr<Score> score(scoretext::score({kArrangeBar}));
    // The list holds plain pointers, so the systems are deleted before it is cleared. An empty
    // score then has zero pages, not one blank page.
    qDeleteAll(score->systems);
    score->systems.clear();
    score->ArrangeSystems(true);
    EXPECT_EQ(score->pageCount, 0);
    EXPECT_TRUE(score->pageLastSystem.isEmpty());
    EXPECT_TRUE(score->pageUsedHeight.isEmpty());
}

// nAdd is added to the number the system would start with: 1 + 3 = 4, and two bars later the next
// system starts at 6. The third would go on from 7, but reset starts again from 1, so nAdd 10
// gives 11.
TEST(ScoreArrangement, BarNumbersWithOffsetAndRestart)
{
    std::unique_ptr<Score> score(scoretext::score({"4/4 c d e f | g a b c' |", "4/4 c1 |", "4/4 c1 | d1 | e1 |"}));
    ASSERT_EQ(score->systems.at(0)->NBars(), 2);
    ASSERT_EQ(score->systems.at(2)->NBars(), 3);
    score->systems.at(0)->nAdd = 3;
    score->systems.at(2)->reset = true;
    score->systems.at(2)->nAdd = 10;
    score->ComputeBarNumbers();
    EXPECT_EQ(score->systems.at(0)->firstBarNumber, 4);
    EXPECT_EQ(score->systems.at(0)->barCount, 2);
    EXPECT_EQ(score->systems.at(1)->firstBarNumber, 6);
    EXPECT_EQ(score->systems.at(2)->firstBarNumber, 11);
    EXPECT_EQ(score->systems.at(2)->barCount, 3);
}

// RelinkSystems returns whether it changed a flag, so a second call on a repaired score returns
// false.
TEST(ScoreArrangement, RelinkSystemsLinksALiftedFirstStave)
{
    std::unique_ptr<Score> score(scoretext::score({kArrangeBar, kArrangeBar, kArrangeBar}));
    System* prev = score->systems.at(0);
    System* lifted = score->systems.at(1);
    // A legacy file lifts the first stave by the whole height of the system before it.
    lifted->GetStave(0)->extraDistTop = -prev->HeightInLineDists();
    // Positions are computed from extraDistTop here, before HasNegativeTop and RelinkSystems look
    // at the lifted stave.
    for (System* s : score->systems)
        s->CalcStavePositions();
    ASSERT_TRUE(lifted->HasNegativeTop());
    EXPECT_TRUE(score->RelinkSystems());
    EXPECT_TRUE(lifted->isCoda);
    EXPECT_FALSE(score->systems.at(2)->isCoda);
    EXPECT_TRUE(lifted->IsLinkedToPrev());
    // Nothing more to repair.
    EXPECT_FALSE(score->RelinkSystems());

    // A linked flag that cannot hold (first system, or another stave count) is cleared.
    score->systems.at(0)->isCoda = true;
    // The first system has no predecessor to link to; clearing its flag also counts as a change.
    EXPECT_TRUE(score->RelinkSystems());
    EXPECT_FALSE(score->systems.at(0)->isCoda);

    // A different stave layout keeps the systems apart.
    std::unique_ptr<Score> other(scoretext::score({kArrangeBar, kArrangeBar}));
    scoretext::staveLayouts(other.get(), 2);
    // The stave is lifted just as in the first score, so the differing layout index alone prevents
    // the link.
    other->systems.at(1)->GetStave(0)->layoutIndex = 1;
    other->systems.at(1)->GetStave(0)->extraDistTop = -other->systems.at(0)->HeightInLineDists();
    for (System* s : other->systems)
        s->CalcStavePositions();
    EXPECT_FALSE(other->RelinkSystems());
}

TEST(ScoreArrangement, CalcAllTimesRecomputesEveryVoice)
{
    // The semicolon starts a second stave in the same system, which the last check reads through
    // GetStave(1).
    std::unique_ptr<Score> score(scoretext::score({"4/4 c d e f", "4/4 c2 d2 ; 4/4 c1"}));
    for (System* s : score->systems) {
        for (Stave* st : s->staves) {
            for (VozOvudo* v : st->voices)
                v->endTime = TTime();
        }
    }
    score->CalcAllTimes();
    EXPECT_EQ(score->systems.at(0)->GetStave(0)->GetVoice(0)->endTime, TTime(0, 0));
    EXPECT_EQ(score->systems.at(1)->GetStave(1)->GetVoice(0)->endTime, TTime(0, 0));
}
