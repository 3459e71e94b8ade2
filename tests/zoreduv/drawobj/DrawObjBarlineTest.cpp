// A fixed barline entered where one stands already replaces it and keeps its drawing objects.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "TestDrawObjKinds.h"

#include "api/Zoreduv.h"
#include "model/ExplicitBarline.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <gtest/gtest.h>

TEST(DrawObjBarline, AReplacedBarlineKeepsItsObjectsAndUndoBringsTheOldOneBack)
{
    Zoreduv lib;
    TestKindsRegistration kinds;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f || g a b c' |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    // The clef is object 0, the time signature 1 and the four notes 2 to 5, so the double barline
    // is object 6.
    NoteObj* old = voice->GetNoteObj(6);
    ASSERT_EQ(old->Type(), NoteObj::TypeExplicitBarline);
    auto* mark = new TestPointObj;
    mark->p1 = QPoint(3, -50);
    mark->tag = 7;
    auto* line = new TestRangeObj;
    line->p1 = QPoint(0, -20);
    line->p2 = QPoint(40, -20);
    // The range counts note objects from the barline: 6 + 2 = 8, the second note after it.
    line->SetNoteRange(2);
    old->InsertDrawObj(mark);
    old->InsertDrawObj(line);
    // The objects went straight into the model, so the kept tree is brought up to date before the
    // dump that undo is compared with.
    score->UpdateScoreNode(6);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);

    TSelection sel;
    // Position 7 is just behind the barline, which makes object 6 the one to be replaced.
    sel.cursor = sel.anchor = TPos(0, 0, 0, 7, 0, 0, 0);
    score->zoreduvDoc->insertFixedBarline(sel, ScorePropsFixedBarline{ExplicitBarline::RepEnd, 0}, false);

    const NoteObj* bar = voice->GetNoteObj(6);
    ASSERT_EQ(bar->Type(), NoteObj::TypeExplicitBarline);
    // The old pointer is only compared, never followed, as the command has taken that barline out
    // of the voice.
    EXPECT_NE(bar, old);
    EXPECT_EQ(int(static_cast<const ExplicitBarline*>(bar)->type), int(ExplicitBarline::RepEnd));
    ASSERT_EQ(bar->NDrawObjs(), 2) << "both objects move to the new barline, in their order";
    const DrawObj* first = bar->GetDrawObj(0);
    const DrawObj* second = bar->GetDrawObj(1);
    EXPECT_EQ(first->objType(), DrawObj::TypeSimpleText);
    EXPECT_EQ(first->GetPos1(), QPoint(3, -50));
    EXPECT_EQ(first->tag, 7);
    EXPECT_EQ(first->Owner(), bar);
    EXPECT_EQ(second->objType(), DrawObj::TypeLine);
    EXPECT_EQ(second->GetPos2(), QPoint(40, -20));
    EXPECT_EQ(second->NoteRange(), 2);
    // The range stays relative, so counted from the new barline it still ends at object 8.
    EXPECT_EQ(second->EndNote(), voice->GetNoteObj(8));
    const ScoreCommandTestDump after = scoreCommandTestDump(*score);
    EXPECT_EQ(after.kept, after.model) << "the kept tree holds the moved objects";
    EXPECT_TRUE(after.kept.contains("<drawObjects>")) << after.kept.constData();

    // Undo must give the first dump again and redo the second, objects included.
    scoreCommandTestUndoRedo(*score, before, after);
}
