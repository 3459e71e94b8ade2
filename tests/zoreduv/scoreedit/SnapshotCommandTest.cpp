/*
 * Runs the score editing commands against small scores built from text and checks that undo and
 * redo restore both the model and the kept XML tree. The state is compared through dumps that hold
 * a model part and a kept part, which must agree after an edit. An edit reaches the history either
 * through DoCommand, which carries it out, or through AddCommand next to changes made by hand;
 * CloseUndoCmd then closes the step. Commands that save the old state have to be constructed
 * before the model is changed. Some tests call Undo and Redo on a command directly to see its
 * flags, cursor and change range.
 */
#include "../model/ScoreText.h"
#include "ScoreCommandTestSupport.h"
#include "layout/CStaveLayout.h"
#include "layout/ZoreduvLayout.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdBarNumbers.h"
#include "scoreedit/CmdDeleteNotes.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/CmdGallery.h"
#include "scoreedit/CmdJoinSystems.h"
#include "scoreedit/CmdNoteSize.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/CmdScoreAutoPlacement.h"
#include "scoreedit/CmdScoreFormat.h"
#include "scoreedit/CmdScoreLayout.h"
#include "scoreedit/CmdScoreX.h"
#include "scoreedit/CmdSplitSystem.h"
#include "scoreedit/CmdStaveFormat.h"
#include "scoreedit/CmdVoiceFormat.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Removes and deletes the objects first .. end - 1 of a voice, as an edit working on the model directly does.
void snapshotCommandTestCut(VozOvudo* voice, int first, int end)
{
    // Goes from the back so that a removal does not shift the indexes still to come. The split
    // case passes 99 as end, which relies on RemoveNoteObjs giving a null pointer for an index
    // past the voice; delete ignores it.
    for (int i = end - 1; i >= first; --i)
        delete voice->RemoveNoteObjs(i, 1);
    // The objects behind the gap still have their old times until this runs.
    voice->CalcTimes();
}

TSelection snapshotCommandTestSel(const TPos& anchor, const TPos& cursor)
{
    TSelection sel;
    sel.anchor = anchor;
    sel.cursor = cursor;
    return sel;
}

// One edit with the command it registers. The edit changes the score as its
// creating operation would (the kept tree in step) and registers its command,
// through DoCommand or after the change through AddCommand.
struct SnapshotCommandTestCase
{
    // Serves both as the trace text of a failing case and as the name of the undo step.
    const char* name;
    QStringList systems;
    // Returns false if the edit could not be made, which ends the test before anything is
    // compared.
    std::function<bool(Score&)> edit;
    bool checkUndoCursor;   // the cursor after undo is undoCursor
    TPos undoCursor;
};

} // namespace

// Each case gets a fresh score and goes through the same course: dump, edit, close the step, dump
// again, then undo and redo against the two dumps. A new command needs just another entry in the
// table, provided that its edit leaves the kept tree matching the model.
TEST(SnapshotCommandTest, EveryCommandIsUndoneAndRedoneRestoringModelAndKeptTree)
{
    // In each voice object 0 is the clef and object 1 the time signature, so notes start at 2. Bar
    // lines take no index: in the first system the second bar starts at object 6. The tie in the
    // second system joins objects 6 and 7.
    const QStringList three = {QStringLiteral("treble 4/4 c4 d e f | g a b c' | & r1 | r1 |"),
                               QStringLiteral("treble 4/4 e4 e e e | <c e g>2~ <c e g>4 r |"),
                               QStringLiteral("treble 4/4 g1 | c'2 c' |")};
    const QStringList twoStaves = {QStringLiteral("treble 4/4 c4 d e f | g a b c' | ; bass 4/4 c1 | c1 |"),
                                   QStringLiteral("treble 4/4 e4 e e e | ; bass 4/4 g1 |")};
    const SnapshotCommandTestCase cases[] = {
        {"delete notes", three,
         [](Score& s) { return s.DoCommand(new CmdDeleteNotes(scoreCommandTestVoice(s), 3, 7)); }, false, TPos()},
        {"delete a tied chord range", three,
         [](Score& s) { return s.DoCommand(new CmdDeleteNotes(scoreCommandTestVoice(s, 1), 6, 8)); }, false, TPos()},
        {"delete notes of a lower stave", twoStaves,
         [](Score& s) { return s.DoCommand(new CmdDeleteNotes(scoreCommandTestVoice(s, 0, 1), 2, 3)); }, false,
         TPos()},
        {"edit selection", three,
         [](Score& s) {
             // Registered before the cuts, while both systems are still whole, because undo has to
             // bring back what the cuts delete.
             s.AddCommand(new CmdEditSelection(&s, snapshotCommandTestSel(TPos(0, 0, 0, 2, 0, 0, 0),
                                                                          TPos(1, 0, 0, 3, 0, 0, 0))));
             snapshotCommandTestCut(scoreCommandTestVoice(s, 0), 4, 6);
             snapshotCommandTestCut(scoreCommandTestVoice(s, 1), 2, 3);
             // Both systems are marked, then the model is updated, and the kept tree is written
             // last so that it receives the final state.
             s.MarkSystemChanged(0, 0);
             s.MarkSystemChanged(1, 0);
             s.UpdateSystemsFrom(0, false);
             return s.UpdateSystemsNode(0, 1);
         },
         true, TPos(1, 0, 0, 3, 0, 0, 0)},
        {"edit system", twoStaves,
         [](Score& s) {
             // The cursor lies in stave 1, which the edit removes. Undo can give it back as a
             // valid position only once that stave exists again.
             s.AddCommand(new CmdEditSystem(&s, 1, snapshotCommandTestSel(TPos(1, 1, 0, 2, 0, 0, 0),
                                                                          TPos(1, 1, 0, 2, 0, 0, 0))));
             // RemoveStave hands the stave over to the caller, so it is deleted here. The command
             // therefore cannot count on this object for its undo.
             delete s.System(1)->RemoveStave(1);
             snapshotCommandTestCut(scoreCommandTestVoice(s, 1), 3, 5);
             s.MarkSystemChanged(1, 0);
             s.UpdateSystemsFrom(1, false);
             return s.UpdateSystemsNode(1, 1);
         },
         true, TPos(1, 1, 0, 2, 0, 0, 0)},
        {"join systems", three,
         [](Score& s) {
             // Constructed while system 2 still exists, but registered only after the join, when
             // the selections for both directions are known.
             auto* cmd = new CmdJoinSystems(&s, 2);
             System* first = s.System(1);
             System* second = s.RemoveSystem(2);
             first->GetStave(0)->Join(second->GetStave(0));
             // RemoveSystem passed ownership to this edit, and the music has gone over to the
             // first system, so the rest is freed here.
             delete second;
             // The node of the removed system has to go too, otherwise the nodes behind it would
             // no longer match the system indexes.
             s.RemoveSystemNode(2);
             s.MarkSystemChanged(1, 0);
             s.UpdateSystemsFrom(1, false);
             s.UpdateSystemsNode(1, 1);
             s.ComputeBarNumbers();
             // The first selection is the one undo returns, in system 2, which is there again by
             // then. The second belongs to the joined system.
             cmd->SetSelections(snapshotCommandTestSel(TPos(2, 0, 0, 2, 0, 0, 0), TPos(2, 0, 0, 2, 0, 0, 0)),
                                snapshotCommandTestSel(TPos(1, 0, 0, 9, 0, 0, 0), TPos(1, 0, 0, 9, 0, 0, 0)));
             s.AddCommand(cmd);
             return true;
         },
         true, TPos(2, 0, 0, 2, 0, 0, 0)},
        {"split system", twoStaves,
         [](Score& s) {
             auto* cmd = new CmdSplitSystem(&s, 0);
             System* second = s.System(0)->Clone();
             // In the upper stave, system 0 keeps objects 0 to 5 and the clone loses 2 to 5, so
             // the clone keeps clef, time signature and second bar. The bass has one whole note
             // per bar, so there the border is 3 instead of 6.
             for (int k = 0; k < 2; ++k) {
                 snapshotCommandTestCut(s.System(0)->GetStave(k)->GetVoice(0), k == 0 ? 6 : 3, 99);
                 snapshotCommandTestCut(second->GetStave(k)->GetVoice(0), 2, k == 0 ? 6 : 3);
             }
             s.InsertSystem(1, second);
             s.MarkSystemChanged(0, 0);
             s.MarkSystemChanged(1, 0);
             s.UpdateSystemsFrom(0, false);
             // Only node 0 is rewritten at this point, because the tree has no node yet for the
             // new system; InsertSystemNode adds it next.
             s.UpdateSystemsNode(0, 0);
             s.InsertSystemNode(1);
             s.ComputeBarNumbers();
             cmd->SetSelections(snapshotCommandTestSel(TPos(0, 0, 0, 6, 0, 0, 0), TPos(0, 0, 0, 6, 0, 0, 0)),
                                snapshotCommandTestSel(TPos(1, 0, 0, 2, 0, 0, 0), TPos(1, 0, 0, 2, 0, 0, 0)));
             s.AddCommand(cmd);
             return s.NSystems() == 3;
         },
         true, TPos(0, 0, 0, 6, 0, 0, 0)},
        {"all systems", three,
         [](Score& s) {
             // Taken before the system is deleted. The position put into before lies in system 2,
             // so undo must restore the systems before that cursor is valid.
             auto* cmd = new CmdScoreX(&s);
             cmd->before = TPos(2, 0, 0, 2, 0, 0, 0);
             delete s.RemoveSystem(2);
             snapshotCommandTestCut(scoreCommandTestVoice(s, 0), 2, 4);
             s.Synchronize(0);
             s.UpdateSystemsNode(0, s.NSystems() - 1);
             s.AddCommand(cmd);
             return s.NSystems() == 2;
         },
         true, TPos(2, 0, 0, 2, 0, 0, 0)},
        {"whole score through a script step", three,
         [](Score& s) {
             // This case runs the other way round: the kept tree is edited and the model is read
             // back from it. RegisterUndo has to come first, since it sets up the pending command
             // that stands for the state before the edit.
             s.RegisterUndo(QStringLiteral("Skript"));
             if (!s.pendingScoreCommand || s.pendingScoreCommandName != QStringLiteral("Skript"))
                 return false;
             // An edit of the kept tree, as the XML editor makes it.
             s.xmlTree.child("systems").child(1).deleteNode();
             // ReloadFromXmlTree answers whether the reader reported an error.
             return !s.ReloadFromXmlTree(nullptr) && s.NSystems() == 2;
         },
         false, TPos()},
        {"whole score after a model change", twoStaves,
         [](Score& s) {
             // The command is built before author and staves change, but handed over only after
             // Synchronize and the tree update.
             auto* cmd = new CmdScore(&s);
             s.author = L"Clara";
             delete s.System(0)->RemoveStave(1);
             s.Synchronize(0);
             s.UpdateScoreNode(6);
             s.AddCommand(cmd);
             return true;
         },
         false, TPos()},
        {"layout", twoStaves,
         [](Score& s) {
             auto* cmd = new CmdScoreLayout(&s);
             s.layout.normalLineDist = 200;
             s.layout.StaveLayout(1)->description = L"Bass";
             s.UpdateScoreNode(6);
             s.AddCommand(cmd);
             return true;
         },
         false, TPos()},
        {"gallery", three,
         [](Score& s) {
             // Built before the read below replaces the gallery, so that undo has the earlier
             // gallery to return to.
             auto* cmd = new CmdGallery(&s);
             s.ReadGalleryObjects(XmlNode::parseString(
                 "<gallery><drawObj name=\"Fermate\"><slur/></drawObj><drawObj name=\"Coda\"><guitar n=\"3\"/></drawObj>"
                 "</gallery>",
                 "gallery"));
             s.UpdateGalleryNode(nullptr);
             s.AddCommand(cmd);
             return s.galleryNames == QStringList({"Fermate", "Coda"});
         },
         false, TPos()},
        {"bar numbers", three,
         [](Score& s) {
             auto* cmd = new CmdBarNumbers(&s);
             // Negating the present value guarantees a change, whatever the score starts with.
             cmd->atSystems = !s.barNumbersAtSystems;
             cmd->frame = 2;
             cmd->x = 5;
             cmd->intervalOn = true;
             cmd->interval = 4;
             cmd->lineColor = 0x0000ff;
             return s.DoCommand(cmd);
         },
         false, TPos()},
        {"score format", three,
         [](Score& s) {
             auto* cmd = new CmdScoreFormat(&s);
             cmd->pageJustified = 2;
             cmd->modernBreve = false;
             cmd->spacingRel = 80;
             cmd->beamFlatteningTo = 33;
             cmd->allowCompression = true;
             return s.DoCommand(cmd);
         },
         false, TPos()},
        {"automatic placement", three,
         [](Score& s) {
             auto* cmd = new CmdScoreAutoPlacement(&s);
             cmd->breathMarkDistY = 6;
             cmd->breathMarkLiftToNextNote = false;
             return s.DoCommand(cmd);
         },
         false, TPos()},
        {"stave format", twoStaves,
         [](Score& s) {
             return s.DoCommand(new CmdStaveFormat(s.System(1)->GetStave(1), 20, -30, 0x00ff00, Meter(3, 2)));
         },
         false, TPos()},
        {"voice format", three,
         [](Score& s) {
             // This is the second voice of the stave, the one written after the & in the first
             // system's text.
             auto* cmd = new CmdVoiceFormat(scoreCommandTestVoice(s, 0, 0, 1));
             cmd->placement = 2;
             cmd->firstLine = 12;
             cmd->lineDist = 4;
             cmd->stemDir = -1;
             return s.DoCommand(cmd);
         },
         false, TPos()},
        {"note size", three, [](Score& s) { return s.DoCommand(new CmdNoteSize(&s, false, 1.5)); }, false, TPos()},
    };
    for (const SnapshotCommandTestCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = scoreCommandTestScore(c.systems);
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        // If tree and model already differed here, a later mismatch could not be put down to the
        // command.
        ASSERT_EQ(before.kept, before.model);
        ASSERT_TRUE(c.edit(*score));
        // changeMinSystem is -1 when no system is marked as changed; qMax turns that into 0, a
        // usable first system.
        score->UpdateSystemsFrom(qMax(0, score->changeMinSystem), false);
        score->CloseUndoCmd(QString::fromUtf8(c.name), 0, 0, 0);
        ASSERT_EQ(score->UndoRedoIndex(), 1);
        const ScoreCommandTestDump after = scoreCommandTestDump(*score);
        EXPECT_EQ(after.kept, after.model);
        // An edit without effect would pass the undo comparisons below without testing anything,
        // so the dumps have to differ.
        EXPECT_NE(after.model, before.model);

        TSelection sel;
        // The second round starts from objects that the first undo and redo rebuilt, so a command
        // still holding on to objects from before would show up here.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(score->Undo(sel));
            EXPECT_TRUE(scoreCommandTestDump(*score) == before);
            if (c.checkUndoCursor) {
                // The made-valid cursor's column follows its object.
                TPos expected = c.undoCursor;
                // The expected positions are written with column 0. The real column depends on the
                // restored system, so it is looked up after the undo.
                expected.column = score->System(expected.system)->PositionIndexOf(score->VoiceAt(expected)->GetNoteObj(expected.object));
                EXPECT_EQ(sel.cursor, expected);
            }
            ASSERT_TRUE(score->Redo(sel));
            EXPECT_TRUE(scoreCommandTestDump(*score) == after);
        }
        // The same way back and forth, this time by jumping to a history position instead of
        // stepping.
        EXPECT_TRUE(score->SetUndoRedoIndex(0, sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
        EXPECT_TRUE(score->SetUndoRedoIndex(1, sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == after);
        // Dropping the history frees what the commands hold (checked by the sanitizer builds).
        score->FlushUndoRedo();
        EXPECT_EQ(score->pendingScoreCommand, nullptr);
    }
}

// Covers the ends of the range a delete command may be given: an empty one, which counts as a
// step, one reaching past the voice, which does not, and a normal one whose objects must return to
// their places.
TEST(SnapshotCommandTest, DeleteNotesKeepsItsObjectsAsAVoiceFragment)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    VozOvudo* voice = scoreCommandTestVoice(*score);
    const int count = voice->NNoteObjs();

    // An empty range removes nothing; undo reads nothing back.
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDeleteNotes(voice, 3, 3), QStringLiteral("nichts")));
    EXPECT_EQ(voice->NNoteObjs(), count);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    TSelection sel;
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_EQ(voice->NNoteObjs(), count);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);

    // A range beyond the voice is refused and not recorded.
    EXPECT_FALSE(score->DoCommand(new CmdDeleteNotes(voice, 2, count + 1)));
    score->CloseUndoCmd(QStringLiteral("zu weit"), 0, 0, 0);
    // The empty step was undone above but is still there to redo, so the refused command has
    // neither been added nor thrown away the redo part of the history.
    EXPECT_EQ(score->UndoRedoSteps(), QStringList({"nichts"}));
    EXPECT_EQ(voice->NNoteObjs(), count);

    // The pitches come back in order.
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDeleteNotes(voice, 2, 5), QStringLiteral("drei")));
    // The end is exclusive: 2 to 5 removes objects 2, 3 and 4.
    EXPECT_EQ(voice->NNoteObjs(), count - 3);
    ASSERT_TRUE(score->Undo(sel));
    ASSERT_EQ(voice->NNoteObjs(), count);
    // Undo puts the objects into the same voice, and they have to point back to it.
    EXPECT_EQ(voice->GetNoteObj(2)->voice, voice);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
}

TEST(SnapshotCommandTest, LayoutSnapshotRebuildsTheTreeOnlyWhenStaveDescriptionsChange)
{
    struct Case
    {
        const char* name;
        bool rename;
        bool rebuilt;
    };
    const Case cases[] = {{"distance only", false, false}, {"renamed stave", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | ; bass 4/4 c1 |")});
        // Registered before the layout is touched, so the command holds the old line distance and
        // stave description.
        score->AddCommand(new CmdScoreLayout(score.get()));
        score->layout.normalLineDist = 220;
        if (c.rename)
            score->layout.StaveLayout(0)->description = L"Sopran";
        score->UpdateScoreNode(6);
        score->CloseUndoCmd(QStringLiteral("Layout"), 0, 0, 0);
        // A mark outside the layout element tells a rebuilt tree from a patched one.
        score->xmlTree.child("systems").addAttribute("mark", "1");
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        // 180 is the distance the score had before this test set 220.
        EXPECT_EQ(score->layout.normalLineDist, 180);
        // A patched tree still has the mark, while a tree written anew from the model has lost it.
        // Only the renamed stave should cause the latter.
        EXPECT_EQ(score->xmlTree.child("systems").hasAttribute("mark"), !c.rebuilt);
        EXPECT_EQ(score->zoreduvLayout->staffDescrs().size(), 2);
    }
}

// The commands here are local objects whose Redo and Undo are called directly, without the
// history. This gives access to the flags they report, and the calls with a null pointer show that
// a caller may do without them.
TEST(SnapshotCommandTest, SettingsEdgeCases)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | ; bass 4/4 c1 |"),
                                        QStringLiteral("treble 4/4 c1 | ; bass 4/4 c1 |")});
    TPos cursor;

    // Line distances 7 and 11 scaled by 1.5 give 10 and 16; undo writes 7 and 11 back.
    score->layout.normalLineDist = 7;
    score->layout.smallLineDist = 11;
    score->layout.normalLineDistSingle = 180;
    CmdNoteSize noteSize(score.get(), false, 1.5);
    int flags = 0;
    ASSERT_TRUE(noteSize.Redo(cursor, &flags));
    // The exact products are 10.5 and 16.5, so the half is dropped in both.
    EXPECT_EQ(score->layout.normalLineDist, 10);
    EXPECT_EQ(score->layout.smallLineDist, 16);
    EXPECT_EQ(score->layout.normalLineDistSingle, 180);
    EXPECT_EQ(flags, Command::SystemsMoved | Command::LayoutChanged);
    // Dividing 10 and 16 by 1.5 gives about 6.67 and 10.67, so the old distances cannot be had
    // exactly by scaling back; undo needs the saved values.
    noteSize.Undo(cursor, nullptr);
    EXPECT_EQ(score->layout.normalLineDist, 7);
    EXPECT_EQ(score->layout.smallLineDist, 11);
    // With true the command works on the single distance alone: 180 * 0.5 = 90, and the normal
    // distance stays at 7.
    CmdNoteSize single(score.get(), true, 0.5);
    ASSERT_TRUE(single.Redo(cursor, nullptr));
    EXPECT_EQ(score->layout.normalLineDistSingle, 90);
    EXPECT_EQ(score->layout.normalLineDist, 7);

    // Stave distances are limited to -100 .. 100; undo sets what the stave had.
    Stave* stave = score->System(0)->GetStave(1);
    // A value other than 0 lets the undo check tell a restored distance from one merely reset.
    stave->extraDistTop = 3;
    CmdStaveFormat staveFormat(stave, 250, -250, 0x123456, Meter(6, 3));
    flags = 0;
    ASSERT_TRUE(staveFormat.Redo(cursor, &flags));
    // 250 and -250 lie outside the limits and end up at the nearest one.
    EXPECT_EQ(stave->extraDistTop, 100);
    EXPECT_EQ(stave->extraDistBottom, -100);
    EXPECT_EQ(stave->lineColor, 0x123456u);
    EXPECT_TRUE(stave->defaultTime == Meter(6, 3));
    EXPECT_EQ(flags, int(Command::SystemsMoved));
    staveFormat.Undo(cursor, nullptr);
    EXPECT_EQ(stave->extraDistTop, 3);
    EXPECT_EQ(stave->extraDistBottom, 0);
    EXPECT_EQ(stave->lineColor, 0u);

    // A format change that keeps the page justification reports no flag; one that changes it reports 1.
    CmdScoreFormat same(score.get());
    // pageJustified stays as the constructor set it. It has to equal the score's own value there,
    // or the flag would be reported.
    same.spacingRel = 90;
    flags = 0;
    ASSERT_TRUE(same.Redo(cursor, &flags));
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(score->spacingRel, 90);
    CmdScoreFormat justify(score.get());
    justify.pageJustified = 1;
    ASSERT_TRUE(justify.Redo(cursor, &flags));
    EXPECT_EQ(flags, int(Command::SystemsMoved));

    // The gallery reports its own flag.
    CmdGallery gallery(score.get());
    // Nothing in the gallery was changed since the command was built, yet the flag is expected all
    // the same.
    flags = 0;
    ASSERT_TRUE(gallery.Redo(cursor, &flags));
    EXPECT_EQ(flags, int(Command::GalleryChanged));

    // The voice's stem direction: undo sets back what the voice reported.
    VozOvudo* voice = scoreCommandTestVoice(*score, 1, 0, 0);
    CmdVoiceFormat voiceFormat(voice);
    voiceFormat.stemDir = 1;
    voiceFormat.firstLine = -4;
    ASSERT_TRUE(voiceFormat.Redo(cursor, nullptr));
    EXPECT_EQ(voice->stemDir, 1);
    EXPECT_EQ(voice->firstLine, -4);
    voiceFormat.Undo(cursor, nullptr);
    // 0 and 10 are what the voice had before the command was built.
    EXPECT_EQ(voice->stemDir, 0);
    EXPECT_EQ(voice->firstLine, 10);
}

// Makes three steps from different commands and merges them into one. CombineUndoRedoSteps takes
// the first step and an exclusive end, so 0 and 3 cover the whole history.
TEST(SnapshotCommandTest, CombinedStepsOfRealCommands)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' |"),
                                        QStringLiteral("treble 4/4 e4 e e e |")});
    const ScoreCommandTestDump start = scoreCommandTestDump(*score);
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDeleteNotes(scoreCommandTestVoice(*score), 2, 4),
                                    QStringLiteral("Noten")));
    ASSERT_TRUE(scoreCommandTestRun(*score,
                                    new CmdStaveFormat(score->System(1)->GetStave(0), 10, 10, 0xff, Meter(3, 2)),
                                    QStringLiteral("Notenzeile")));
    auto* bars = new CmdBarNumbers(score.get());
    bars->frame = 1;
    ASSERT_TRUE(scoreCommandTestRun(*score, bars, QStringLiteral("Taktnummern")));
    const ScoreCommandTestDump end = scoreCommandTestDump(*score);
    EXPECT_EQ(end.kept, end.model);

    // Refused: the current position inside the range, the saved position inside it, a range off the history.
    TSelection sel;
    // Moves the current position to 2, strictly between 0 and 3. Merging would leave no history
    // position for that state.
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_FALSE(score->CombineUndoRedoSteps(0, 3, QStringLiteral("alles")));
    ASSERT_TRUE(score->Redo(sel));
    // MarkSaved records the present position; the next line moves it to 1, inside the range.
    score->undoList.MarkSaved();
    score->undoList.savedPos = 1;
    EXPECT_FALSE(score->CombineUndoRedoSteps(0, 3, QStringLiteral("alles")));
    // 0 is the edge of the range and does not prevent merging, so the next refusal comes from the
    // end 4 alone, as there are three steps.
    score->undoList.savedPos = 0;
    EXPECT_FALSE(score->CombineUndoRedoSteps(0, 4, QStringLiteral("alles")));
    EXPECT_EQ(score->UndoRedoSteps().size(), 3);

    // Accepted: one step that undoes and redoes all three commands.
    ASSERT_TRUE(score->CombineUndoRedoSteps(0, 3, QStringLiteral("alles")));
    EXPECT_EQ(score->UndoRedoSteps(), QStringList({"alles"}));
    // The position moves from 3 to 1, since the score now stands behind a single step.
    EXPECT_EQ(score->UndoRedoIndex(), 1);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(score->Undo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == start);
        EXPECT_EQ(score->barNumbersFrame, 0);
        ASSERT_TRUE(score->Redo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == end);
    }
}

// Compares the plain edit command with its sync form. Both must restore the same score in the end,
// but the plain one leaves the system marked for a later update, while the sync one has the times
// right as soon as Undo returns.
TEST(SnapshotCommandTest, EditNoteObjSyncReformatsAtOnceAndRestoresItsCursors)
{
    struct Case
    {
        const char* name;
        bool sync;
        bool cursors;
    };
    const Case cases[] = {{"marked changed", false, false}, {"at once", true, false}, {"at once with cursors", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        VozOvudo* voice = scoreCommandTestVoice(*score);
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        const TTime lastTime = voice->GetNoteObj(5)->time;
        NoteObj* live = voice->GetNoteObj(2);
        CmdEditNoteObj* cmd = c.sync ? new CmdEditNoteObjSync(score.get(), voice, live, 2)
                                     : new CmdEditNoteObj(score.get(), voice, live, 2);
        if (c.cursors)
            cmd->SetCursors(TPos(0, 0, 0, 1, 0, 0, 0), TPos(0, 0, 0, 4, 0, 0, 0));
        score->AddCommand(cmd);
        // The live object becomes an eighth: the following objects move earlier.
        NoteObj* eighth = scoretext::parseObject(QStringLiteral("e:0"));
        // The parsed object comes from a text of its own, so it is given the clef and key in force
        // at index 2 before it enters the voice.
        eighth->clef = voice->CurrentClef(2);
        eighth->key = voice->CurrentKey(2);
        // The old object is deleted here, so live dangles from now on, and the command must have
        // saved what it needs when it was constructed.
        delete voice->ReplaceNoteObj(2, eighth);
        score->MarkSystemChanged(0, 0);
        score->UpdateSystemsFrom(0, false);
        score->UpdateNoteObjNode(eighth, nullptr);
        score->CloseUndoCmd(QStringLiteral("Dauer"), 0, 0, 0);
        const ScoreCommandTestDump edited = scoreCommandTestDump(*score);
        EXPECT_EQ(edited.kept, edited.model);
        // With 384 ticks to a quarter, the last note moves from 1152 to 960 when the first becomes
        // an eighth. Without such a shift the time check after the undo would prove nothing.
        ASSERT_NE(voice->GetNoteObj(5)->time, lastTime);

        // Run directly: only the sync form leaves nothing for the change range and has the times in place.
        TPos cursor;
        // The history owns the command but is bypassed here, as a step back through the score
        // could hide the difference between the two forms.
        cmd->Undo(cursor, nullptr);
        // -1 means that no system waits for an update; 0 means that the first one does.
        EXPECT_EQ(score->changeMinSystem, c.sync ? -1 : 0);
        if (c.sync) {
            EXPECT_EQ(voice->GetNoteObj(5)->time, lastTime);
        }
        // Without cursors of its own the command answers with the place of the edited object,
        // index 2, in both directions.
        EXPECT_EQ(cursor, c.cursors ? TPos(0, 0, 0, 1, 0, 0, 0) : TPos(0, 0, 0, 2, 0, 0, 0));
        // Does the work the plain form left open, after which both forms have to match the first
        // dump.
        score->UpdateSystemsFrom(0, false);
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
        ASSERT_TRUE(cmd->Redo(cursor, nullptr));
        EXPECT_EQ(cursor, c.cursors ? TPos(0, 0, 0, 4, 0, 0, 0) : TPos(0, 0, 0, 2, 0, 0, 0));
        score->UpdateSystemsFrom(0, false);
        EXPECT_TRUE(scoreCommandTestDump(*score) == edited);
    }
}
