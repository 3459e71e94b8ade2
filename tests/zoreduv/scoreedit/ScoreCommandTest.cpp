/*
 * Tests the undoable score commands: each is run or added, closed as a named step, undone and
 * redone. At each stage dumps are compared, which hold the tree kept with the score and the text
 * of the model, so an edit must change both alike and its undo must restore both. Commands take
 * the place they act on as a pointer to a voice, stave, system or score, mostly together with a
 * position. The last change has to be undone first, since later steps build on the state that
 * earlier ones left.
 */
#include "../model/ScoreText.h"
#include "ScoreCommandTestSupport.h"
#include "fileformat/XmlValues.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdChangeClef.h"
#include "scoreedit/CmdChangeKey.h"
#include "scoreedit/CmdChangeMeter.h"
#include "scoreedit/CmdDelete.h"
#include "scoreedit/CmdDeleteStave.h"
#include "scoreedit/CmdDeleteSystem.h"
#include "scoreedit/CmdDeleteVoice.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEmpty.h"
#include "scoreedit/CmdInsert.h"
#include "scoreedit/CmdScoreEditOptions.h"
#include "scoreedit/CmdScoreInfo.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the object at the index as a chord, or null when there is none or it is of another kind,
// so that the cast is never applied to a rest or a barline.
NChord* scoreCommandTestChord(Score& score, int index)
{
    NoteObj* obj = scoreCommandTestVoice(score)->GetNoteObj(index);
    return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
}

} // namespace

// A deletion and then an insertion are taken through undo and redo. Comparing full dumps shows
// that the state returns exactly, not just the number of objects.
TEST(ScoreCommandTest, DeleteAndInsertRestoreTheModelAndTheKeptTreeExactly)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' |"),
                                        QStringLiteral("treble 4/4 e4 e e e |")});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    EXPECT_EQ(before.kept, before.model);
    const QString shapeBefore = scoretext::shape(*scoreCommandTestVoice(*score));

    // Object 3 is the d, after the clef, the meter and the c.
    VozOvudo* voice = scoreCommandTestVoice(*score);
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDelete(voice, TPos(0, 0, 0, 3, 0, 0, 0)),
                                    QStringLiteral("Löschen")));
    const ScoreCommandTestDump deleted = scoreCommandTestDump(*score);
    EXPECT_EQ(deleted.kept, deleted.model);
    EXPECT_NE(deleted.model, before.model);

    TSelection sel;
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*score)), shapeBefore);
    // Undo also returns a selection: the cursor is put back on the deleted object with nothing
    // selected.
    EXPECT_EQ(sel.cursor.object, 3);
    EXPECT_TRUE(sel.IsEmpty());

    ASSERT_TRUE(score->Redo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == deleted);

    // An insertion into the second system, undone and redone.
    ASSERT_TRUE(score->Undo(sel));
    // A new reference for the second half, taken after the deletion was undone.
    const ScoreCommandTestDump restored = scoreCommandTestDump(*score);
    const int countBefore = scoreCommandTestVoice(*score, 1)->NNoteObjs();
    ASSERT_TRUE(scoreCommandTestRun(*score,
                                    new CmdInsert(scoreCommandTestVoice(*score, 1), TPos(1, 0, 0, 3, 0, 0, 0),
                                                  scoretext::parseObject(QStringLiteral("q:4"))),
                                    QStringLiteral("Einfügen")));
    const ScoreCommandTestDump inserted = scoreCommandTestDump(*score);
    EXPECT_EQ(inserted.kept, inserted.model);
    EXPECT_EQ(scoreCommandTestVoice(*score, 1)->NNoteObjs(), countBefore + 1);
    EXPECT_EQ(scoreCommandTestVoice(*score, 1)->GetNoteObj(3)->Type(), int(NoteObj::TypeChord));
    EXPECT_FALSE(score->Redo(sel));   // the new step discarded the deletion
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == restored);
    ASSERT_TRUE(score->Redo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == inserted);
}

// Removing a chord has to leave no tie that points at nothing. Each case names the deleted chord,
// its neighbours and the tie flags expected on them.
TEST(ScoreCommandTest, DeleteKeepsTiesRunningAcrossTheRemovedChordAndUndoRestoresThem)
{
    struct Case
    {
        const char* text;
        int index;          // the deleted chord
        int prev, next;     // indexes of its neighbours after the removal (-1 none)
        bool prevBegins, nextEnds;
    };
    // clef and meter come first: index 2 is the first note
    const Case cases[] = {
        {"treble 4/4 c4~ c~ c r", 3, 2, 3, true, true},    // tied on both sides: the neighbours tie up
        {"treble 4/4 c4~ c d r", 3, 2, 3, false, false},   // tied to the previous only: its tie is cut
        {"treble 4/4 r4 c~ c d", 3, -1, 3, false, false},  // tied to the next only: the next's tie is cut
        {"treble 4/4 c2~ || c4~ c d", 4, 2, 4, true, true}, // a barline between is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto score = scoreCommandTestScore({QString::fromLatin1(c.text)});
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        // Guards the table itself: an index that does not point at a chord would test something
        // else.
        ASSERT_TRUE(scoreCommandTestChord(*score, c.index));
        ASSERT_TRUE(scoreCommandTestRun(*score,
                                        new CmdDelete(scoreCommandTestVoice(*score), TPos(0, 0, 0, c.index, 0, 0, 0)),
                                        QStringLiteral("Löschen")));
        if (c.prev >= 0) {
            // TieFlag(true) is the tie that begins at a chord, TieFlag(false) the one that ends
            // there.
            EXPECT_EQ(scoreCommandTestChord(*score, c.prev)->TieFlag(true), c.prevBegins);
        }
        if (NChord* next = scoreCommandTestChord(*score, c.next)) {
            EXPECT_EQ(next->TieFlag(false), c.nextEnds);
        }
        const ScoreCommandTestDump deleted = scoreCommandTestDump(*score);
        EXPECT_EQ(deleted.kept, deleted.model);
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
        ASSERT_TRUE(score->Redo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == deleted);
    }
}

// A command that cannot run must leave the score and the history untouched, even when the step is
// closed afterwards.
TEST(ScoreCommandTest, AFailedCommandIsNotRecorded)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    // The index equals the object count, so there is no object to delete and DoCommand returns
    // false.
    EXPECT_FALSE(score->DoCommand(new CmdDelete(voice, TPos(0, 0, 0, voice->NNoteObjs(), 0, 0, 0))));
    score->CloseUndoCmd(QStringLiteral("Löschen"), 0, 0, 0);
    EXPECT_TRUE(score->undoList.steps.isEmpty());
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    TSelection sel;
    QString name;
    EXPECT_FALSE(score->Undo(sel));
    EXPECT_FALSE(score->UndoName(name));
    // With no step recorded the history has no id to give, and the answer is -1.
    EXPECT_EQ(score->UndoRedoId(), -1);
}

// Here the edit is made on the live object, and the command holds the other state, which undo and
// redo exchange with it.
TEST(ScoreCommandTest, EditNoteObjSwapsItsCopyBackAndForth)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    VozOvudo* voice = scoreCommandTestVoice(*score);
    NoteObj* live = voice->GetNoteObj(3);
    // The command has to be added before the object changes, since it keeps the state to go back
    // to. Added later, it would hold the new colour.
    score->AddCommand(new CmdEditNoteObj(score.get(), voice, live, 3));
    live->color = 0x0000ff;
    // Writes the change to the kept tree as well, which the comparison of kept and model below
    // depends on.
    score->UpdateNoteObjNode(live, nullptr);
    score->CloseUndoCmd(QStringLiteral("Farbe"), 0, 0, 0);
    const ScoreCommandTestDump edited = scoreCommandTestDump(*score);
    EXPECT_EQ(edited.kept, edited.model);
    EXPECT_NE(edited.model, before.model);

    TSelection sel;
    // A second round shows that the exchange can be repeated and loses neither state.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(score->Undo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
        // The object is fetched by its index again, so the check does not depend on which of the
        // two objects the exchange left in the voice.
        EXPECT_EQ(voice->GetNoteObj(3)->color, 0u);
        // The column is copied from the result itself, so it is not part of this check.
        EXPECT_EQ(sel.cursor, TPos(0, 0, 0, 3, sel.cursor.column, 0, 0));
        ASSERT_TRUE(score->Redo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == edited);
    }
}

// Covers the list of step names, the index of the current step, jumps through the history and the
// ways to drop steps.
TEST(ScoreCommandTest, HistoryQueriesAndJumps)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    const ScoreCommandTestDump start = scoreCommandTestDump(*score);
    // Each deletion moves the following notes up, so index 2 three times removes c, d and e.
    for (const char* name : {"eins", "zwei", "drei"})
        scoreCommandTestRun(*score, new CmdDelete(scoreCommandTestVoice(*score), TPos(0, 0, 0, 2, 0, 0, 0)),
                            QString::fromUtf8(name));
    const ScoreCommandTestDump end = scoreCommandTestDump(*score);
    TSelection sel;
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_EQ(score->UndoRedoIndex(), 2);
    // An undone step stays in the list. The index 2 tells that "drei" is the next to redo.
    EXPECT_EQ(score->UndoRedoSteps(), QStringList({"eins", "zwei", "drei"}));
    QString name;
    EXPECT_TRUE(score->RedoName(name));
    EXPECT_EQ(name, QStringLiteral("drei"));

    // An open step is neither undoable nor redoable.
    score->AddCommand(new CmdEmpty(score.get()));
    EXPECT_FALSE(score->UndoStepClosed());
    EXPECT_FALSE(score->RedoName(name));
    score->CloseUndoCmd(QStringLiteral("leer"), 0, 0, 0);
    // The new step took the place of the undone one, so "drei" is gone.
    EXPECT_EQ(score->UndoRedoSteps(), QStringList({"eins", "zwei", "leer"}));

    // Indexes outside the history are held at its ends: -5 goes to 0 and 99 to 3.
    score->SetUndoRedoIndex(-5, sel);
    EXPECT_EQ(score->UndoRedoIndex(), 0);
    EXPECT_TRUE(scoreCommandTestDump(*score) == start);
    score->SetUndoRedoIndex(99, sel);
    EXPECT_EQ(score->UndoRedoIndex(), 3);
    EXPECT_NE(scoreCommandTestDump(*score).model, end.model);   // two deletions and the empty step

    score->SetUndoRedoIndex(1, sel);
    // At index 1 the two later steps are dropped and the one already done stays.
    score->FlushRedo();
    EXPECT_EQ(score->UndoRedoSteps(), QStringList({"eins"}));
    score->FlushUndoRedo();
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
    EXPECT_TRUE(score->UndoStepClosed());
}

// Clef, key and meter are changed in three steps and then taken back and restored by jumps over
// all of them.
TEST(ScoreCommandTest, SignatureChangesSwapTheirValuesBackAndForth)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble key:8 3/4 c4 d e |")});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    VozOvudo* voice = scoreCommandTestVoice(*score);
    Stave* stave = voice->stave;
    ASSERT_EQ(voice->GetNoteObj(0)->Type(), int(NoteObj::TypeClef));
    ASSERT_EQ(voice->GetNoteObj(1)->Type(), int(NoteObj::TypeKey));
    ASSERT_EQ(voice->GetNoteObj(2)->Type(), int(NoteObj::TypeMeter));

    // The last argument makes the clef invisible, which is checked below together with the key's
    // code and the meter's space.
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdChangeClef(stave, TPos(0, 0, 0, 0, 0, 0, 0), Clef::createBass(), true),
                                    QStringLiteral("Schlüssel")));
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdChangeKey(stave, TPos(0, 0, 0, 1, 0, 0, 0), Key(6)),
                                    QStringLiteral("Tonart")));
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdChangeMeter(stave, TPos(0, 0, 0, 2, 0, 0, 0), Meter(6, 3), 4, false),
                                    QStringLiteral("Taktart")));
    EXPECT_TRUE(static_cast<ClefObj*>(voice->GetNoteObj(0))->invisible);
    EXPECT_EQ(static_cast<KeyObj*>(voice->GetNoteObj(1))->keyValue.Code(), 6);
    EXPECT_EQ(static_cast<MeterObj*>(voice->GetNoteObj(2))->space, 4);
    const ScoreCommandTestDump changed = scoreCommandTestDump(*score);
    EXPECT_EQ(changed.kept, changed.model);
    EXPECT_NE(changed.model, before.model);

    TSelection sel;
    // Goes through all three steps, last to first, so the selection that remains is that of the
    // first step, object 0.
    EXPECT_TRUE(score->SetUndoRedoIndex(0, sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    EXPECT_EQ(sel.cursor.object, 0);   // the first step's position
    EXPECT_TRUE(score->SetUndoRedoIndex(3, sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == changed);

    // A change aimed at an object of another kind is refused and not recorded.
    EXPECT_FALSE(score->DoCommand(new CmdChangeKey(stave, TPos(0, 0, 0, 0, 0, 0, 0), Key(9))));
}

// A voice, a stave and a system are removed, and each has to return to its old index with its old
// content.
TEST(ScoreCommandTest, RemovedSystemsStavesAndVoicesComeBackInPlace)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & r1 ; bass 4/4 c1 |"),
                                        QStringLiteral("treble 4/4 e4 e e e | ; bass 4/4 g1 |"),
                                        QStringLiteral("treble 4/4 g1 | ; bass 4/4 r1 |")});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    ASSERT_EQ(score->xmlTree.child("systems").childCount(), 3);
    System* first = score->systems.at(0);
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDeleteVoice(first->GetStave(0), 1), QStringLiteral("Stimme")));
    EXPECT_EQ(first->GetStave(0)->NVoices(), 1);
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDeleteStave(score->systems.at(1), 1), QStringLiteral("System")));
    EXPECT_EQ(score->systems.at(1)->NStaves(), 1);
    // This system is the one that has just lost its second stave, so undo has to bring the system
    // back before the stave can return to it.
    ASSERT_TRUE(scoreCommandTestRun(*score, new CmdDeleteSystem(score.get(), 1), QStringLiteral("System")));
    EXPECT_EQ(score->NSystems(), 2);
    // The kept tree has to lose its element together with the model.
    EXPECT_EQ(score->xmlTree.child("systems").childCount(), 2);
    const ScoreCommandTestDump removed = scoreCommandTestDump(*score);
    EXPECT_EQ(removed.kept, removed.model);

    TSelection sel;
    // The second round removes and restores parts that have already been through one undo.
    for (int round = 0; round < 2; ++round) {
        score->SetUndoRedoIndex(0, sel);
        EXPECT_EQ(score->NSystems(), 3);
        EXPECT_EQ(score->xmlTree.child("systems").childCount(), 3);
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
        // The voice's pointer to its stave is checked separately and has to name the stave that is
        // now in the score.
        EXPECT_EQ(score->systems.at(0)->GetStave(0)->GetVoice(1)->stave, score->systems.at(0)->GetStave(0));
        score->SetUndoRedoIndex(3, sel);
        EXPECT_TRUE(scoreCommandTestDump(*score) == removed);
    }
    // Dropping the history frees the held parts (checked by the sanitizer builds).
    score->FlushUndoRedo();
}

// The commands for score texts and edit options are filled in before they run and then exchange
// their values with those of the score.
TEST(ScoreCommandTest, SettingsCommandsExchangeTheirValuesAndTheirElements)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 |")});
    score->author = L"Anna";
    // The author was set directly on the score, so the kept tree has to be updated before the
    // first dump, or kept and model would differ from the start.
    score->UpdateInfoNode();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    EXPECT_EQ(before.kept, before.model);

    auto* info = new CmdScoreInfo(score.get());
    EXPECT_EQ(info->author, std::wstring(L"Anna"));   // starts as the score's own texts
    // Only the command's own copy changes here; the score takes the texts over when the command
    // runs.
    info->author = L"Bernd";
    info->comment = L"Probe";
    ASSERT_TRUE(scoreCommandTestRun(*score, info, QStringLiteral("Info")));
    auto* options = new CmdScoreEditOptions(score.get());
    options->useAutoPlacement = true;
    ASSERT_TRUE(scoreCommandTestRun(*score, options, QStringLiteral("Optionen")));
    EXPECT_EQ(score->author, std::wstring(L"Bernd"));
    EXPECT_TRUE(score->useAutoPlacement);
    const ScoreCommandTestDump changed = scoreCommandTestDump(*score);
    EXPECT_EQ(changed.kept, changed.model);
    EXPECT_NE(changed.model, before.model);

    TSelection sel;
    score->SetUndoRedoIndex(0, sel);
    EXPECT_EQ(score->author, std::wstring(L"Anna"));
    // The comment was empty before the command, so undo has to clear it again and not just restore
    // the author.
    EXPECT_TRUE(score->comment.empty());
    EXPECT_FALSE(score->useAutoPlacement);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    score->SetUndoRedoIndex(2, sel);
    EXPECT_TRUE(scoreCommandTestDump(*score) == changed);
}
