#include "../model/ScoreText.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two equal systems: stave 0 with four quarters and a whole filler rest as a
// second voice, stave 1 a whole note, stave 2 two halves.
std::unique_ptr<Score> cursorScore()
{
    const QString text = QStringLiteral("4/4 c d e f & 4/4 s1 ; 4/4 c1 ; 4/4 c2 d2");
    std::unique_ptr<Score> score(scoretext::score({text, text}));
    score->Synchronize(0);
    score->ArrangeSystems(true);
    return score;
}

VozOvudo* cursorVoice(const Score& score, const TPos& pos)
{
    return score.systems.at(pos.system)->GetStave(pos.stave)->GetVoice(pos.voice);
}

// Index of the n-th chord or rest of a voice.
int cursorDurational(const VozOvudo* voice, int n)
{
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        if (voice->GetNoteObj(i)->IsDurational() && n-- == 0)
            return i;
    }
    return -1;
}

TPos cursorAt(int system, int stave, int voice, int object = 0)
{
    return TPos(system, stave, voice, object, 0, 0, 0);
}

QString cursorWhere(const TPos& pos)
{
    return QStringLiteral("%1.%2.%3").arg(pos.system).arg(pos.stave).arg(pos.voice);
}

void cursorHide(Score& score, int layout)
{
    score.layout.singlePart = true;
    score.layout.StaveLayout(layout)->suppressSingle = true;
}

} // namespace

TEST(ScoreCursor, MoveByVoicesAndStaves)
{
    auto score = cursorScore();
    struct Case
    {
        const char* name;
        TPos from;
        int delta;
        int kind;
        int hidden;   // -1 none, 0 to 2 the stave layout hidden, 10 voice 1 of layout 0 hidden
        const char* to;
    };
    const Case cases[] = {
        {"next voice of the stave", cursorAt(0, 0, 0), 1, 0, -1, "0.0.1"},
        {"voice leaves the stave", cursorAt(0, 0, 1), 1, 0, -1, "0.1.0"},
        {"voice into the next system", cursorAt(0, 2, 0), 1, 0, -1, "1.0.0"},
        {"voice back into the previous system", cursorAt(1, 0, 0), -1, 0, -1, "0.2.0"},
        {"voice back to the last voice of the stave above", cursorAt(0, 1, 0), -1, 0, -1, "0.0.1"},
        {"last voice of the score stays", cursorAt(1, 2, 0), 1, 0, -1, "1.2.0"},
        {"first voice of the score stays", cursorAt(0, 0, 0), -1, 0, -1, "0.0.0"},
        {"voice over a hidden stave", cursorAt(0, 0, 1), 1, 0, 1, "0.2.0"},
        {"voice back over a hidden stave", cursorAt(0, 2, 0), -1, 0, 1, "0.0.1"},
        {"voice leaves the stave over a hidden last voice", cursorAt(0, 0, 0), 1, 0, 10, "0.1.0"},
        {"voice back skips a hidden voice", cursorAt(0, 1, 0), -1, 0, 10, "0.0.0"},
        {"stave down clamps the voice", cursorAt(0, 0, 1), 1, 1, -1, "0.1.0"},
        {"stave down into the next system", cursorAt(0, 2, 0), 1, 1, -1, "1.0.0"},
        {"stave up into the previous system", cursorAt(1, 0, 0), -1, 1, -1, "0.2.0"},
        {"stave down from the last stave of the score stays", cursorAt(1, 2, 0), 1, 1, -1, "1.2.0"},
        {"stave up from the first stave of the score stays", cursorAt(0, 0, 0), -1, 1, -1, "0.0.0"},
        {"stave down over a hidden stave", cursorAt(0, 0, 0), 1, 1, 1, "0.2.0"},
        {"stave up over a hidden stave", cursorAt(0, 2, 0), -1, 1, 1, "0.0.0"},
        {"stave down onto a hidden last stave gives way upwards", cursorAt(0, 1, 0), 1, 1, 2, "0.1.0"},
        {"stave up into a system whose last stave is hidden", cursorAt(1, 0, 0), -1, 1, 2, "0.1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score->layout.singlePart = false;
        for (int k = 0; k < 3; ++k)
            score->layout.StaveLayout(k)->suppressSingle = false;
        score->layout.StaveLayout(0)->voiceSuppressed[1] = false;
        if (c.hidden == 10) {
            score->layout.singlePart = true;
            score->layout.StaveLayout(0)->voiceSuppressed[1] = true;
        } else if (c.hidden >= 0) {
            cursorHide(*score, c.hidden);
        }
        TPos pos = c.from;
        EXPECT_EQ(score->CursorMove(pos, c.delta, c.kind, false), c.delta);
        EXPECT_EQ(cursorWhere(pos), QString::fromLatin1(c.to));
    }
}

TEST(ScoreCursor, MoveKeepsTheHorizontalPlace)
{
    auto score = cursorScore();
    const VozOvudo* top = cursorVoice(*score, cursorAt(0, 0, 0));
    TPos pos = cursorAt(0, 0, 0, cursorDurational(top, 2)); // the "e", at the half
    score->CursorMove(pos, 2, 1, false);
    const VozOvudo* lowest = cursorVoice(*score, pos);
    EXPECT_EQ(cursorWhere(pos), "0.2.0");
    EXPECT_EQ(pos.object, cursorDurational(lowest, 1)); // the "d2"

    // Down by one system: the stave of the same layout, the same place.
    score->CursorMove(pos, 1, 2, false);
    EXPECT_EQ(cursorWhere(pos), "1.2.0");
    EXPECT_EQ(pos.object, cursorDurational(lowest, 1));
}

TEST(ScoreCursor, MoveBySystems)
{
    auto score = cursorScore();
    TPos pos = cursorAt(1, 1, 0);
    EXPECT_EQ(score->CursorMove(pos, 5, 2, false), 0);
    EXPECT_EQ(cursorWhere(pos), "1.1.0");
    EXPECT_EQ(score->CursorMove(pos, -1, 2, true), -1);
    EXPECT_EQ(cursorWhere(pos), "0.1.0");
    // Above the first system: the page-objects position only when allowed.
    EXPECT_EQ(score->CursorMove(pos, -1, 2, false), 0);
    EXPECT_EQ(cursorWhere(pos), "0.1.0");
    score->CursorMove(pos, -1, 2, true);
    EXPECT_EQ(pos.system, -1);
    EXPECT_EQ(pos.object, 0);
    // From the page objects one step down goes to the start of the page.
    score->CursorMove(pos, 0, 2, true);
    EXPECT_EQ(pos.system, -1);
    score->CursorMove(pos, 1, 2, true);
    EXPECT_EQ(cursorWhere(pos), "0.0.0");
    EXPECT_TRUE(cursorVoice(*score, pos)->GetNoteObj(pos.object)->IsDurational());
}

TEST(ScoreCursor, StepsWrapBetweenSystems)
{
    auto score = cursorScore();
    const VozOvudo* voice = cursorVoice(*score, cursorAt(0, 0, 0));
    const int n = voice->NNoteObjs();

    TPos pos = cursorAt(0, 0, 0, n);
    EXPECT_EQ(score->CursorStep(pos, 1, 0), 0);
    EXPECT_EQ(cursorWhere(pos), "1.0.0");
    EXPECT_EQ(pos.object, 0);

    EXPECT_EQ(score->CursorStep(pos, -1, 0), 0);
    EXPECT_EQ(cursorWhere(pos), "0.0.0");
    EXPECT_EQ(pos.object, n);

    // At the ends of the score nothing wraps.
    pos = cursorAt(1, 0, 0, n);
    EXPECT_EQ(score->CursorStep(pos, 1, 0), 0);
    EXPECT_EQ(cursorWhere(pos), "1.0.0");
    EXPECT_EQ(pos.object, n);
    pos = cursorAt(0, 0, 0, 0);
    EXPECT_EQ(score->CursorStep(pos, -1, 0), 0);
    EXPECT_EQ(pos.object, 0);

    // Plain steps and the jumps to the ends of the voice.
    EXPECT_EQ(score->CursorStep(pos, 1, 0), 1);
    EXPECT_EQ(pos.object, 1);
    EXPECT_EQ(score->CursorStep(pos, 1, 2), n - 1);
    EXPECT_EQ(pos.object, n);
    EXPECT_EQ(score->CursorStep(pos, -1, 2), -n);
    EXPECT_EQ(pos.object, 0);
    EXPECT_EQ(pos.column, 0);

    // Nothing happens on the page-objects position.
    pos.SetBackgr(0);
    EXPECT_EQ(score->CursorStep(pos, 1, 0), 0);
}

TEST(ScoreCursor, StepsThroughAFillerRestVisitEveryNoteColumn)
{
    auto score = cursorScore();
    const System* system = score->systems.at(0);
    const VozOvudo* filler = cursorVoice(*score, cursorAt(0, 0, 1));
    const int f = cursorDurational(filler, 0);
    ASSERT_TRUE(filler->GetNoteObj(f)->IsFiller());
    TPos pos = cursorAt(0, 0, 1, f);
    pos.column = filler->GetPosColumn(f);

    QVector<TTime> visited;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(score->CursorStep(pos, 1, 0), 1);
        EXPECT_EQ(pos.object, f) << "still inside the rest";
        visited << system->_systemPositions.at(pos.column).time;
        // The cursor stands on the column inside the rest.
        EXPECT_EQ(score->CursorPoint(pos, 0).x(), system->x + system->_systemPositions.at(pos.column).x);
    }
    EXPECT_EQ(visited, QVector<TTime>({TTime(2, 0), TTime(1, 0), TTime(1, 0) + TTime(2, 0)}));
    EXPECT_EQ(score->CursorStep(pos, 1, 0), 1);
    EXPECT_EQ(pos.object, f + 1);

    // Back again: from the end onto the rest, then through its columns.
    EXPECT_EQ(score->CursorStep(pos, -1, 0), -1);
    EXPECT_EQ(pos.object, f);
    int steps = 0;
    while (pos.column > filler->GetPosColumn(f) && steps < 10) {
        EXPECT_EQ(score->CursorStep(pos, -1, 0), -1);
        EXPECT_EQ(pos.object, f);
        ++steps;
    }
    EXPECT_EQ(steps, 3);
}

TEST(ScoreCursor, CursorPointKinds)
{
    auto score = cursorScore();
    const System* system = score->systems.at(1);
    const VozOvudo* voice = cursorVoice(*score, cursorAt(1, 0, 0));
    const int i = cursorDurational(voice, 1);
    const NoteObj* d = voice->GetNoteObj(i);
    const TPos pos = cursorAt(1, 0, 0, i);
    const QPoint at = score->CursorPoint(pos, 0);
    EXPECT_EQ(at, QPoint(system->x + d->XPos(), system->y + system->GetStave(0)->y));
    EXPECT_EQ(score->CursorPoint(pos, 1).x(), at.x() + d->DxRightSpace() + d->DxLeft());
    EXPECT_EQ(score->CursorPoint(pos, -1).x(), at.x() - d->DxLeft());
    EXPECT_EQ(score->CursorPoint(pos, 2), QPoint(system->GetFirstX(d->time, 7), system->y));
    // At the end of the voice: behind the last object; by time the system's natural end.
    const TPos end = cursorAt(1, 0, 0, voice->NNoteObjs());
    const NoteObj* last = voice->GetNoteObj(voice->NNoteObjs() - 1);
    EXPECT_EQ(score->CursorPoint(end, 0).x(), system->x + last->XPos() + last->DxRightSpace() + last->DxLeft());
    EXPECT_EQ(score->CursorPoint(end, 2).x(), system->x + system->naturalWidth);
    // The page-objects position and a missing voice give the origin.
    EXPECT_EQ(score->CursorPoint(TPos(-1, 0, 0, 0, 0, 0, 0), 0), QPoint(0, 0));
    EXPECT_EQ(score->CursorPoint(cursorAt(1, 0, 5), 0), QPoint(0, 0));
}

TEST(ScoreCursor, StepByBarsAndByTimePositions)
{
    std::unique_ptr<Score> score(scoretext::score({"4/4 c d e f | g a b c' | ; 4/4 c2 d2 | e1 |",
                                                   "4/4 c1 | ; 4/4 c1 |"}));
    score->Synchronize(0);
    const VozOvudo* voice = cursorVoice(*score, cursorAt(0, 0, 0));
    const int first = cursorDurational(voice, 0);
    TPos pos = cursorAt(0, 0, 0, first);
    // By bars: behind the first bar, then to the end of the voice, then on into the next system.
    const int moved = score->CursorStep(pos, 1, 1);
    EXPECT_GT(moved, 0);
    EXPECT_EQ(voice->TimeAt(pos.object), TTime(0, 0));
    score->CursorStep(pos, 1, 1);
    EXPECT_EQ(pos.object, voice->NNoteObjs());
    EXPECT_EQ(score->CursorStep(pos, 1, 1), 0);
    EXPECT_EQ(cursorWhere(pos), "1.0.0");

    // By time positions: only times that both staves share (0, the half, the bar line, ...).
    pos = cursorAt(0, 0, 0, first);
    score->CursorStep(pos, 1, 3);
    EXPECT_EQ(voice->TimeAt(pos.object), TTime(1, 0));
    score->CursorStep(pos, 1, 3);
    EXPECT_EQ(voice->TimeAt(pos.object), TTime(0, 0));
    const int g = cursorDurational(voice, 4);
    score->CursorStep(pos, -1, 3);
    EXPECT_LT(pos.object, g);
    EXPECT_TRUE(score->systems.at(0)->IsTimeInVoices(score->systems.at(0)->_systemPositions.at(pos.column).time));
    // Back from the start of the voice wraps to the end of the previous system only from system 1.
    pos = cursorAt(1, 0, 0, 0);
    pos.column = 0;
    EXPECT_EQ(score->CursorStep(pos, -1, 3), 0);
    EXPECT_EQ(cursorWhere(pos), "0.0.0");
    EXPECT_EQ(pos.object, voice->NNoteObjs());
}
