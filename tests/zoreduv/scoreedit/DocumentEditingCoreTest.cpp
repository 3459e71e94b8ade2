// The document editing core: the change protocol with its signals, the end of
// a change (at once and deferred), the over- and underflow lists, the undo
// interface, the modified state, the XML model lock and the state queries.
#include "ScoreCommandTestSupport.h"

#include "api/Zoreduv.h"
#include "layout/CStaveLayout.h"
#include "layout/ZoreduvGallery.h"
#include "layout/ZoreduvLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>

namespace {

// One whole edit through the protocol: start, snapshot, change, register, mirror, close.
void editingCoreRecolour(Score& score, int index, quint32 colour, const QString& name, int page = 0,
                         int flags = 0)
{
    // The index counts every object of the voice, clef and time signature included: in the scores
    // used here 0 is the clef, 1 the time signature and 2 the first note, so index 3 is the second
    // note.
    score.prepareDocChange(true, false);
    VozOvudo* voice = scoreCommandTestVoice(score);
    NoteObj* live = voice->GetNoteObj(index);
    // The command has to be built while the object still carries its old colour. Built after the
    // assignment below, it would hold the new colour and undo would have nothing to give back.
    score.AddCommand(new CmdEditNoteObj(&score, voice, live, index));
    live->color = colour;
    // Writing the model does not touch the kept XML tree. Without this call the kept and the model
    // part of a dump would differ after the edit.
    score.UpdateNoteObjNode(live, nullptr);
    // The same page goes in as first and last, so each call reports a range of one page. The tests
    // on collected changes build their unions from such single pages.
    score.CloseUndoCmd(name, page, page, flags);
}

std::unique_ptr<Score> editingCoreScore()
{
    return scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' |")});
}

} // namespace

TEST(DocumentEditingCoreTest, OneSignalPairPerChangeAndNoneWithoutAChange)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    QSignalSpy layoutChanged(score->zoreduvLayout, &ZoreduvLayout::si_changed);
    QSignalSpy galleryChanged(score->zoreduvGallery, &ZoreduvGallery::si_changed);

    // A refused undo (nothing to undo) emits nothing and records nothing.
    TSelection sel;
    EXPECT_FALSE(doc->doUndo(sel));
    EXPECT_FALSE(doc->doRedo(sel));
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // Page 1 is reported for both ends of the range, and with the flags 2 | 4 the close also
    // brings one si_changed from the layout and one from the gallery.
    editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Farbe"), 1, 2 | 4);
    ASSERT_EQ(changing.count(), 1);
    // The argument tells a fresh edit (false) from a move through the history (true, as checked
    // for the undo below).
    EXPECT_FALSE(changing.at(0).at(0).toBool());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(layoutChanged.count(), 1);
    EXPECT_EQ(layoutChanged.at(0).at(0).toInt(), 1);
    EXPECT_EQ(galleryChanged.count(), 1);
    // Start values that no expected result uses, so the checks show that both references were
    // really written.
    int first = -5;
    int last = -5;
    doc->getLastUpdatePages(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    // This pair is the resting state between changes: not open, and finished. A start turns both
    // around until the change is closed.
    EXPECT_FALSE(score->changeOpen);
    EXPECT_TRUE(score->changeFinished);

    // Closing again without a registered command records and emits nothing.
    doc->closeUndoCmd(QStringLiteral("Nichts"));
    doc->closeUndoCmd(QStringLiteral("Nichts"));
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(doc->undoRedoSteps(), QStringList{QStringLiteral("Farbe")});

    // Undo is a change from the history: all pages, si_docChanging with true.
    ASSERT_TRUE(doc->doUndo(sel));
    // The spies are not cleared, so the counts add up: one from the edit and one from the undo.
    // The undo's own emission is therefore at index 1.
    ASSERT_EQ(changing.count(), 2);
    EXPECT_TRUE(changing.at(1).at(0).toBool());
    EXPECT_EQ(changed.count(), 2);
    doc->getLastUpdatePages(first, last);
    EXPECT_EQ(first, 0);
    // INT_MAX stands for an open end: an undo does not work out which pages it touched and reports
    // the whole score from page 0.
    EXPECT_EQ(last, INT_MAX);
}

TEST(DocumentEditingCoreTest, ClosingWithoutARegisteredCommandFinishesNothing)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);

    // The start announces the change at once, before it is known whether a command will follow.
    // Closing with none then leaves one si_docChanging without a partner, so a receiver must not
    // count on a si_docChanged for each announcement.
    score->prepareDocChange(true, false);
    doc->closeUndoCmd(QStringLiteral("Leer"));
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score->undoList.steps.isEmpty());
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
}

TEST(DocumentEditingCoreTest, AReceiverFinishingAChangeMakesTheStartRepeat)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    int calls = 0;
    // Traced: the first call sees calls at 0 and finishes a change, which gives the one
    // si_docChanged. The start notices that it was closed meanwhile and announces again; the
    // second call sees 1 and does nothing, so the loop ends with calls at 2.
    QObject::connect(doc, &ZoreduvDoc::si_docChanging, doc, [&](bool) {
        // The first receiver call finishes a pending change of its own.
        if (calls++ == 0) {
            // Puts an entry into the list by hand, so that there is something which could leak
            // into the change being started.
            score->overflowSystems = {0};
            score->finishDocChangeNow(0, 0, 0, false);
        }
    });
    // An empty receiver is enough: it only has to be connected, because the lists are kept for a
    // listener and dropped without one.
    QObject::connect(doc, &ZoreduvDoc::si_systemOverUnderFlow, doc, [](const QList<int>&, const QList<int>&, bool) {});

    score->prepareDocChange(true, false);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(changed.count(), 1);
    // The start must return with its own change open although the receiver closed one in between;
    // otherwise the edit that follows would run outside any change.
    EXPECT_TRUE(score->changeOpen);
    EXPECT_FALSE(score->changeFinished);
    // The lists of the finished change do not leak into the new one.
    EXPECT_TRUE(score->overflowSystems.isEmpty());
}

TEST(DocumentEditingCoreTest, AsynchronousBurstGivesOneNotificationOverTheUnionOfPages)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    double now = 50.0;
    // The collector reads the time through this function, so the test moves it by changing now
    // instead of sleeping.
    score->changeCollector.setClock([&now] { return now; });
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);

    doc->setAsyncUpdateEnabled(true);
    EXPECT_TRUE(doc->isAsyncUpdateEnabled());
    // Second edit at 50.001 and first timer call at 50.011 make 0.010 of quiet, which is too
    // short. The next call at 50.026 makes 0.025, which is enough. Each edit starts the quiet time
    // anew.
    editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Eins"), 2);
    now += 0.001;
    editingCoreRecolour(*score, 4, 0xff00, QStringLiteral("Zwei"), 5);
    const ScoreCommandTestDump edited = scoreCommandTestDump(*score);
    // Only the end of a change is collected. The announcement still comes with each start, here
    // twice, while si_docChanged waits.
    EXPECT_EQ(changing.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score->changeCollector.isPending());

    // Not quiet long enough yet.
    now += 0.01;
    // The timer slot is called directly, so the result depends on the set clock alone and not on a
    // running event loop.
    score->changeCollector.on_timer();
    EXPECT_EQ(changed.count(), 0);
    now += 0.015;
    score->changeCollector.on_timer();
    EXPECT_EQ(changed.count(), 1);
    int first = -1;
    int last = -1;
    doc->getLastUpdatePages(first, last);
    // Pages 2 and 5 were reported singly; the delivered range spans both and so includes the
    // untouched pages between them.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 5);

    // Switched off with a change pending: the next change is collected and both are delivered at once.
    editingCoreRecolour(*score, 5, 0xff0000, QStringLiteral("Drei"), 7);
    doc->setAsyncUpdateEnabled(false);
    // Page 7 came first and page 3 second, yet the range is 3 to 7: the union takes the smallest
    // and largest page, whatever the order of the edits.
    editingCoreRecolour(*score, 5, 0x00ff00, QStringLiteral("Vier"), 3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(score->changeCollector.isPending());
    doc->getLastUpdatePages(first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);

    TSelection sel;
    // Collecting merges notifications, not undo steps. There are four steps, and position 2 lies
    // just after "Zwei", which is the state dumped as edited.
    doc->setUndoRedoIndex(2, sel);
    EXPECT_TRUE(scoreCommandTestDump(*score) == edited);
    doc->setUndoRedoIndex(0, sel);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    doc->setUndoRedoIndex(2, sel);
    EXPECT_TRUE(scoreCommandTestDump(*score) == edited);
}

TEST(DocumentEditingCoreTest, TheLibrarysLastErrorSurvivesTheEndOfAChange)
{
    // Declared before the score, so it is destroyed after it and is there whenever the score or a
    // receiver reports an error.
    Zoreduv library;
    // A stave that cannot be deleted in a live single-part extraction: its partner is hidden.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |; bass 4/4 c1 |"),
                                        QStringLiteral("treble 4/4 c4 d e f |; bass 4/4 c1 |")});
    score->layout.StaveLayout(1)->suppressSingle = true;
    score->layout.singlePart = true;
    // A receiver of the end of the change runs into a refusal that reports through the last error.
    bool refused = false;
    QObject::connect(score->zoreduvDoc, &ZoreduvDoc::si_docChanged, score->zoreduvDoc, [&] {
        // The body runs once only. Should the signal come again, the deletion is not tried a
        // second time.
        if (refused)
            return;
        refused = true;
        TSelection sel;
        sel.anchor = TPos(0, 0, 0, 0, 0, 0, 0);
        // The selection runs from object 0 to the number of objects in the voice, so it covers all
        // of it.
        sel.cursor = TPos(0, 0, 0, scoreCommandTestVoice(*score)->NNoteObjs(), 0, 0, 0);
        EXPECT_FALSE(score->DeleteSelection(sel, false, false));
        EXPECT_FALSE(library.lastError().isEmpty());
    });
    // Fixes the starting point: no error stands before the edit, so an empty one afterwards means
    // the earlier value came through.
    ASSERT_TRUE(library.lastError().isEmpty());
    editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Farbe"));
    // Without this check the next one would also pass if the receiver had never run.
    EXPECT_TRUE(refused);
    // The receiver did leave an error behind, but the end of the change puts the earlier state
    // back. A caller whose edit succeeded does not see the refusal that a listener ran into.
    EXPECT_TRUE(library.lastError().isEmpty());
}

TEST(DocumentEditingCoreTest, OverAndUnderflowListsOnlyWithAReceiver)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |"),
                                        QStringLiteral("treble 4/4 c'4 b a g |")});
    ZoreduvDoc* doc = score->zoreduvDoc;

    // Nobody listens: nothing is kept, even where the formatting reports short systems.
    score->prepareDocChange(true, false);
    score->Synchronize(0);
    // Reported by hand as well, so that the empty lists below do not depend on what the formatting
    // finds.
    score->NoteSystemOverUnderFlow(1, true);
    EXPECT_TRUE(score->overflowSystems.isEmpty());
    EXPECT_TRUE(score->underflowSystems.isEmpty());
    score->finishDocChange(0, 0, 0, false);

    // The spy is itself a connected receiver, so from here on the lists are collected.
    QSignalSpy flows(doc, &ZoreduvDoc::si_systemOverUnderFlow);
    EXPECT_TRUE(doc->hasOverUnderFlowReceiver());
    score->prepareDocChange(true, false);
    // Three short systems: the first two underflow, the last never does.
    score->Synchronize(0);
    // The second run reports the same systems again; the list still reads 0, 1 because an index is
    // entered only once.
    score->Synchronize(0);
    EXPECT_EQ(score->underflowSystems, (QList<int>{0, 1}));
    // The flag chooses the list: true for overflow, false for underflow. Of these five calls only
    // the first with system 1 has an effect: system 2 is the last and cannot underflow, the repeat
    // is a duplicate, and 7 and -1 lie outside the three systems.
    score->NoteSystemOverUnderFlow(2, false);
    score->NoteSystemOverUnderFlow(1, true);
    score->NoteSystemOverUnderFlow(1, true);
    score->NoteSystemOverUnderFlow(7, true);
    score->NoteSystemOverUnderFlow(-1, false);
    EXPECT_EQ(score->overflowSystems, QList<int>{1});
    // A nested start keeps collecting.
    score->prepareDocChange(true, false);
    EXPECT_EQ(score->overflowSystems, QList<int>{1});
    // One finish ends the change although it was started twice: starts are not counted, and the
    // lists go out in a single signal.
    score->finishDocChange(0, 0, 0, false);
    ASSERT_EQ(flows.count(), 1);
    EXPECT_EQ(flows.at(0).at(0).value<QList<int>>(), QList<int>{1});
    EXPECT_EQ(flows.at(0).at(1).value<QList<int>>(), (QList<int>{0, 1}));
    EXPECT_FALSE(flows.at(0).at(2).toBool());

    // A new change starts with empty lists; a change without entries does not emit.
    score->prepareDocChange(true, false);
    EXPECT_TRUE(score->overflowSystems.isEmpty());
    EXPECT_TRUE(score->underflowSystems.isEmpty());
    score->finishDocChange(0, 0, 0, false);
    EXPECT_EQ(flows.count(), 1);
}

TEST(DocumentEditingCoreTest, ThreeChangesAndTwoUndos)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QVector<ScoreCommandTestDump> states{scoreCommandTestDump(*score)};
    const QStringList names{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")};
    for (int i = 0; i < names.size(); ++i) {
        // Objects 3, 4 and 5 get 0x10, 0x20 and 0x40, so no two of the four dumps are equal and
        // each position in the history can be told from the others.
        editingCoreRecolour(*score, 3 + i, 0x10u << i, names.at(i));
        states.append(scoreCommandTestDump(*score));
        EXPECT_EQ(states.last().kept, states.last().model);
    }
    const int newestId = doc->undoRedoId();
    EXPECT_GE(newestId, 0);

    TSelection sel;
    ASSERT_TRUE(doc->doUndo(sel));
    ASSERT_TRUE(doc->doUndo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == states.at(1));
    // The list names all steps, including the two undone ones. The index tells where the present
    // lies: with 1, the next undo takes back "Eins" and the next redo brings "Zwei".
    EXPECT_EQ(doc->undoRedoSteps(), names);
    EXPECT_EQ(doc->undoRedoIndex(), 1);
    // The total index adds the steps dropped by the step limit; none were dropped here, so it
    // equals the plain index.
    EXPECT_EQ(doc->undoRedoTotalIndex(), 1);
    QString name;
    EXPECT_TRUE(doc->undoState(&name));
    EXPECT_EQ(name, names.at(0));
    EXPECT_TRUE(doc->redoState(&name));
    EXPECT_EQ(name, names.at(1));
    // The name is optional: a null pointer just asks whether a step exists.
    EXPECT_TRUE(doc->undoState(nullptr));
    EXPECT_LT(doc->undoRedoId(), newestId);

    // Jumps clamp at both ends of the history.
    doc->setUndoRedoIndex(99, sel);
    EXPECT_EQ(doc->undoRedoIndex(), 3);
    EXPECT_EQ(doc->undoRedoId(), newestId);
    EXPECT_TRUE(scoreCommandTestDump(*score) == states.at(3));
    EXPECT_FALSE(doc->redoState(&name));
    // The variable still held "Zwei" from the query above, so this shows that a refused query
    // empties the name instead of leaving the old one.
    EXPECT_TRUE(name.isEmpty());
    doc->setUndoRedoIndex(-4, sel);
    EXPECT_EQ(doc->undoRedoIndex(), 0);
    EXPECT_TRUE(scoreCommandTestDump(*score) == states.at(0));
    EXPECT_FALSE(doc->undoState(&name));
    EXPECT_TRUE(name.isEmpty());
    // At the start of the history there is no step behind the present, and -1 says so; real ids
    // start at 0 or above, as checked for the newest one.
    EXPECT_EQ(doc->undoRedoId(), -1);

    // Redo step by step gives each state again.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(doc->doRedo(sel));
        EXPECT_TRUE(scoreCommandTestDump(*score) == states.at(i));
    }
    EXPECT_FALSE(doc->doRedo(sel));
}

TEST(DocumentEditingCoreTest, ModifiedFollowsTheSaveMark)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel;
    EXPECT_FALSE(doc->modified());

    // An empty step under the default name.
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    // Reset by hand, so that the check below proves that setModified sets the flag itself.
    score->modified = false;
    doc->setModified(QString());
    // The step changes no content, but it counts as a full change: it is signalled, reported for
    // all pages, and can be undone and redone.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(score->modified);
    EXPECT_TRUE(doc->modified());
    EXPECT_EQ(doc->undoRedoSteps(), QStringList{QStringLiteral("Partitur als geändert kennzeichnen")});
    int first = -1;
    int last = -1;
    doc->getLastUpdatePages(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, INT_MAX);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    ASSERT_TRUE(doc->doUndo(sel));
    // The modified state compares the present position with the saved one. Undoing back to the
    // start therefore makes the score unmodified again.
    EXPECT_FALSE(doc->modified());
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    ASSERT_TRUE(doc->doRedo(sel));
    EXPECT_TRUE(doc->modified());

    doc->setModified(QStringLiteral("Markiert"));
    EXPECT_EQ(doc->undoRedoSteps().last(), QStringLiteral("Markiert"));

    // Saved, then undone and redone, then a new edit after an undo.
    score->MarkSaved();
    EXPECT_FALSE(doc->modified());
    ASSERT_TRUE(doc->doUndo(sel));
    EXPECT_TRUE(doc->modified());
    ASSERT_TRUE(doc->doRedo(sel));
    EXPECT_FALSE(doc->modified());
    ASSERT_TRUE(doc->doUndo(sel));
    // Made at position 1, this edit throws away the old second step and brings the position back
    // to 2. Comparing the bare number with the mark would call the score saved although its
    // content is another.
    editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Farbe"));
    // The saved state went with the discarded redo step: no position looks saved any more.
    EXPECT_TRUE(doc->modified());
    ASSERT_TRUE(doc->doUndo(sel));
    EXPECT_TRUE(doc->modified());
}

TEST(DocumentEditingCoreTest, RestructuringTheHistoryTellsTheHost)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy restructured(doc, &ZoreduvDoc::si_undoRedoChanged);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    const ScoreCommandTestDump start = scoreCommandTestDump(*score);
    // Gives four steps named "0" to "3", each on its own object and with its own colour.
    for (int i = 0; i < 4; ++i)
        editingCoreRecolour(*score, 3 + i, 0x20u << i, QString::number(i));
    const ScoreCommandTestDump end = scoreCommandTestDump(*score);
    changed.clear();

    // The present position inside the range: refused, nothing emitted.
    TSelection sel;
    ASSERT_TRUE(doc->doUndo(sel));
    ASSERT_TRUE(doc->doUndo(sel));
    // The range runs from the first index up to, but not including, the second, so this one means
    // steps 1 to 3. After two undos the present is at 2, between steps of that range, and merging
    // them would leave no position for it.
    EXPECT_FALSE(doc->combineUndoRedoSteps(1, 4, QStringLiteral("Alles")));
    EXPECT_EQ(restructured.count(), 0);
    // Here the present stands exactly at the end of the range, which is allowed. Steps "0" and "1"
    // become one, so the index falls from 2 to 1 while the score stays as it is.
    ASSERT_TRUE(doc->combineUndoRedoSteps(0, 2, QStringLiteral("Beide")));
    EXPECT_EQ(restructured.count(), 1);
    EXPECT_EQ(doc->undoRedoSteps(), (QStringList{QStringLiteral("Beide"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(doc->undoRedoIndex(), 1);

    doc->flushRedo();
    EXPECT_EQ(restructured.count(), 2);
    EXPECT_EQ(doc->undoRedoSteps(), QStringList{QStringLiteral("Beide")});
    // One undo takes back both merged edits and reaches the very first state.
    ASSERT_TRUE(doc->doUndo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*score) == start);
    ASSERT_TRUE(doc->doRedo(sel));
    // Only the first two colours come back; the other two edits went with the flushed redo steps.
    EXPECT_NE(scoreCommandTestDump(*score).model, end.model);

    doc->flushUndoRedo();
    EXPECT_EQ(restructured.count(), 3);
    EXPECT_TRUE(doc->undoRedoSteps().isEmpty());
    EXPECT_FALSE(doc->undoState(nullptr));
    // None of this was a change of the score.
    EXPECT_EQ(changed.count(), 4);
}

TEST(DocumentEditingCoreTest, TheStepLimitCountsDroppedSteps)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    // With room for two, the third edit pushes out the oldest step, "0". The index is then 2 and
    // the total index 3, that is, one dropped plus two kept.
    score->undoList.SetMaxSteps(2);
    for (int i = 0; i < 3; ++i)
        editingCoreRecolour(*score, 3, 0x40u << i, QString::number(i));
    EXPECT_EQ(doc->numDeletesUndoCmds(), 1);
    EXPECT_EQ(doc->undoRedoIndex(), 2);
    EXPECT_EQ(doc->undoRedoTotalIndex(), 3);
    EXPECT_EQ(doc->undoRedoSteps(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(DocumentEditingCoreTest, TheScriptsPendingCommandIsForgottenWithItsStep)
{
    // Discarded as redo branch.
    {
        auto score = editingCoreScore();
        score->RegisterUndo(QStringLiteral("Skript"));
        ASSERT_NE(score->pendingScoreCommand, nullptr);
        score->CloseUndoCmd(QStringLiteral("Skript"), 0, 0, 0);
        editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Farbe"));
        // A later edit alone does not forget the command: its step is still in the history.
        EXPECT_NE(score->pendingScoreCommand, nullptr);
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        ASSERT_TRUE(score->Undo(sel));
        // Undone steps can still be redone, so the command stays. It is the new edit below that
        // discards the redo branch and with it the script's step; a pointer kept beyond that would
        // refer to a command the history no longer holds.
        EXPECT_NE(score->pendingScoreCommand, nullptr);
        editingCoreRecolour(*score, 4, 0xff00, QStringLiteral("Neu"));
        EXPECT_EQ(score->pendingScoreCommand, nullptr);
        EXPECT_TRUE(score->pendingScoreCommandName.isEmpty());
    }
    // Dropped by the step limit.
    {
        auto score = editingCoreScore();
        score->undoList.SetMaxSteps(2);
        score->RegisterUndo(QStringLiteral("Skript"));
        score->CloseUndoCmd(QStringLiteral("Skript"), 0, 0, 0);
        // "Skript" and "Eins" just fill the limit of two. "Zwei" then drops the oldest step, which
        // is the script's.
        editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Eins"));
        EXPECT_NE(score->pendingScoreCommand, nullptr);
        editingCoreRecolour(*score, 4, 0xff, QStringLiteral("Zwei"));
        EXPECT_EQ(score->pendingScoreCommand, nullptr);
    }
    // Flushed redo steps.
    {
        auto score = editingCoreScore();
        score->RegisterUndo(QStringLiteral("Skript"));
        score->CloseUndoCmd(QStringLiteral("Skript"), 0, 0, 0);
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        score->zoreduvDoc->flushRedo();
        EXPECT_EQ(score->pendingScoreCommand, nullptr);
    }
}

TEST(DocumentEditingCoreTest, SingleDefaultNameFromTheTitle)
{
    Score score;
    ZoreduvDoc* doc = score.zoreduvDoc;
    doc->setTitle(QStringLiteral("Lied.zrdx"));
    EXPECT_EQ(doc->title(), QStringLiteral("Lied.zrdx"));
    CStaveLayout* flute = score.layout.StaveLayout(0);
    flute->description = L"Flöte";
    // The array counts voices from 0 and the file name from 1, so hiding index 1 leaves out the
    // digit 2 and gives 13456.
    flute->voiceSuppressed[1] = true;
    EXPECT_EQ(score.SingleDefaultName(), QString::fromUtf8("Lied_Flöte_13456.zrdx"));

    // Suppressed layouts are left out, slashes become dashes, only the last dot cuts the title.
    flute->voiceSuppressed[1] = false;
    auto* piano = new CStaveLayout(*flute);
    piano->description = L"Kl/av\\ier";
    // Hiding the first and last of the six voices leaves 2345, which follows the piano's own name.
    piano->voiceSuppressed[0] = true;
    piano->voiceSuppressed[5] = true;
    score.layout.AppendStaveLayout(piano);
    auto* hidden = new CStaveLayout(*flute);
    hidden->description = L"Bass";
    hidden->suppressSingle = true;
    score.layout.AppendStaveLayout(hidden);
    doc->setTitle(QStringLiteral("Op.12 Nr.3.zrdx"));
    EXPECT_EQ(score.SingleDefaultName(), QString::fromUtf8("Op.12 Nr.3_Flöte_Kl-av-ier_2345.zrdx"));
    // A title without a dot has no ending to cut and is used whole.
    doc->setTitle(QStringLiteral("Ohne"));
    EXPECT_EQ(score.SingleDefaultName(), QString::fromUtf8("Ohne_Flöte_Kl-av-ier_2345.zrdx"));
}

TEST(DocumentEditingCoreTest, StateQueries)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & treble 4/4 r1 |; bass 4/4 c1 |"),
                                        QStringLiteral("treble 4/4 c4 d e f |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // The maximum over all staves and systems: only the upper stave of the first system has a
    // second voice.
    EXPECT_EQ(doc->maxVoicesPerStave(), 2);
    EXPECT_EQ(ZoreduvDoc::score(doc), score.get());
    EXPECT_EQ(doc->layout(), score->zoreduvLayout);
    EXPECT_EQ(doc->gallery(), score->zoreduvGallery);
    EXPECT_EQ(doc->fileType(), Zoreduv::FileScoreXml);
    EXPECT_FALSE(doc->hasAutoLyrics());
    EXPECT_FALSE(doc->hasAutoObjs());
    // One system is enough for the answer, and it need not be the first: lyrics are set in the
    // second system, drawing objects in the first.
    score->systems.at(1)->hasAutoLyrics = true;
    EXPECT_TRUE(doc->hasAutoLyrics());
    score->systems.at(0)->hasAutoDrawObjs = true;
    EXPECT_TRUE(doc->hasAutoObjs());

    // The limit lies at 30 pages, inclusive: 29 is not yet large.
    score->pageCount = 29;
    EXPECT_FALSE(doc->isLarge());
    score->pageCount = 30;
    EXPECT_TRUE(doc->isLarge());
    EXPECT_EQ(doc->numPages(), 30);
    // Back to one page, so that the paper width alone decides the next answer.
    score->pageCount = 1;
    score->paperWidth = 60000;
    EXPECT_TRUE(doc->isLarge());

    doc->setEditConstraints(ZoreduvDoc::SingleHeadChords | ZoreduvDoc::ProtectLeadingSignatures);
    // The two constraints are separate bits whose union is stored as the plain number 3.
    EXPECT_EQ(score->editConstraints, 3);
    EXPECT_EQ(doc->editConstraints(), ZoreduvDoc::SingleHeadChords | ZoreduvDoc::ProtectLeadingSignatures);

    Score empty;
    EXPECT_EQ(empty.zoreduvDoc->maxVoicesPerStave(), 0);
    EXPECT_FALSE(empty.zoreduvDoc->isAsyncUpdateEnabled());
    int first = 7;
    int last = 7;
    empty.zoreduvDoc->getLastUpdatePages(first, last);
    // Before any change the range is 0 to -1. With the last page below the first it is empty, so a
    // loop over it does nothing.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, -1);
}

TEST(DocumentEditingCoreTest, XmlModelLock)
{
    auto score = editingCoreScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    // A request for the item model rebuilds an empty tree first.
    score->xmlTree = XmlNode();
    EXPECT_NE(doc->getXMLModel(), nullptr);
    EXPECT_FALSE(score->xmlTree.isEmpty());

    EXPECT_FALSE(score->isXMLModelLocked());
    // Locks are counted: after two of them the first unlock leaves the model locked and only the
    // second frees it.
    doc->lockXMLModel();
    doc->lockXMLModel();
    EXPECT_TRUE(score->isXMLModelLocked());
    // The lock does not stop edits.
    editingCoreRecolour(*score, 3, 0xff, QStringLiteral("Farbe"));
    EXPECT_EQ(score->undoList.steps.size(), 1);
    doc->unlockXMLodel();
    EXPECT_TRUE(score->isXMLModelLocked());
    doc->unlockXMLodel();
    // One unlock too many has no effect, as the count stops at 0. If it went to -1, the lock below
    // would only bring it back to 0 and leave the model unlocked.
    doc->unlockXMLodel();
    EXPECT_EQ(score->xmlLockCount, 0);
    EXPECT_FALSE(score->isXMLModelLocked());
    doc->lockXMLModel();
    EXPECT_EQ(score->xmlLockCount, 1);
}
