/*
 * Checks deleting ranges, voices and chord heads in a score document, together with the undo steps
 * these edits leave. Scores are built from short texts, and a selection is set up by object index.
 * The edit then runs inside step, which compares dumps of the score before the edit, after it,
 * after undo and after redo. Since step ends with the redo, the score stays in its edited state
 * and a test can go on from there. The last test checks separately how positions out of range are
 * clamped.
 */
#include "../edit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "core/Zoreduv.h"
#include "document/Score.h"
#include "edit/TPos.h"
#include "edit/TSelection.h"
#include "edit/ZoreduvDoc.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a letter per object, with voices joined by " & " across all staves and systems. "treble
// 4/4 c4 d e f |" gives CMnnnn: the bar line adds no letter. Apostrophes are stripped from the
// shapes before they are compared.
std::string deletionTestShapes(Score& score)
{
    QStringList out;
    for (const System* sys : qAsConst(score.systems))
        for (const Stave* s : sys->staves)
            for (const VozOvudo* v : s->voices)
                out << scoretext::shape(*v).remove(QLatin1Char('\''));
    return out.join(QStringLiteral(" & ")).toStdString();
}

class ScoreDeletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old conditions are kept so that TearDown can put them back. 15 sets the four lowest
        // condition bits.
        saved = lib.fillersActive();
        lib.setFillersActive(Zoreduv::FillerConditions(15));
    }
    void TearDown() override { lib.setFillersActive(saved); }

    // The step closed by edit is undone (voices and kept tree as before) and redone.
    std::string step(Score& score, const std::function<void()>& edit, const char* name)
    {
        // Both snapshots must be taken before edit runs, as they are what the undo is measured
        // against.
        const ScoreCommandTestDump before = scoreCommandTestDump(score);
        const std::string shapesBefore = deletionTestShapes(score);
        edit();
        QString stepName;
        EXPECT_TRUE(score.UndoName(stepName));
        EXPECT_EQ(stepName.toStdString(), std::string(name));
        const ScoreCommandTestDump after = scoreCommandTestDump(score);
        // The kept tree must already match the model right after the edit, before any undo has a
        // chance to bring the two together.
        EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
        const std::string shapesAfter = deletionTestShapes(score);
        TSelection sel;
        EXPECT_TRUE(score.Undo(sel));
        EXPECT_TRUE(scoreCommandTestDump(score) == before);
        EXPECT_EQ(deletionTestShapes(score), shapesBefore);
        EXPECT_TRUE(score.Redo(sel));
        EXPECT_TRUE(scoreCommandTestDump(score) == after);
        EXPECT_EQ(deletionTestShapes(score), shapesAfter);
        return shapesAfter;
    }

    // The end is exclusive: from 3 to 5 selects objects 3 and 4. Equal values select no range,
    // only a place in the voice.
    static TSelection range(int system, int stave, int voice, int from, int to)
    {
        TSelection sel;
        sel.anchor = TPos(system, stave, voice, from, 0, 0, 0);
        sel.cursor = TPos(system, stave, voice, to, 0, 0, 0);
        return sel;
    }

    Zoreduv lib;
    Zoreduv::FillerConditions saved;
};

TEST_F(ScoreDeletion, ARangeInOneVoice)
{
    {
        SCOPED_TRACE("single voice");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        // Clef and time signature are objects 0 and 1 and the notes are 2 to 5, so this takes d
        // and e and leaves c and f.
        TSelection sel = range(0, 0, 0, 3, 5);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        EXPECT_EQ(after, "CMnn");
    }
    {
        SCOPED_TRACE("two voices leave fillers");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & c1 |")});
        TSelection sel = range(0, 0, 0, 3, 5);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        // The same selection as above, but with a second voice sounding: d and e are each replaced
        // by a filler (f), so the last note keeps its place in time against the whole note.
        EXPECT_EQ(after, "CMnffn & n");
    }
    {
        SCOPED_TRACE("edit constraint 2 keeps the leading signatures");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        score->SetEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
        // Starts at the clef and ends before object 4. The constraint spares the clef and time
        // signature, so only c and d go.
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
        // All six objects are selected. With no other voice left in the score, the voice stays and
        // keeps its clef and time signature, although no edit constraint is set.
        TSelection sel = range(0, 0, 0, 0, 6);
        const std::string after = step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); },
                                       "Noten löschen");
        EXPECT_EQ(after, "CM");
    }
    {
        SCOPED_TRACE("a second voice goes");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & c1 |")});
        // The second voice holds a single object, so 0 to 1 covers it completely. The voice itself
        // is removed, which shows in the step name and in the missing " & ".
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
    // Heads count from 0 at the bottom, so 1 is the e. Anchor and cursor are equal here; the head
    // index is what makes this a head removal.
    sel.head = 1;
    step(*score, [&] { EXPECT_TRUE(score->DeleteSelection(sel, false, false)); }, "Notenkopf entfernen");
    const auto* chord = static_cast<const NChord*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
    EXPECT_EQ(chord->NHeads(), 2);
    // Pitch counts scale steps with c as 0, so 4 is the g, which has moved down from index 2 to 1.
    EXPECT_EQ(chord->heads[1].Pitch(), 4);
}

TEST_F(ScoreDeletion, ToggleHeadAddsRemovesAndRefuses)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    auto* chord = static_cast<NChord*>(voice->GetNoteObj(2));
    TSelection sel = range(0, 0, 0, 2, 2);
    int result = 0;
    step(*score, [&] { result = score->ToggleHead(sel, voice, chord, 4, 0, false); }, "Notenkopf einfügen");
    EXPECT_GE(result, 0);
    // Fetched again because step has undone and redone the edit, which may have replaced the chord
    // object. The next lambda captures chord by reference and so uses the new pointer.
    chord = static_cast<NChord*>(voice->GetNoteObj(2));
    EXPECT_EQ(chord->NHeads(), 2);
    // Toggling the same pitch 4 a second time takes the head away again. Removal returns -1,
    // adding a value of at least 0.
    step(*score, [&] { EXPECT_EQ(score->ToggleHead(sel, voice, chord, 4, 0, false), -1); }, "Notenkopf entfernen");
    chord = static_cast<NChord*>(voice->GetNoteObj(2));
    // Refusing to remove the only head returns -1 just as a real removal does. The unchanged step
    // index and head count tell the two apart.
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
    // Every part is out of range. System 7 becomes the last one, 1; stave and voice fall to 0;
    // object 40 becomes 3, the position after clef, time signature and note; -2 becomes 0.
    TPos pos(7, 3, 5, 40, -2, 0, 0);
    score->MakeValid(pos);
    EXPECT_EQ(pos, TPos(1, 0, 0, 3, 0, 0, 0));
    TPos inside(0, 0, 1, 9, 0, 0, 0);
    score->MakeValid(inside);
    EXPECT_EQ(inside.voice, 1);
    // Voice 1 exists and is kept. It holds one object, so the end position is 1.
    EXPECT_EQ(inside.object, 1);
}

} // namespace
