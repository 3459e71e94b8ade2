// Deleting a selected drawing object as one undo step.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "TestDrawObjKinds.h"

#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

TEST(DrawObjDeletion, OneSelectedObjectIsOneStepNamedAfterItAndUndoneWhole)
{
    // The registration is declared ahead of the score, so it is destroyed after it and the test
    // kinds stay registered for as long as the score holds objects of them.
    TestKindsRegistration kinds;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* owner = voice->GetNoteObj(3);
    auto* keep = new TestRangeObj;
    keep->SetNoteRange(1);
    owner->InsertDrawObj(keep);
    auto* gone = new TestPointObj;
    gone->p1 = QPoint(3, -60);
    owner->InsertDrawObj(gone);
    // The two objects were put straight into the model, so the score XML has to catch up before
    // the step count is taken and the deletion starts.
    score->UpdateNoteObjNode(owner, nullptr);
    const int steps = score->UndoRedoIndex();

    TSelection sel;
    SelDrawObjEntry entry;
    // The fourth value, 3, is the index of the owner in its voice, and entry.index 1 is the second
    // object in its list: "gone", since "keep" was inserted first.
    entry.pos = TPos(0, 0, 0, 3, 0, 0, 0);
    entry.index = 1;
    sel.drawObjs << entry;
    sel.anchor = sel.cursor = entry.pos;
    EXPECT_TRUE(score->DeleteSelection(sel, false, false));
    QString name;
    ASSERT_TRUE(score->UndoName(name));
    EXPECT_EQ(name, QStringLiteral("Einfach-Text löschen"));
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
    // The owner is looked up again after every command, so the checks do not depend on the note
    // object surviving the edit or its undo.
    owner = voice->GetNoteObj(3);
    ASSERT_EQ(owner->NDrawObjs(), 1);
    EXPECT_EQ(owner->GetDrawObj(0)->objType(), DrawObj::TypeLine);
    const ScoreCommandTestDump after = scoreCommandTestDump(*score);
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());

    TSelection cursor;
    ASSERT_TRUE(score->Undo(cursor));
    owner = voice->GetNoteObj(3);
    ASSERT_EQ(owner->NDrawObjs(), 2);
    EXPECT_EQ(owner->GetDrawObj(1)->GetPos1(), QPoint(3, -60));
    EXPECT_EQ(owner->GetDrawObj(1)->Owner(), owner);
    ASSERT_TRUE(score->Redo(cursor));
    EXPECT_EQ(voice->GetNoteObj(3)->NDrawObjs(), 1);
}
