// Dividing a score into systems keeps the drawing objects on their notes.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "TestDrawObjKinds.h"

#include "api/Zoreduv.h"
#include "base/ScoreDivisionParams.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

namespace {

// The drawing objects of the score, each with the pitch of its owner chord (the music is a scale).
QVector<QPair<const DrawObj*, int>> divisionDrawObjs(const Score& score)
{
    // Objects come out in musical order: by system, then by note object, then by place in the
    // owner's list, so entry k before a division can be compared with entry k after it. Only the
    // first voice of the first stave is walked. An owner that is no chord gives -100.
    QVector<QPair<const DrawObj*, int>> out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const VozOvudo* voice = score.System(s)->GetStave(0)->GetVoice(0);
        for (int i = 0; i < voice->NNoteObjs(); ++i) {
            const NoteObj* obj = voice->GetNoteObj(i);
            for (int k = 0; k < obj->NDrawObjs(); ++k)
                out.append(qMakePair(obj->GetDrawObj(k),
                                     obj->IsChord() ? scoretext::pitchesOf(*static_cast<const NChord*>(obj)).value(0)
                                                    : -100));
        }
    }
    return out;
}

} // namespace

TEST(DrawObjDivision, DividingTheScoreKeepsAttachedObjects)
{
    Zoreduv lib;
    TestKindsRegistration kinds;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d | e | f | g |"),
                                        QStringLiteral("treble 4/4 a1 | b | c' | d' | e' |")});
    VozOvudo* first = score->System(0)->GetStave(0)->GetVoice(0);
    VozOvudo* second = score->System(1)->GetStave(0)->GetVoice(0);
    // One owner sits near the end of the first system, the other inside the second, so the new
    // division is tested on objects from both systems.
    for (NoteObj* owner : {first->GetNoteObj(first->NNoteObjs() - 2), second->GetNoteObj(3)}) {
        auto* obj = new TestPointObj;
        obj->p1 = QPoint(1, -40);
        owner->InsertDrawObj(obj);
    }
    score->UpdateScoreNode(6);
    const auto before = divisionDrawObjs(*score);
    ASSERT_EQ(before.size(), 2);
    // These checks guard the test itself: the first owner must be a chord and the two pitches must
    // differ, or the comparisons below could not tell an object that changed its owner.
    ASSERT_NE(before[0].second, -100);
    ASSERT_NE(before[1].second, before[0].second);

    ScoreDivisionParams params;
    params.mode = 1;
    // Four bars a system split the ten bars into 4 + 4 + 2, hence the three systems expected. The
    // fifth bar, with the first object, thereby moves out of the first system.
    params.nBars = 4;
    TSelection sel;
    sel.cursor = sel.anchor = TPos(0, 0, 0, 2, 0, 0, 0);
    score->zoreduvDoc->divideScore(sel, params, false);
    ASSERT_EQ(score->NSystems(), 3);
    const auto after = divisionDrawObjs(*score);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].second, before[0].second);
    EXPECT_EQ(after[1].second, before[1].second);
    EXPECT_EQ(after[0].first->GetPos1(), QPoint(1, -40));

    // Undo takes the selection by reference, so it gets a copy.
    TSelection history = sel;
    ASSERT_TRUE(score->Undo(history));
    const auto undone = divisionDrawObjs(*score);
    ASSERT_EQ(undone.size(), 2);
    EXPECT_EQ(undone[0].second, before[0].second);
    EXPECT_EQ(undone[1].second, before[1].second);
}
