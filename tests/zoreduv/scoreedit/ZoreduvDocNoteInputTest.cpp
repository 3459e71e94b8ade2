// Note and rest input at the cursor, halving and doubling, and deletion through the document interface.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "scoreedit/props/ScorePropsChordsFullRests.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace noteinputtest {

// Enters, replaces, repeats, resizes and deletes notes and rests through a score's ZoreduvDoc and
// compares the voice, written out as text, with the expected music. Tests usually set the input
// state on lib, build a score with make, and pass the edit to expectStep, which checks the undo
// step or the absence of any change. Music texts start with clef and time signature, so the first
// note is object 2. The digit after a note is its value and not an octave: c4 is a quarter, and
// its pitch number is 72.
class ZoreduvDocNoteInput : public ::testing::Test
{
protected:
    void make(const QString& text)
    {
        score = scoreCommandTestScore({text});
        doc = score->zoreduvDoc;
    }
    static TSelection at(int object)
    {
        TSelection sel;
        sel.cursor = TPos(0, 0, 0, object, 0, 0, 0);
        sel.Reset();
        return sel;
    }
    // The object at to is not part of the selection: range(3, 5) covers objects 3 and 4.
    static TSelection range(int from, int to)
    {
        TSelection sel;
        sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
        sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
        return sel;
    }
    // The written text closes a full bar with a bar line that the input texts leave out. Four
    // quarters in 4/4 therefore end in " |", while three do not.
    QString music() const { return scoretext::compactVoice(*scoreCommandTestVoice(*score)); }
    QString lastStep() const
    {
        QString name;
        score->UndoName(name);
        return name;
    }
    // Runs edit; expects one step named name (undo and redo checked) or, with an empty name, no change.
    void expectStep(const std::function<void()>& edit, const QString& name)
    {
        const int steps = score->UndoRedoIndex();
        // The dump is compared as well as the step count, so a change that slipped past the undo
        // list would be noticed too.
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        const bool changed = docEditTestStep(*score, edit);
        if (name.isEmpty()) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(score->UndoRedoIndex(), steps);
            EXPECT_EQ(scoreCommandTestDump(*score), before);
            return;
        }
        EXPECT_TRUE(changed);
        EXPECT_EQ(lastStep(), name);
    }
    // Varies only the pitch, the chord switch and the play value. Pitch mapping stays off, and the
    // default play value of -1 keeps the entry silent.
    void note(TSelection& sel, int pitch, bool addToChord = false, int playValue = -1)
    {
        doc->insertChromaticNote(sel, pitch, addToChord, false, false, false, playValue, Zoreduv::PlayChordInput,
                                 false, false);
    }

    // Comes before score so that it is destroyed after it; doc belongs to the current score and is
    // taken anew by make.
    Zoreduv lib;
    std::unique_ptr<Score> score;
    ZoreduvDoc* doc = nullptr;
};

TEST_F(ZoreduvDocNoteInput, ANewNoteTakesTheInputStateAndMovesTheCursorOn)
{
    struct Case { int pitch; int alteration; int dotState; const char* music; int dotStateAfter; };
    const Case cases[] = {
        {76, 0, 0, "treble 4/4 c4 d4 e4", 0},
        {73, 1, 0, "treble 4/4 c4 d4 cis4", 0},
        {73, -1, 0, "treble 4/4 c4 d4 des4", 0},
        {79, 0, 3, "treble 4/4 c4 d4 g4.", 1},   // one dot; the dot state moves on
        {200, 0, 0, "", 0},                     // outside the MIDI range: nothing at all
    };
    for (const Case& c : cases) {
        make(QStringLiteral("treble 4/4 c4 d4"));
        // The input state lives in lib and is changed by an insertion, so each case sets all of it
        // again.
        lib.setCurDuration(Zoreduv::STEP_QUARTER);
        lib.setDotState(c.dotState);
        lib.setCurAlteration(c.alteration);
        TSelection sel = at(4);
        // An empty music text marks a case that must change nothing, which expectStep recognises
        // by an empty step name.
        expectStep([&] { note(sel, c.pitch); }, *c.music ? QStringLiteral("Note einfügen") : QString());
        if (!*c.music)
            continue;
        EXPECT_EQ(music().toStdString(), std::string(c.music)) << c.pitch;
        EXPECT_EQ(sel.cursor.object, 5);
        EXPECT_TRUE(sel.IsEmpty());
        // An alteration counts for one note only: after cis4 or des4 the state is back at 0.
        EXPECT_EQ(lib.curAlteration(), 0);
        EXPECT_EQ(lib.dotState(), c.dotStateAfter);
    }
}

TEST_F(ZoreduvDocNoteInput, AMappedPitchGoesThroughTheStaveLayoutsEntryMap)
{
    struct Case { bool mapped; const char* music; };
    const Case cases[] = {
        {true, "treble 4/4 c4 d4 g4"},    // 76 is entered as 79
        {false, "treble 4/4 c4 d4 e4"},   // an unmapped pitch stays as entered
    };
    for (const Case& c : cases) {
        make(QStringLiteral("treble 4/4 c4 d4"));
        CStaveLayout* layout = scoreCommandTestVoice(*score)->stave->Layout();
        ASSERT_NE(layout, nullptr);
        // The map is filled in both cases and only the call's argument differs, so the second case
        // shows that an existing map is ignored unless the caller asks for it.
        layout->entryMap[76] = 79;
        layout->entryMapUsed = true;
        score->UpdateLayoutNode();
        lib.setCurDuration(Zoreduv::STEP_QUARTER);
        TSelection sel = at(4);
        expectStep([&] {
            doc->insertChromaticNote(sel, 76, false, false, c.mapped, false, -1, Zoreduv::PlayChordInput, false,
                                     false);
        }, QStringLiteral("Note einfügen"));
        EXPECT_EQ(music().toStdString(), std::string(c.music)) << c.mapped;
    }
}

TEST_F(ZoreduvDocNoteInput, ANoteOverASelectedRangeReplacesItInOneStep)
{
    make(QStringLiteral("treble 4/4 c4 d4 e4 f4"));
    lib.setCurDuration(Zoreduv::STEP_QUARTER);
    // Covers d4 and e4. Deleting them and entering the note must share one step, so that a single
    // undo brings both back.
    TSelection sel = range(3, 5);
    expectStep([&] { note(sel, 79); }, QStringLiteral("Note einfügen"));
    const QString after = music();
    // Only the beginning is compared, which leaves open what stands between the new g4 and f4,
    // where two quarters gave way to one.
    EXPECT_TRUE(after.startsWith(QStringLiteral("treble 4/4 c4 g4"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("d4")));
    EXPECT_FALSE(after.contains(QStringLiteral("e4")));
    EXPECT_TRUE(after.contains(QStringLiteral("f4")));
}

TEST_F(ZoreduvDocNoteInput, AHeadAddedToATiedChordGoesAlongTheTieChain)
{
    make(QStringLiteral("treble 4/4 c4~ c4~ c4 d4"));
    TSelection sel = at(2);
    // Pitch 76 is e. It is added to the third chord as well, which has no tie of its own but ends
    // the chain, and not to d4 behind it.
    expectStep([&] { note(sel, 76, true); }, QStringLiteral("Notenkopf einfügen"));
    EXPECT_EQ(music().toStdString(), std::string("treble 4/4 <c e>4~ <c e>4~ <c e>4 d4 |"));
    // Taking it out again is the twin step.
    expectStep([&] { note(sel, 76, true); }, QStringLiteral("Notenkopf entfernen"));
    EXPECT_EQ(music().toStdString(), std::string("treble 4/4 c4~ c4~ c4 d4 |"));
    // The one head of a chord is never taken out.
    expectStep([&] { note(sel, 72, true); }, QString());
}

TEST_F(ZoreduvDocNoteInput, ASelectedHeadIsReplacedInOneStep)
{
    struct Case { const char* music; int head; int pitch; const char* after; };
    const Case cases[] = {
        {"treble 4/4 <c e g>4", 1, 79, "treble 4/4 <c g>4"},   // the new line is taken: only the head goes
        {"treble 4/4 <c e>4", 1, 77, "treble 4/4 <c f>4"},
        {"treble 4/4 c4", 0, 76, "treble 4/4 e4"},             // a single head moves
        // A tied note is replaced along its tie chain, in every chord that continues it.
        {"treble 4/4 <c e>4~ <c e>4~ <c e>4 d4", 1, 77, "treble 4/4 <c f>4~ <c f>4~ <c f>4 d4 |"},
        {"treble 4/4 c4~ c4 d2", 0, 76, "treble 4/4 e4~ e4 d2 |"},
        {"treble 4/4 <c e g>4~ <c e g>4", 1, 79, "treble 4/4 <c g>4~ <c g>4"},
        // The chain ends at a chord without the replaced note.
        {"treble 4/4 <c e>4~ <c e>4~ <c g>4", 1, 77, "treble 4/4 <c f>4~ <c f>4~ <c g>4"},
    };
    for (const Case& c : cases) {
        make(QString::fromLatin1(c.music));
        TSelection sel = at(2);
        // Heads count from the lowest, so head 1 of <c e g> is e. With pitch 79, the g already
        // there, e has nowhere to go and simply disappears.
        sel.head = qint8(c.head);
        // The step has the name for inserting a head even in the cases where the result is only
        // one head fewer.
        expectStep([&] { note(sel, c.pitch); }, QStringLiteral("Notenkopf einfügen"));
        EXPECT_EQ(music().toStdString(), std::string(c.after)) << c.music;
    }
    // Chords of one head refuse replacement under the single-head constraint.
    make(QStringLiteral("treble 4/4 <c e>4"));
    // The constraint is set on doc, so it has to follow make, which brings in the doc of the new
    // score.
    doc->setEditConstraints(ZoreduvDoc::SingleHeadChords);
    TSelection sel = at(2);
    sel.head = 1;
    expectStep([&] { note(sel, 79); }, QString());
}

TEST_F(ZoreduvDocNoteInput, TheEnteredChordIsPlayed)
{
    make(QStringLiteral("treble 4/4 c4"));
    // The signal comes from lib's object and not from doc. The spy has to exist before the note is
    // entered, as it records only what is emitted after it connects.
    QSignalSpy spy(qobject_cast<ZoreduvQObjSite*>(lib.qobj()), &ZoreduvQObjSite::si_playChord);
    TSelection sel = at(3);
    note(sel, 79, false, 500);
    ASSERT_EQ(spy.count(), 1);
    // The first signal argument is the sounding chord, here the single pitch 79, and the second
    // passes on the play value 500 unchanged.
    EXPECT_EQ(spy.at(0).at(0).value<ScoreSoundChord>().scorePitches, QVector<int>({79}));
    EXPECT_EQ(spy.at(0).at(1).toInt(), 500);
    // Without a play value nothing sounds.
    note(sel, 81);
    // The spy keeps its earlier entry, so a count that is still 1 means the second note emitted
    // nothing.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ZoreduvDocNoteInput, RestsFollowTheCurrentDuration)
{
    struct Case { Zoreduv::STEP duration; bool barRest; const char* music; };
    const Case cases[] = {
        {Zoreduv::STEP_QUARTER, true, "treble 4/4 c4 r4"},   // a bar rest needs a whole or a breve
        {Zoreduv::STEP_HALF, false, "treble 4/4 c4 r2"},
        {Zoreduv::STEP_WHOLE, true, "treble 4/4 c4 r1 |"},   // one bar
    };
    for (const Case& c : cases) {
        make(QStringLiteral("treble 4/4 c4"));
        lib.setCurDuration(c.duration);
        TSelection sel = at(3);
        // Asking for a bar rest with a quarter is not refused: the flag is dropped and an ordinary
        // r4 is entered.
        expectStep([&] { doc->insertRest(sel, c.barRest); }, QStringLiteral("Pause einfügen"));
        EXPECT_EQ(music().toStdString(), std::string(c.music));
        EXPECT_EQ(sel.cursor.object, 4);
        const auto* rest = static_cast<const Rest*>(scoreCommandTestVoice(*score)->GetNoteObj(3));
        // Only the whole rest entered as a bar rest counts a bar; the quarter and the half stay
        // ordinary rests with 0.
        EXPECT_EQ(rest->NBars(), c.duration == Zoreduv::STEP_WHOLE ? 1 : 0);
    }
}

TEST_F(ZoreduvDocNoteInput, AWholeRestHangsBelowTheLineOfASingleLineStave)
{
    make(QStringLiteral("clef:P3 4/4 c4"));
    // Changes the layout directly, so the score has to be updated before the rest is entered.
    score->layout.StaveLayout(0)->notelines.SetSingleLine();
    score->UpdateScoreNode(6);
    lib.setCurDuration(Zoreduv::STEP_WHOLE);
    TSelection sel = at(3);
    expectStep([&] { doc->insertRest(sel, false); }, QStringLiteral("Pause einfügen"));
    const auto* rest = static_cast<const Rest*>(scoreCommandTestVoice(*score)->GetNoteObj(3));
    ASSERT_EQ(rest->Type(), NoteObj::TypeRest);
    // The lower seven bits hold the position with 64 added, so a stored 63 means -1, one position
    // below the line. The mask keeps the top bit out of the comparison.
    EXPECT_EQ(int(rest->verticalPos & 0x7f) - 64, -1);
}

TEST_F(ZoreduvDocNoteInput, MultiBarRestsTakeTheirParameters)
{
    make(QStringLiteral("treble 4/4 c1"));
    ScorePropsChordsFullRests params;
    params.nBars = 12;
    params.barStyle = 1;
    params.numberPos = 0;
    params.width = 9;
    // Kept for comparison, because getInsertFullRestParams takes params by reference and could
    // change them; the requested number of bars has to survive the call.
    const ScorePropsChordsFullRests asked = params;
    TSelection sel = at(3);
    doc->getInsertFullRestParams(sel, params);
    EXPECT_EQ(params.nBars, asked.nBars);
    expectStep([&] { doc->insertFullRest(sel, params); }, QStringLiteral("Mehrtaktpause einfügen"));
    const auto* rest = static_cast<const Rest*>(scoreCommandTestVoice(*score)->GetNoteObj(3));
    EXPECT_EQ(rest->NBars(), 12);
    // barStyle 1 shows in the rest as CommonDuration being false, and numberPos 0 as a number
    // placement of -1.
    EXPECT_FALSE(rest->CommonDuration());
    EXPECT_EQ(rest->NumberPlacement(), -1);
    EXPECT_EQ(rest->width, 9);
    // A range is no place for a multi-bar rest.
    sel = range(2, 3);
    expectStep([&] { doc->insertFullRest(sel, params); }, QString());
}

TEST_F(ZoreduvDocNoteInput, HalvingAndDoublingWalkTheDottedValues)
{
    // For a single note a step goes to the neighbour in the row 8, 8., 4, 4. and not to half or
    // double the value: c4 shrinks to c8., and c8 grows to c8. first. Multi-bar rests change by
    // one bar. A null after means the limit is reached and nothing may change.
    struct Case { const char* music; bool halve; bool barStyle; const char* after; };
    const Case cases[] = {
        {"treble 4/4 c4.", true, false, "treble 4/4 c4"},
        {"treble 4/4 c4", true, false, "treble 4/4 c8."},
        {"treble 4/4 c8", false, false, "treble 4/4 c8."},
        {"treble 4/4 c8.", false, false, "treble 4/4 c4"},
        {"treble 4/4 r1*8", false, false, "treble 4/4 r1*9 |"},   // church style up to nine bars
        {"treble 4/4 r1*9", false, false, nullptr},
        {"treble 4/4 r1*100", false, true, nullptr},            // bar style up to a hundred bars
        {"treble 4/4 r1*100", true, true, "treble 4/4 r1*99 |"},
    };
    for (const Case& c : cases) {
        make(QString::fromLatin1(c.music));
        if (c.barStyle) {
            // Switches the rest to bar style, which raises its limit from nine bars to a hundred.
            // The music text does not set this, so it is done on the object.
            static_cast<DurationalObj*>(scoreCommandTestVoice(*score)->GetNoteObj(2))->SetCommonDuration(false);
            score->UpdateScoreNode(6);
        }
        TSelection sel = at(2);
        const QString name = c.halve ? QStringLiteral("Notenwert verkleinern") : QStringLiteral("Notenwert vergrößern");
        // True for the cases at the limit as well, so a positive answer does not promise that
        // makeDoubleHalf will change anything.
        EXPECT_TRUE(doc->canMakeDoubleHalf(sel, c.halve));
        expectStep([&] { doc->makeDoubleHalf(sel, c.halve); }, c.after ? name : QString());
        if (c.after) {
            EXPECT_EQ(music().toStdString(), std::string(c.after)) << c.music;
        }
    }
}

TEST_F(ZoreduvDocNoteInput, ARangeHalvesAndDoublesStraightAndAllOrNothing)
{
    make(QStringLiteral("treble 4/4 c4. d8 e2"));
    // Over a range the values are halved exactly and dots are kept: c4. becomes c8., where the
    // same note under a plain cursor would become c4. This keeps the proportions between the
    // notes.
    TSelection sel = range(2, 5);
    expectStep([&] { doc->makeDoubleHalf(sel, true); }, QStringLiteral("Notenwert verkleinern"));
    EXPECT_TRUE(music().startsWith(QStringLiteral("treble 4/4 c8. d16 e4"))) << music().toStdString();

    // The 128th cannot be halved further, so the quarter before it must stay as it is too.
    make(QStringLiteral("treble 4/4 c4 d128"));
    sel = range(2, 4);
    expectStep([&] { doc->makeDoubleHalf(sel, true); }, QString());
}

TEST_F(ZoreduvDocNoteInput, DeletingLeftOfTheCursor)
{
    make(QStringLiteral("treble 4/4 c4 d4 e4"));
    // Nothing lies left of object 0, so both the test and the edit refuse.
    TSelection sel = at(0);
    EXPECT_FALSE(doc->canDeleteNoteLeft(sel));
    expectStep([&] { doc->deleteNoteLeft(sel); }, QString());

    // The cursor stands before e4, so d4 at 3 is deleted and the cursor moves back to 3, again
    // just before e4.
    sel = at(4);
    expectStep([&] { doc->deleteNoteLeft(sel); }, QStringLiteral("Note löschen"));
    EXPECT_EQ(sel.cursor.object, 3);
    EXPECT_TRUE(music().startsWith(QStringLiteral("treble 4/4 c4 e4"))) << music().toStdString();

    // The leading clef stays when the leading signatures are protected.
    doc->setEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
    sel = at(1);
    // Left of position 1 is the clef, object 0, which the constraint keeps.
    EXPECT_FALSE(doc->canDeleteNoteLeft(sel));
    expectStep([&] { doc->deleteNoteLeft(sel); }, QString());
}

TEST_F(ZoreduvDocNoteInput, DeletingWithoutAStepLeavesItToTheCaller)
{
    make(QStringLiteral("treble 4/4 c4 d4 e4"));
    TSelection sel = at(3);
    const int steps = score->UndoRedoIndex();
    // With true as second argument the deletion is recorded but the undo command stays open, so
    // that the caller can add to it. The step is counted and named only by closeUndoCmd.
    EXPECT_TRUE(doc->deleteSelection(sel, true));
    EXPECT_FALSE(score->undoList.closed);
    doc->closeUndoCmd(QStringLiteral("Aufräumen"));
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Aufräumen"));

    // At the voice end there is nothing to delete.
    sel = at(scoreCommandTestVoice(*score)->NNoteObjs());
    EXPECT_FALSE(doc->deleteSelection(sel, false));
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
}

TEST_F(ZoreduvDocNoteInput, RepeatingAChordWithAndWithoutTie)
{
    struct Case { bool tie; const char* name; const char* music; };
    const Case cases[] = {
        {false, "Note wiederholen", "treble 4/4 <c e>4 <c e>8"},
        {true, "Haltebogen", "treble 4/4 <c e>4~ <c e>8"},
    };
    for (const Case& c : cases) {
        make(QStringLiteral("treble 4/4 <c e>4"));
        // Differs from the quarter in the text on purpose: the repeated chord takes the current
        // duration and not that of its model.
        lib.setCurDuration(Zoreduv::STEP_EIGHTH);
        TSelection sel = at(3);
        ASSERT_TRUE(doc->canRepeatChord(sel));
        // With a tie, the mark goes on the existing chord and the step is named after the tie
        // instead of the repetition.
        expectStep([&] { doc->repeatChord(sel, c.tie, -1, Zoreduv::PlayChordRepeat); }, QString::fromUtf8(c.name));
        EXPECT_EQ(music().toStdString(), std::string(c.music));
    }
    make(QStringLiteral("treble 4/4 r4"));
    // The cursor stands behind a rest, which offers no chord to repeat.
    EXPECT_FALSE(doc->canRepeatChord(at(3)));
}

// A note entered (or repeated) on a stave drawn without key signature takes no
// automatic horizontal shift, whatever the clef in effect.
TEST_F(ZoreduvDocNoteInput, NotesOnStavesWithoutKeySignatureTakeNoAutomaticShift)
{
    struct Case {
        const char* what;
        std::function<void(CStaveLayout*)> setUp;
        bool fixed;
    };
    const Case cases[] = {
        {"a normal stave", [](CStaveLayout*) {}, false},
        {"the percussion flag", [](CStaveLayout* l) { l->percussion = true; }, true},
        {"a percussion default clef", [](CStaveLayout* l) { l->defaultClef = Clef(Clef::FORM_PERCUSSION, Clef::LINE_2, Clef::OCT_NORMAL); }, true},
        {"a single-line staff", [](CStaveLayout* l) { l->notelines.SetSingleLine(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(QStringLiteral("treble 4/4 c4"));
        // Has to follow make, because the layout belongs to the score just built. The music keeps
        // its treble clef in all four cases, so a difference in the result can only come from the
        // stave's settings.
        c.setUp(score->layout.StaveLayout(0));
        score->UpdateScoreNode(6);
        lib.setCurDuration(Zoreduv::STEP_QUARTER);
        TSelection sel = at(3);
        expectStep([&] { note(sel, 64); }, QStringLiteral("Note einfügen"));
        const NoteObj* entered = scoreCommandTestVoice(*score)->GetNoteObj(3);
        ASSERT_EQ(entered->Type(), NoteObj::TypeChord);
        // The flag is set for the three staves without key signature and stays off for the normal
        // one.
        EXPECT_EQ(static_cast<const NChord*>(entered)->noAutoXShift, c.fixed);

        // Position 4 is right behind the note just entered, so that note is the one repeated, and
        // the copy lands at object 4 with the same flag.
        TSelection after = at(4);
        ASSERT_TRUE(doc->canRepeatChord(after));
        expectStep([&] { doc->repeatChord(after, false, -1, Zoreduv::PlayChordRepeat); },
                   QStringLiteral("Note wiederholen"));
        const NoteObj* repeated = scoreCommandTestVoice(*score)->GetNoteObj(4);
        ASSERT_EQ(repeated->Type(), NoteObj::TypeChord);
        EXPECT_EQ(static_cast<const NChord*>(repeated)->noAutoXShift, c.fixed);
    }
}

TEST_F(ZoreduvDocNoteInput, BreathSignAfterANote)
{
    make(QStringLiteral("treble 4/4 c4 d4"));
    TSelection sel = at(3);
    expectStep([&] { doc->insertBreathsign(sel); }, QStringLiteral("Atemzeichen"));
    // The cursor stood before d4, and the sign is attached to the note on its left, object 2, as a
    // drawing object.
    EXPECT_NE(scoreCommandTestVoice(*score)->GetNoteObj(2)->DrawObjs(), nullptr);
}

} // namespace noteinputtest
