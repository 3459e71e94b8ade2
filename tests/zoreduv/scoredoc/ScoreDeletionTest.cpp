/*
 * Checks how deleting from a score changes its voices, its undo steps and its error texts, and how
 * MakeValid brings a position back into the score. Tests build a score from text, describe a
 * selection with range or between, and run edits that should be recorded through step, which also
 * undoes and redoes them. Object numbers follow from the text: in "treble 4/4 c4 d e f |" the clef
 * is 0, the meter 1, the quarters 2 to 5 and the end index 6. Expected shapes spell the same
 * order, with C, M, n for a note and f for a filler.
 */
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Flattens the score into one string, system by system, stave by stave, voice by voice. The
// separator is the same between voices, staves and systems, so "CMnn & CMn" does not tell whether
// two staves or two systems are left; tests that care also check NSystems or NStaves.
std::string deletionTestShapes(Score& score)
{
    QStringList out;
    // qAsConst keeps the range-for from detaching a shared Qt container; the inner loops already
    // go through const pointers.
    for (const System* sys : qAsConst(score.systems))
        for (const Stave* s : sys->staves)
            for (const VozOvudo* v : s->voices)
                out << scoretext::shape(*v).remove(QLatin1Char('\''));
    return out.join(QStringLiteral(" & ")).toStdString();
}

// Gives each test its own lib and the same filler setting, so that the fillers expected in the
// shapes do not depend on what an earlier test left active.
class ScoreDeletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value has to be read before the new one is set, because TearDown puts it back.
        saved = lib.fillersActive();
        lib.setFillersActive(Zoreduv::FillerConditions(15));
    }
    void TearDown() override { lib.setFillersActive(saved); }

    // The step closed by edit is undone (voices and kept tree as before) and redone.
    std::string step(Score& score, const std::function<void()>& edit, const char* name)
    {
        // Both records are taken before the edit, as they are what Undo has to restore. The dump
        // and the shapes are compared separately, so a mismatch in either one fails the step.
        const ScoreCommandTestDump before = scoreCommandTestDump(score);
        const std::string shapesBefore = deletionTestShapes(score);
        edit();
        // The name is read while the edit is still the latest step, before Undo moves away from
        // it. An edit that recorded nothing fails here or at the name comparison.
        QString stepName;
        EXPECT_TRUE(score.UndoName(stepName));
        EXPECT_EQ(stepName.toStdString(), std::string(name));
        const ScoreCommandTestDump after = scoreCommandTestDump(score);
        // Directly after the edit the kept side of the dump must equal the model side; an edit
        // that changes the voices without updating the kept tree is caught here.
        EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
        const std::string shapesAfter = deletionTestShapes(score);
        // Undo and Redo need a selection to work with, but its content is not compared here.
        TSelection sel;
        EXPECT_TRUE(score.Undo(sel));
        EXPECT_TRUE(scoreCommandTestDump(score) == before);
        EXPECT_EQ(deletionTestShapes(score), shapesBefore);
        EXPECT_TRUE(score.Redo(sel));
        EXPECT_TRUE(scoreCommandTestDump(score) == after);
        EXPECT_EQ(deletionTestShapes(score), shapesAfter);
        // The last action was Redo, so the caller gets the score back with the edit applied and
        // can go on inspecting it. Pointers to note objects taken before the call should be
        // fetched again.
        return shapesAfter;
    }

    // Builds a selection within one voice. The object at to is not part of the deleted range: 3 to
    // 5 covers objects 3 and 4. The columns stay 0, so these selections are given by object index
    // alone.
    static TSelection range(int system, int stave, int voice, int from, int to)
    {
        TSelection sel;
        sel.anchor = TPos(system, stave, voice, from, 0, 0, 0);
        sel.cursor = TPos(system, stave, voice, to, 0, 0, 0);
        return sel;
    }

    // Joins two free positions. allStaves changes the resulting type even for equal ends: from
    // bass object 3 in system 0 to bass object 3 in system 2, true gives TypeLayoutStaves and
    // false gives TypeBlock.
    static TSelection between(const TPos& anchor, const TPos& cursor, bool allStaves)
    {
        TSelection sel;
        sel.anchor = anchor;
        sel.cursor = cursor;
        sel.allStaves = allStaves;
        return sel;
    }

    // The end index of a voice.
    static int endOf(Score& score, int system, int stave, int voice = 0)
    {
        return scoreCommandTestVoice(score, system, stave, voice)->NNoteObjs();
    }

    // The scores are built without being handed this object, yet its lastError returns the text of
    // a refused deletion, so the tests read messages through it.
    Zoreduv lib;
    Zoreduv::FillerConditions saved;
};

TEST_F(ScoreDeletion, ARangeInOneVoice)
{
    {
        SCOPED_TRACE("single voice");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        // Takes d (3) and e (4) and leaves c and f. With no other voice to keep in time, the gap
        // closes and no filler appears.
        TSelection sel = range(0, 0, 0, 3, 5);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        EXPECT_EQ(after, "CMnn");
    }
    {
        SCOPED_TRACE("two voices leave fillers");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & c1 |")});
        // The same range as before, but the second voice still holds a whole note. The two removed
        // quarters therefore become two fillers, and f keeps its time.
        TSelection sel = range(0, 0, 0, 3, 5);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        EXPECT_EQ(after, "CMnffn & n");
    }
    {
        SCOPED_TRACE("edit constraint 2 keeps the leading signatures");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        score->SetEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
        // The range starts at the clef, so without the constraint it would cover the signatures
        // too. With it just c (2) and d (3) go, and e and f remain.
        TSelection sel = range(0, 0, 0, 0, 4);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        EXPECT_EQ(after, "CMnn");
    }
}

TEST_F(ScoreDeletion, AWholeVoice)
{
    {
        SCOPED_TRACE("the last voice of a one-system score is emptied");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        // Covers 0 to the end index 6, the whole voice. As it is the last one, the voice survives
        // with its clef and meter, and the step is named after notes, not after a voice.
        TSelection sel = range(0, 0, 0, 0, 6);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        EXPECT_EQ(after, "CM");
    }
    {
        SCOPED_TRACE("a second voice goes");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & c1 |")});
        // The second voice has no signatures of its own, so its whole note is object 0 and its end
        // index is 1. Being fully covered and not the last voice, it is removed altogether.
        TSelection sel = range(0, 0, 1, 0, 1);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Stimme löschen");
        EXPECT_EQ(after, "CMnnnn");
    }
}

TEST_F(ScoreDeletion, AHeadIsToggledAway)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 <c e g>4 d e f |")});
    TSelection sel = range(0, 0, 0, 2, 2);
    // Setting a head turns the one-chord selection into a head deletion: head 1 is the e of c, e,
    // g. Two heads then remain, and index 1 holds the g, whose Pitch is 4.
    sel.head = 1;
    step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); }, "Notenkopf entfernen");
    const auto* chord = static_cast<const NChord*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
    EXPECT_EQ(chord->NHeads(), 2);
    EXPECT_EQ(chord->heads[1].Pitch(), 4);
}

TEST_F(ScoreDeletion, ToggleHeadAddsRemovesAndRefuses)
{
    // Walks ToggleHead through its outcomes on one chord: a result of 0 or more for an added head,
    // -1 for a removal and also for the refused removal of the last head, -2 when the constraint
    // forbids the change. Since -1 is ambiguous, the undo index has to show whether anything
    // happened.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    auto* chord = static_cast<NChord*>(voice->GetNoteObj(2));
    TSelection sel = range(0, 0, 0, 2, 2);
    int result = 0;
    step(*score, [&] { result = score->ToggleHead(sel, voice, chord, 4, 0, false); }, "Notenkopf einfügen");
    EXPECT_GE(result, 0);
    // The chord is looked up again because step has undone and redone the edit in between, so the
    // old pointer may no longer be the object in the voice.
    chord = static_cast<NChord*>(voice->GetNoteObj(2));
    EXPECT_EQ(chord->NHeads(), 2);
    step(*score, [&] { EXPECT_EQ(score->ToggleHead(sel, voice, chord, 4, 0, false), -1); }, "Notenkopf entfernen");
    chord = static_cast<NChord*>(voice->GetNoteObj(2));
    // Taken after both recorded toggles; the two refused calls below must leave it as it is.
    const int steps = score->UndoRedoIndex();
    // The only head is never removed; edit constraint 1 refuses every change.
    EXPECT_EQ(score->ToggleHead(sel, voice, chord, 0, 0, false), -1);
    score->SetEditConstraints(ZoreduvDoc::SingleHeadChords);
    EXPECT_EQ(score->ToggleHead(sel, voice, chord, 2, 0, false), -2);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_EQ(chord->NHeads(), 1);
}

TEST_F(ScoreDeletion, MakeValidClampsToVisibleParts)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d | & c2 |"), QStringLiteral("treble 4/4 e1 |")});
    // Each field is out of range: system 7 becomes 1, the last one; stave 3 and voice 5 become 0,
    // as that system has one stave with one voice; object 40 becomes 3, the end index behind clef,
    // meter and whole note.
    TPos pos(7, 3, 5, 40, -2, 0, 0);
    score->MakeValid(pos);
    // Behind the last object the column is the voice's end position.
    const int end = score->System(1)->PositionIndexAtEnd(scoreCommandTestVoice(*score, 1));
    EXPECT_EQ(pos, TPos(1, 0, 0, 3, end, 0, 0));
    // Voice 1 exists in system 0 and is kept. It holds a single half note, so object 9 is cut back
    // to the end index 1.
    TPos inside(0, 0, 1, 9, 0, 0, 0);
    score->MakeValid(inside);
    EXPECT_EQ(inside.voice, 1);
    EXPECT_EQ(inside.object, 1);
}

// Kinds 6 and 9: whole systems, and the sections of systems that a selection
// over every stave covers only in part.
TEST_F(ScoreDeletion, SystemsAndSystemSections)
{
    const QString first = QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c2 c2 |");
    const QString second = QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d2 d2 |");
    const QString third = QStringLiteral("treble 4/4 e4 f g a | ; bass 4/4 e2 e2 |");
    {
        SCOPED_TRACE("one whole system of two");
        auto score = scoreCommandTestScore({first, second});
        // Runs from the first object of the top stave to the end of the bottom stave, so the whole
        // system is covered and removed, not emptied. What remains is the second text.
        TSelection sel = between(TPos(0, 0, 0, 0, 0, 0, 0), TPos(0, 1, 0, endOf(*score, 0, 1), 0, 0, 0), true);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeSystem));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "System löschen");
        EXPECT_EQ(after, "CMnnnn & CMnn");
        EXPECT_EQ(score->NSystems(), 1);
    }
    {
        SCOPED_TRACE("the section from the third quarter to the end");
        auto score = scoreCommandTestScore({first});
        // Treble object 4 is the e at the half bar. The bass has no index named for that place,
        // yet its second half note goes too: the section is cut by time across the staves. Both
        // ends lie in one system, so the type is TypeSystem even with allStaves false.
        TSelection sel = between(TPos(0, 0, 0, 4, 0, 0, 0), TPos(0, 1, 0, endOf(*score, 0, 1), 0, 0, 0), false);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeSystem));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Systemabschnitt löschen");
        EXPECT_EQ(after, "CMnn & CMn");
    }
    {
        SCOPED_TRACE("from the start to the middle cuts only the covered section, never the signatures");
        auto score = scoreCommandTestScore({first, second});
        // Bass object 3 is the second half note, so the section ends at the half bar. The treble
        // loses c and d, the bass its first half note, and the second system is untouched.
        TSelection sel = between(TPos(0, 0, 0, 0, 0, 0, 0), TPos(0, 1, 0, 3, 0, 0, 0), false);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeSystem));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Systemabschnitt löschen");
        EXPECT_EQ(after, "CMnn & CMn & CMnnnn & CMnn");
    }
    {
        SCOPED_TRACE("three systems: the end of the first, the second, the start of the third");
        auto score = scoreCommandTestScore({first, second, third});
        // The first system keeps its first half, the second vanishes whole, and the third loses
        // its first half. Every voice in a cut system loses the same time, so no fillers are left
        // in the shapes.
        TSelection sel = between(TPos(0, 0, 0, 4, 0, 0, 0), TPos(2, 1, 0, 3, 0, 0, 0), true);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeSystems));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Systeme löschen");
        // The third system keeps its leading signatures.
        EXPECT_EQ(after, "CMnn & CMn & CMnn & CMn");
        EXPECT_EQ(score->NSystems(), 2);
    }
    {
        SCOPED_TRACE("a filler cut by the section keeps its part before it");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & c4 s2 d4 |")});
        // The second voice holds no signatures: its d is object 2.
        TSelection sel = between(TPos(0, 0, 0, 4, 0, 0, 0), TPos(0, 0, 1, 2, 0, 0, 0), false);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeSystem));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Systemabschnitt löschen");
        EXPECT_EQ(after, "CMnnn & nfn");
        const Rest* filler = static_cast<const Rest*>(scoreCommandTestVoice(*score, 0, 0, 1)->GetNoteObj(1));
        EXPECT_EQ(int(filler->Duration()), 4096);   // a quarter
    }
    {
        SCOPED_TRACE("the whole of a one-system score leaves its first voice empty");
        auto score = scoreCommandTestScore({first});
        // The last system cannot disappear, so it stays with one voice holding its signatures; the
        // bass stave is gone, as the single shape shows.
        TSelection sel = between(TPos(0, 0, 0, 0, 0, 0, 0), TPos(0, 1, 0, endOf(*score, 0, 1), 0, 0, 0), true);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "System löschen");
        EXPECT_EQ(after, "CM");
    }
}

// Kind 7: the lines of one stave layout, in one system or across systems.
TEST_F(ScoreDeletion, StaveLinesOfOneLayout)
{
    const QString first = QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c2 c2 |");
    const QString second = QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d2 d2 |");
    const QString third = QStringLiteral("treble 4/4 e4 f g a | ; bass 4/4 e2 e2 |");
    {
        SCOPED_TRACE("the bass line across three systems");
        auto score = scoreCommandTestScore({first, second, third});
        TSelection sel;
        // SelectAll works from the anchor, here in the bass, and extends the selection to that
        // layout's line in all three systems.
        sel.anchor = TPos(0, 1, 0, 0, 0, 0, 0);
        sel.SelectAll(score->zoreduvDoc, 1);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeLayoutStaves));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Notenzeilen löschen");
        EXPECT_EQ(after, "CMnnnn & CMnnnn & CMnnnn");
        EXPECT_EQ(score->NSystems(), 3);
    }
    {
        SCOPED_TRACE("a one-system score keeps its system and the other stave");
        auto score = scoreCommandTestScore({first});
        // The bass stave is fully covered and goes, while the treble keeps the system alive.
        // Unlike a fully covered last voice, nothing of the bass remains, not even its signatures.
        TSelection sel = between(TPos(0, 1, 0, 0, 0, 0, 0), TPos(0, 1, 0, endOf(*score, 0, 1), 0, 0, 0), true);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeLayoutStaves));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Notenzeilen löschen");
        EXPECT_EQ(after, "CMnnnn");
        EXPECT_EQ(score->NSystems(), 1);
    }
    {
        SCOPED_TRACE("partly covered lines at both ends, the middle line whole");
        auto score = scoreCommandTestScore({first, second, third});
        // Bass object 3 is the second half note in each system. The first system keeps its first
        // half note and gets a filler behind it, the third gets a filler in front of its second;
        // the treble still needs that time. The middle bass is fully covered, so its stave goes.
        TSelection sel = between(TPos(0, 1, 0, 3, 0, 0, 0), TPos(2, 1, 0, 3, 0, 0, 0), true);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeLayoutStaves));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Notenzeilen löschen");
        EXPECT_EQ(after, "CMnnnn & CMnf & CMnnnn & CMnnnn & CMfn");
        EXPECT_EQ(score->System(1)->NStaves(), 1);
    }
    {
        SCOPED_TRACE("a line of two voices: the end of the first system, all of the second");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c2 c2 | & c4 d e f |"),
                                            QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d2 d2 | & r1 |")});
        // The positions name voice 0, but the selection applies to the whole stave line. From the
        // half bar on, voice 1 of the first bass loses e and f and gets two fillers, giving
        // "nnff"; in the second system both bass voices go with their stave.
        TSelection sel = between(TPos(0, 1, 0, 3, 0, 0, 0), TPos(1, 1, 0, endOf(*score, 1, 1), 0, 0, 0), true);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeLayoutStaves));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Notenzeilen löschen");
        EXPECT_EQ(after, "CMnnnn & CMnf & nnff & CMnnnn");
        EXPECT_EQ(score->System(1)->NStaves(), 1);
    }
}

// Kind 8: a block over staves and systems.
TEST_F(ScoreDeletion, BlocksAcrossStavesAndSystems)
{
    const QString first = QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c2 c2 |");
    const QString second = QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d2 d2 |");
    const QString third = QStringLiteral("treble 4/4 e4 f g a | ; bass 4/4 e2 e2 |");
    {
        SCOPED_TRACE("the second half of the first system to the first half of the second");
        auto score = scoreCommandTestScore({first, second});
        // With allStaves false and ends in different systems this is a block, although it touches
        // both staves.
        TSelection sel = between(TPos(0, 0, 0, 4, 0, 0, 0), TPos(1, 1, 0, 3, 0, 0, 0), false);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeBlock));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten und Stimmen löschen");
        // Every voice loses the same time, so the cut fillers shorten the systems.
        EXPECT_EQ(after, "CMnn & CMn & CMnn & CMn");
    }
    {
        SCOPED_TRACE("the bass voices of three systems: the middle one goes with its stave");
        auto score = scoreCommandTestScore({first, second, third});
        // The same ends as in the partly covered stave lines, but with allStaves false, so it is a
        // block with another step name. The resulting voices are the same.
        TSelection sel = between(TPos(0, 1, 0, 3, 0, 0, 0), TPos(2, 1, 0, 3, 0, 0, 0), false);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeBlock));
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten und Stimmen löschen");
        EXPECT_EQ(after, "CMnnnn & CMnf & CMnnnn & CMnnnn & CMfn");
        EXPECT_EQ(score->System(1)->NStaves(), 1);
    }
    {
        SCOPED_TRACE("edit constraint 2 empties the middle voice and keeps its signatures");
        auto score = scoreCommandTestScore({first, second, third});
        score->SetEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
        // The constraint holds the middle bass at "CM" instead of letting it go, so its stave
        // stays too. The partly covered voices at both ends come out as they do without the
        // constraint.
        TSelection sel = between(TPos(0, 1, 0, 3, 0, 0, 0), TPos(2, 1, 0, 3, 0, 0, 0), false);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten und Stimmen löschen");
        EXPECT_EQ(after, "CMnnnn & CMnf & CMnnnn & CM & CMnnnn & CMfn");
    }
}

// In a live voice extraction (single-part view with the bass line hidden) the
// only shown stave cannot lose its voice: every deletion kind refuses with its text.
TEST_F(ScoreDeletion, RefusalsInALiveVoiceExtraction)
{
    const QString first = QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c2 c2 |");
    const QString second = QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d2 d2 |");
    const QString one = QStringLiteral("Eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht werden. Bitte erst "
                                       "als einfachen Stimmenauszug speichern!");
    const QString some = QStringLiteral("Mindestens eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht werden. "
                                        "Bitte erst als einfachen Stimmenauszug speichern!");
    struct Case
    {
        // The last member is a tag, not the text itself: "one" selects the singular message,
        // anything else the plural one.
        const char* name;
        TPos anchor;
        TPos cursor;
        bool allStaves;
        int type;
        const char* message;
    };
    // Object 6 is the end index of the treble voice, so each case covers the shown voice
    // completely. Partial coverage would leave something that may be deleted.
    const Case cases[] = {
        {"the treble line across systems", TPos(0, 0, 0, 0, 0, 0, 0), TPos(1, 0, 0, 6, 0, 0, 0), true,
         TSelection::TypeLayoutStaves, "some"},
        {"a whole voice", TPos(0, 0, 0, 0, 0, 0, 0), TPos(0, 0, 0, 6, 0, 0, 0), false, TSelection::TypeVoiceRange, "one"},
        {"a block over both systems", TPos(0, 0, 0, 0, 0, 0, 0), TPos(1, 0, 0, 6, 0, 0, 0), false, TSelection::TypeBlock,
         "some"},
    };
    // Neighbouring cases expect different texts, so a text left from the case before cannot pass.
    EXPECT_TRUE(lib.lastError().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = scoreCommandTestScore({first, second});
        // Hiding layout 1 takes both settings: the single-part view and the flag on the stave
        // layout. The treble is then the last shown line in each system.
        score->layout.singlePart = true;
        score->layout.StaveLayout(1)->suppressSingle = true;
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        const int steps = score->UndoRedoIndex();
        TSelection sel = between(c.anchor, c.cursor, c.allStaves);
        ASSERT_EQ(sel.Type(score->zoreduvDoc), c.type);
        EXPECT_FALSE(score->DeleteSelection(sel, false, false));
        EXPECT_EQ(lib.lastError(), QString::fromLatin1(c.message) == QLatin1String("one") ? one : some);
        // Nothing could be deleted, so nothing changed and no step was recorded.
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
        EXPECT_EQ(score->UndoRedoIndex(), steps);
        EXPECT_EQ(deletionTestShapes(*score), "CMnnnn & CMnn & CMnnnn & CMnn");
    }
}

// A block whose first system loses part of its shown voice while the second
// system's shown voice has to stay: what could go goes, the step is still
// named and recorded, the hidden bass line is never touched.
TEST_F(ScoreDeletion, APartlyRefusedBlockKeepsWhatWasDeleted)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c2 c2 |"),
                                        QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d2 d2 |")});
    score->layout.singlePart = true;
    score->layout.StaveLayout(1)->suppressSingle = true;
    // The layout was changed directly, outside an undo step. The kept tree is updated before step
    // takes its first dump, so that its comparisons start from matching sides.
    score->UpdateScoreNode(6);
    TSelection sel = between(TPos(0, 0, 0, 4, 0, 0, 0), TPos(1, 0, 0, 6, 0, 0, 0), false);
    ASSERT_EQ(sel.Type(score->zoreduvDoc), int(TSelection::TypeBlock));
    // False does not mean that nothing happened: the lambda expects it, while step still finds a
    // named step to undo and redo. Callers cannot use the result to tell whether the score
    // changed.
    const std::string after = step(*score, [&] { EXPECT_FALSE(score->DeleteSelection(sel, false, false)); },
                                   "Noten und Stimmen löschen");
    // In the first system e and f become fillers, since the untouched bass still fills the bar.
    // The second treble is fully covered and is kept whole, not emptied.
    EXPECT_EQ(after, "CMnnff & CMnn & CMnnnn & CMnn");
    EXPECT_EQ(lib.lastError(), QStringLiteral("Mindestens eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht "
                                              "werden. Bitte erst als einfachen Stimmenauszug speichern!"));
}

TEST_F(ScoreDeletion, StaveLayoutsAreDeletedWithTheirStaves)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; alto 4/4 c1 | ; bass 4/4 c2 c2 |"),
                                        QStringLiteral("treble 4/4 g4 a b c' | ; bass 4/4 d1 |")});
    // The second system has just two staves, so its bass is assigned to layout 2 by hand to share
    // the bass layout of the first system.
    score->System(1)->GetStave(1)->layoutIndex = 2;
    score->UpdateScoreNode(6);
    QString message;
    // An empty list is allowed, as it leaves every layout in place; the full list is refused
    // because none would remain.
    EXPECT_TRUE(score->CanDeleteStaveLayouts({}, &message));
    EXPECT_FALSE(score->CanDeleteStaveLayouts({0, 1, 2}, &message));
    EXPECT_EQ(message, QStringLiteral("Die gewünschten Mustersystemzeilen können nicht gelöscht werden, weil dadurch "
                                      "eine leere Partitur ohne Zeilen entstehen würde. Bitte zunächst neue Zeilen in "
                                      "die Partitur einfügen."));
    // With layouts 0 and 2 hidden, layout 1 is the one left to show, so deleting it is refused.
    // Showing layout 0 again is enough to allow it.
    score->layout.StaveLayout(0)->suppressSingle = true;
    score->layout.StaveLayout(2)->suppressSingle = true;
    EXPECT_FALSE(score->CanDeleteStaveLayouts({1}, &message));
    EXPECT_EQ(message, QStringLiteral("Die gewünschten Mustersystemzeilen können nicht gelöscht werden, weil dadurch "
                                      "im lebenden Stimmenauszug eine leere Auswahl entstehen würde. Bitte zunächst "
                                      "die Auswahl im Stimmenasuzug ändern."));
    // The message pointer is optional; the answer must be the same without it.
    EXPECT_FALSE(score->CanDeleteStaveLayouts({1}, nullptr));
    score->layout.StaveLayout(0)->suppressSingle = false;
    EXPECT_TRUE(score->CanDeleteStaveLayouts({1}, &message));
    score->layout.StaveLayout(2)->suppressSingle = false;
    score->UpdateScoreNode(6);

    // As the template editor does it: a whole-score snapshot, then the deletion, in one step.
    const std::string after = step(*score,
                                   [&] {
                                       // DeleteStaveLayouts is wrapped here in RegisterUndo and
                                       // CloseUndoCmd by the caller, whereas DeleteSelection and
                                       // ToggleHead are called elsewhere without such a pair.
                                       score->RegisterUndo(QStringLiteral("Mustersystem - Zeile(n) löschen"));
                                       // The indices are given in descending order. Layouts 0 and
                                       // 1 go with their staves, so the bass moves from layout 2
                                       // to 0 and the staves of both systems must follow. Its
                                       // voiceUsage of 2 matches one remaining voice in each
                                       // system.
                                       score->DeleteStaveLayouts({1, 0});
                                       score->CloseUndoCmd(QStringLiteral("Mustersystem - Zeile(n) löschen"), 0,
                                                           INT_MAX, 0);
                                   },
                                   "Mustersystem - Zeile(n) löschen");
    EXPECT_EQ(after, "CMnn & CMn");
    EXPECT_EQ(score->layout.NStaveLayouts(), 1);
    EXPECT_EQ(score->System(0)->GetStave(0)->layoutIndex, 0);
    EXPECT_EQ(score->System(1)->GetStave(0)->layoutIndex, 0);
    EXPECT_EQ(score->layout.StaveLayout(0)->voiceUsage[0], 2);
}

// No drawing object can exist yet: a selection of drawing objects whose
// objects are gone deletes nothing, records no step and goes to its start.
TEST_F(ScoreDeletion, DrawingObjectSelectionWithoutObjects)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    const int steps = score->UndoRedoIndex();
    TSelection sel;
    SelDrawObjEntry entry;
    entry.pos = TPos(0, 0, 0, 3, 0, 0, 0);
    // The same entry is added twice, so a repeated object must be tolerated as well.
    sel.drawObjs << entry << entry;
    sel.anchor = sel.cursor = entry.pos;
    // True is expected although nothing is deleted. This call is not run through step, which
    // requires a recorded undo name.
    EXPECT_TRUE(score->DeleteSelection(sel, false, false));
    EXPECT_FALSE(sel.IsDrawObj());
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    EXPECT_EQ(score->UndoRedoIndex(), steps);

    TSelection notes = range(0, 0, 0, 2, 6);
    // Without drawing objects, adjusting them to the range from the first quarter to the end must
    // leave the score as it was.
    score->AdjustDrawObjsToNotes(notes);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
}

// The column follows the object unless it already stands inside the object's span.
TEST_F(ScoreDeletion, MakeValidColumnFollowsTheObject)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 s2 d4 |")});
    const System* sys = score->System(0);
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    // Clef and meter are objects 0 and 1, so the quarter is 2, the half-note filler 3, the last
    // quarter 4 and the end index 5.
    const int chord = sys->PositionIndexOf(voice->GetNoteObj(2));
    const int filler = sys->PositionIndexOf(voice->GetNoteObj(3));
    const int last = sys->PositionIndexOf(voice->GetNoteObj(4));
    const int end = sys->PositionIndexAtEnd(voice);
    // The strict order matters for the cases below: equal columns would make a corrected column
    // look the same as a kept one, and the loop over the filler's span would not run.
    ASSERT_LT(chord, filler);
    ASSERT_LT(filler, last);
    struct Case
    {
        int object;
        int column;
        int expected;
    };
    // Object 9 ends at the same column as object 5, since the object is first cut back to the end
    // index and the column follows from that.
    const Case cases[] = {
        {2, last, chord},      // a column elsewhere goes to the object's own
        {3, filler, filler},   // the filler's own column
        {3, last, filler},     // the next object's column is not inside the filler
        {4, 0, last},
        {5, 0, end},           // behind the last object: the end position
        {9, chord, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        TPos pos(0, 0, 0, c.object, c.column, 0, 0);
        score->MakeValid(pos);
        EXPECT_EQ(pos.column, c.expected);
    }
    // A column inside the filler's span (a cursor within the rest) is kept.
    for (int column = filler; column < last; ++column) {
        TPos pos(0, 0, 0, 3, column, 0, 0);
        score->MakeValid(pos);
        EXPECT_EQ(pos.column, column);
    }
    // System -1 is the page position: stave, voice, object and column are reset to 0, and the last
    // value, 7, is limited to the last page. qMax keeps the expected value at 0 when pageCount is
    // 0.
    TPos page(-1, 2, 1, 4, 3, 0, 7);
    score->MakeValid(page);
    EXPECT_EQ(page, TPos(-1, 0, 0, 0, 0, 0, qMax(0, score->pageCount - 1)));
}

} // namespace
