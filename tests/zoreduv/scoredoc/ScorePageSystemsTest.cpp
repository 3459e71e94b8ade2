#include "../model/ScoreText.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList pageSystemsMessages;

void pageSystemsCollect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    pageSystemsMessages << text;
}

// Collects the debug and warning lines written while it lives.
struct PageSystemsLog
{
    PageSystemsLog()
    {
        pageSystemsMessages.clear();
        previous = qInstallMessageHandler(pageSystemsCollect);
    }
    ~PageSystemsLog() { qInstallMessageHandler(previous); }
    int count(const QString& line) const { return pageSystemsMessages.count(line); }
    QtMessageHandler previous;
};

// Systems placed by hand: each at (1000, y) with width 10000.
std::unique_ptr<Score> pageSystemsScore(int systems)
{
    QStringList texts;
    for (int i = 0; i < systems; ++i)
        texts << QStringLiteral("4/4 c d e f ; 4/4 c1 ; 4/4 c1");
    std::unique_ptr<Score> score(scoretext::score(texts));
    score->Synchronize(0);
    score->ArrangeSystems(true);
    for (System* s : score->systems) {
        s->x = 1000;
        s->finalWidth = 10000;
    }
    return score;
}

} // namespace

TEST(ScorePageSystems, GetPageSystemsTable)
{
    auto score = pageSystemsScore(5);
    struct Case
    {
        QVector<int> lastSystems;
        int page;
        int first;
        int last;
        int warnings;
    };
    const Case cases[] = {
        {{4}, 0, 0, 4, 0},        // everything on one page
        {{1, 4}, 1, 2, 4, 0},     // the second page starts behind the first page's last system
        {{1, 4}, 0, 0, 1, 0},
        {{1, 4}, 2, 0, -1, 1},    // page index equal to the page count
        {{}, 0, 0, -1, 1},        // never arranged
    };
    const QString warning = QStringLiteral("Score::GetPageSystems(): ArrangeSystems() nicht gelaufen?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        score->pageLastSystem = c.lastSystems;
        int first = 99;
        int last = 99;
        PageSystemsLog log;
        score->GetPageSystems(c.page, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(log.count(warning), c.warnings);
    }
}

TEST(ScorePageSystems, SystemAtPointEdgesAndTies)
{
    auto score = pageSystemsScore(2);
    System* a = score->systems.at(0);
    System* b = score->systems.at(1);
    score->pageLastSystem = {1};
    a->y = 0;
    const int h = a->Height();
    b->y = h + 1000;
    // Inside, and exactly on the right and bottom edges.
    EXPECT_EQ(score->SystemAtPoint(0, QPoint(5000, b->y + 10)), 1);
    EXPECT_EQ(score->SystemAtPoint(0, QPoint(11000, h)), 0);
    EXPECT_EQ(score->SystemAtPoint(0, QPoint(11000, b->y + h)), 1);
    // On the top edge of the second system the nearest rule decides: 1000 below the first, 0 to the second.
    EXPECT_EQ(score->SystemAtPoint(0, QPoint(5000, b->y)), 1);
    // Halfway between the two: equal distances, the higher index wins.
    EXPECT_EQ(score->SystemAtPoint(0, QPoint(5000, h + 500)), 1);
    // Left of the first system, level with it.
    EXPECT_EQ(score->SystemAtPoint(0, QPoint(1000, 10)), 0);
    // A page without systems answers 0.
    PageSystemsLog log;
    EXPECT_EQ(score->SystemAtPoint(3, QPoint(0, 0)), 0);
}

TEST(ScorePageSystems, PosAndNoteObjAtPoint)
{
    auto score = pageSystemsScore(2);
    score->pageLastSystem = {1};
    const System* sys = score->systems.at(1);
    const Stave* stave = sys->GetStave(0);
    const VozOvudo* voice = stave->GetVoice(0);
    const int k = voice->NNoteObjs() - 2; // the "e"
    const NoteObj* e = voice->GetNoteObj(k);
    ASSERT_TRUE(e->IsChord());
    const QPoint onE(sys->x + e->XPos(), sys->y + stave->y);
    TPos pos;
    score->PosAtPoint(0, pos, onE);
    EXPECT_EQ(pos.system, 1);
    EXPECT_EQ(pos.stave, 0);
    EXPECT_EQ(pos.voice, 0);
    EXPECT_EQ(pos.object, voice->CursorIndexAtX(e->XPos()));
    EXPECT_EQ(score->NoteObjAtPoint(0, onE), e);

    // The lowest stave, by its middle line.
    const Stave* lowest = sys->GetStave(2);
    score->PosAtPoint(0, pos, QPoint(sys->x + 10, sys->y + lowest->y));
    EXPECT_EQ(pos.stave, 2);
    EXPECT_EQ(pos.object, lowest->GetVoice(0)->CursorIndexAtX(10));
}

TEST(ScorePageSystems, NeighbouringVisibleStaves)
{
    auto score = pageSystemsScore(2);
    const System* a = score->systems.at(0);
    const System* b = score->systems.at(1);
    EXPECT_EQ(score->NextStave(a->GetStave(0)), a->GetStave(1));
    EXPECT_EQ(score->NextStave(a->GetStave(2)), b->GetStave(0));
    EXPECT_EQ(score->PrevStave(b->GetStave(0)), a->GetStave(2));
    EXPECT_EQ(score->NextStave(b->GetStave(2)), nullptr);
    EXPECT_EQ(score->PrevStave(a->GetStave(0)), nullptr);

    // Hidden staves of the single-part view are stepped over, also across systems.
    score->layout.singlePart = true;
    score->layout.StaveLayout(1)->suppressSingle = true;
    score->layout.StaveLayout(2)->suppressSingle = true;
    EXPECT_EQ(score->NextStave(a->GetStave(0)), b->GetStave(0));
    EXPECT_EQ(score->PrevStave(b->GetStave(0)), a->GetStave(0));
    EXPECT_EQ(score->NextStave(b->GetStave(0)), nullptr);
}

TEST(ScorePageSystems, PageBackgroundIsThePageObjectsSystemsFirstObject)
{
    Score score;
    const VozOvudo* voice = score.pageObjectsSystem->GetStave(0)->GetVoice(0);
    EXPECT_EQ(score.PageBackground(), voice->GetNoteObj(0));
    ASSERT_NE(score.PageBackground(), nullptr);
}
