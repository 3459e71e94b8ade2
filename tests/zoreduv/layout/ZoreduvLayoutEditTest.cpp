// ZoreduvLayout: the template edits, each undone and redone.
#include "layout/ZoreduvLayout.h"

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "ZoreduvLayoutTestSupport.h"
#include "api/Zoreduv.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The position in this list is the layout index of the staff, so "C" is staff 2 throughout the
// tests.
const QStringList zletDescrs{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};

class ZoreduvLayoutEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two systems of four staves A, B, C, D; B has two voices; each stave its own music.
        score = scoreCommandTestScore({
            QStringLiteral("treble 4/4 c4 d e f | ; treble 4/4 e2 f | & c4 d e f | ; treble 4/4 g1 | ; "
                           "treble 4/4 c'2 d' |"),
            QStringLiteral("c4 d e f | ; e2 f | & c4 d e f | ; g1 | ; c'2 d' |"),
        });
        CScoreLayout& layout = score->layout;
        for (int i = 0; i < 4; ++i) {
            // These values go straight into the layout and not through an edit, so there is no
            // undo step; the calls after the loop bring the rest of the score in line.
            CStaveLayout* staff = layout.StaveLayout(i);
            staff->description = zletDescrs.at(i).toStdWString();
            staff->top = 4;
            staff->bottom = 4;
        }
        score->CountStaveLayoutUsage();
        score->ArrangeSystems(true);
        // Written after counting and arranging, so that the node records their result. The dumps
        // taken by the tests expect kept and model to agree from the start.
        score->UpdateScoreNode(6);
        zl = score->zoreduvLayout;
    }

    // The template text of the current layout with other descriptions and clefs.
    QByteArray text(const QStringList& descrs, const QList<Clef>& clefs = QList<Clef>())
    {
        // Staves without a given clef get a treble clef: for four descriptions, {treble, bass}
        // becomes treble, bass, treble, treble.
        QList<Clef> all = clefs;
        while (all.size() < descrs.size())
            all.append(Clef::createTreble());
        return layoutTestTemplate(all, descrs);
    }

    // The layout indexes of the staves of a system, top to bottom, and their first pitch.
    QString staves(int system)
    {
        // Each stave yields its layout index, a colon and the shape of its first voice, joined by
        // spaces. Callers split at the spaces and cut the index off with mid(2), which works as
        // long as indexes have one digit.
        QStringList parts;
        const System* sys = score->System(system);
        for (int s = 0; s < sys->NStaves(); ++s) {
            const Stave* stave = sys->GetStave(s);
            parts << QStringLiteral("%1:%2").arg(stave->layoutIndex).arg(scoretext::shape(*stave->GetVoice(0)));
        }
        return parts.join(QLatin1Char(' '));
    }

    // Undoes the last step and redoes it, comparing full dumps.
    void undoRedo(const ScoreCommandTestDump& before, const QString& stepName)
    {
        // Must follow directly on the edit, since it takes the present state as the one redo has
        // to restore. The score is left redone; a test that needs the starting state again has to
        // undo once more. A failed assertion leaves this helper but not the test.
        const ScoreCommandTestDump after = scoreCommandTestDump(*score);
        EXPECT_EQ(after.kept, after.model) << stepName.toStdString();
        QString name;
        ASSERT_TRUE(score->UndoName(name));
        EXPECT_EQ(name, stepName);
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        const ScoreCommandTestDump undone = scoreCommandTestDump(*score);
        // The two halves of the dump are compared separately, so a failure tells which of them
        // undo did not restore.
        EXPECT_EQ(undone.kept, before.kept) << stepName.toStdString();
        EXPECT_EQ(undone.model, before.model) << stepName.toStdString();
        ASSERT_TRUE(score->Redo(sel));
        EXPECT_EQ(scoreCommandTestDump(*score), after) << stepName.toStdString();
    }

    // Declared before the score, so it is constructed earlier and destroyed later than the score.
    Zoreduv lib;
    std::unique_ptr<Score> score;
    ZoreduvLayout* zl = nullptr;
};

} // namespace

// All modifications between start and finish merge into one step, although each takes effect and
// is signalled at once.
TEST_F(ZoreduvLayoutEditTest, ContentEditIsOneStep)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    zl->setContentStart();
    zl->setContentModified(text({QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    zl->setContentModified(text({QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    zl->setContentModified(text({QStringLiteral("A3"), QStringLiteral("B2"), QStringLiteral("C"), QStringLiteral("D")}));
    // Read before the edit is finished: the text is already in the layout.
    EXPECT_EQ(zl->staffDescr(0), QStringLiteral("A3"));
    // False means not cancelled; the empty name selects the default step name "Mustersystem".
    zl->setContentFinished(false, QString());
    EXPECT_EQ(score->UndoRedoSteps(), QStringList{QStringLiteral("Mustersystem")});
    // One signal for each modification, none for start or finish.
    ASSERT_EQ(changed.count(), 3);
    for (const QList<QVariant>& args : changed)
        EXPECT_EQ(args.at(0).toInt(), 0);
    undoRedo(before, QStringLiteral("Mustersystem"));
    TSelection sel;
    // Undo returns to the state at setContentStart, so A comes back and not the intermediate A1 or
    // A2.
    score->Undo(sel);
    EXPECT_EQ(zl->staffDescrs(), zletDescrs);

    // setContent in one call, with its own name.
    zl->setContent(text({QStringLiteral("X"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}),
                   QStringLiteral("Umbenennen"));
    EXPECT_EQ(zl->staffDescr(0), QStringLiteral("X"));
    // The old dump still serves as the reference, because the undo above brought the score back to
    // it.
    undoRedo(before, QStringLiteral("Umbenennen"));
}

// Cancelling does not roll back. The last text stays in effect, and what is dropped is the undo
// step together with the name passed for it.
TEST_F(ZoreduvLayoutEditTest, CancelledContentEditKeepsTheTextWithoutStep)
{
    zl->setContentStart();
    zl->setContentModified(text({QStringLiteral("Q"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    zl->setContentFinished(true, QStringLiteral("egal"));
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
    EXPECT_EQ(zl->staffDescr(0), QStringLiteral("Q"));
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    // Even without a step the two halves of the dump must agree after the edit.
    EXPECT_EQ(dump.kept, dump.model);
}

// B alone differs from the present clefs. Its new clef has to stand first in both of its voices
// and in both systems, including the second, whose text starts without a clef.
TEST_F(ZoreduvLayoutEditTest, ChangedDefaultClefGoesIntoEveryVoiceOfThatStaff)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    const QByteArray bass = text(zletDescrs, {Clef::createTreble(), Clef::createBass()});
    zl->setContentStart();
    zl->setContentModified(bass);
    zl->setContentFinished(false, QString());
    for (int s = 0; s < 2; ++s) {
        const Stave* stave = score->System(s)->GetStave(1);
        for (int v = 0; v < stave->NVoices(); ++v) {
            const NoteObj* first = stave->GetVoice(v)->objects.at(0);
            // Fatal, because the cast to ClefObj below would be invalid for any other type.
            ASSERT_EQ(first->Type(), NoteObj::TypeClef) << s << " " << v;
            EXPECT_EQ(static_cast<unsigned char>(static_cast<const ClefObj*>(first)->clefValue),
                      static_cast<unsigned char>(Clef::createBass()));
        }
        // The other staves keep their objects.
        EXPECT_EQ(scoretext::shape(*score->System(s)->GetStave(0)->GetVoice(0)),
                  scoretext::shape(*scoreCommandTestVoice(*score, s, 0, 0)));
    }
    // Staff A has no changed clef, so its voice in the second system must still begin with a
    // chord.
    EXPECT_EQ(score->System(1)->GetStave(0)->GetVoice(0)->objects.at(0)->Type(), NoteObj::TypeChord);
    undoRedo(before, QStringLiteral("Mustersystem"));
}

// The template text passed along has to show the staves in their new order already. The move
// itself carries the staves of the systems along, so that each keeps its music under its new
// layout index.
TEST_F(ZoreduvLayoutEditTest, MoveStavesBothWays)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    const QString original = staves(0);
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    // Staff 2 (C) gets a bass clef in the text: a move inserts no clef.
    zl->moveStaves(1, 2, -1, text({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D")},
                                 {Clef::createTreble(), Clef::createTreble(), Clef::createBass()}));
    EXPECT_EQ(zl->staffDescrs(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"),
                                              QStringLiteral("D")}));
    // The staves follow their templates: A's music is now third.
    const QStringList was = original.split(QLatin1Char(' '));
    const QStringList now = staves(0).split(QLatin1Char(' '));
    ASSERT_EQ(now.size(), 4);
    // Only the part after the index is compared: the index follows the new position, while the
    // music has to stay the same. B, C, A, D come from the old positions 1, 2, 0, 3.
    EXPECT_EQ(now.at(0).mid(2), was.at(1).mid(2));
    EXPECT_EQ(now.at(1).mid(2), was.at(2).mid(2));
    EXPECT_EQ(now.at(2).mid(2), was.at(0).mid(2));
    EXPECT_EQ(now.at(3).mid(2), was.at(3).mid(2));
    EXPECT_TRUE(staves(1).startsWith(QStringLiteral("0:")));
    EXPECT_EQ(scoretext::shape(*score->System(0)->GetStave(2)->GetVoice(0)),
              scoretext::shape(*scoreCommandTestVoice(*score, 0, 2, 0)));
    // Position 2 carries the bass clef in the new text, yet its voice still begins with a chord in
    // the second system.
    EXPECT_EQ(score->System(1)->GetStave(2)->GetVoice(0)->objects.at(0)->Type(), NoteObj::TypeChord);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    undoRedo(before, QStringLiteral("Mustersystem - Zeile(n) nach oben verschieben"));

    TSelection sel;
    // Brings back the order A, B, C, D, so that the shapes saved at the start can serve for the
    // downward move too.
    score->Undo(sel);
    zl->moveStaves(1, 2, 1, text({QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(zl->staffDescrs(), (QStringList{QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B"),
                                              QStringLiteral("C")}));
    const QStringList down = staves(0).split(QLatin1Char(' '));
    // The block B, C has passed D, so D is now at position 1, with B and C after it.
    EXPECT_EQ(down.at(1).mid(2), was.at(3).mid(2));
    EXPECT_EQ(down.at(2).mid(2), was.at(1).mid(2));
    EXPECT_EQ(down.at(3).mid(2), was.at(2).mid(2));
    undoRedo(before, QStringLiteral("Mustersystem - Zeile(n) nach unten verschieben"));

    // Blocks that cannot move change nothing.
    const ScoreCommandTestDump now2 = scoreCommandTestDump(*score);
    const int steps = score->UndoRedoSteps().size();
    // This block begins at the top staff and cannot go up; the next one reaches the bottom staff
    // and cannot go down. Neither may leave a step behind.
    zl->moveStaves(0, 1, -1, text(zletDescrs));
    zl->moveStaves(2, 3, 1, text(zletDescrs));
    EXPECT_EQ(scoreCommandTestDump(*score), now2);
    EXPECT_EQ(score->UndoRedoSteps().size(), steps);
}

// The two new templates take positions 1 and 2, so the index of each staff from there on grows by
// 2: B goes from 1 to 3 and D from 3 to 5.
TEST_F(ZoreduvLayoutEditTest, InsertStaves)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    zl->insertStaves(1, 2, text({QStringLiteral("A"), QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("B"),
                                 QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(zl->numStaves(), 6);
    EXPECT_EQ(zl->staffDescr(3), QStringLiteral("B"));
    // The staves of B, C and D now refer to layouts 3, 4 and 5.
    EXPECT_TRUE(staves(0).startsWith(QStringLiteral("0:"))) << staves(0).toStdString();
    // The leading space ties the match to the start of an entry, so digits inside a shape cannot
    // satisfy it.
    EXPECT_TRUE(staves(0).contains(QStringLiteral(" 3:"))) << staves(0).toStdString();
    EXPECT_TRUE(staves(1).contains(QStringLiteral(" 5:"))) << staves(1).toStdString();
    undoRedo(before, QStringLiteral("Mustersystem - Zeile(n) einfügen"));
}

// A factor of 1 changes nothing, and factors of 0 or below are ignored; none of them may signal or
// record a step.
TEST_F(ZoreduvLayoutEditTest, ScaleLineDist)
{
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    zl->scaleLineDist(1.0);
    zl->scaleLineDist(0.0);
    zl->scaleLineDist(-2.0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
    EXPECT_EQ(scoreCommandTestDump(*score), before);

    const int normal = score->layout.normalLineDist;
    zl->scaleLineDist(1.5);
    EXPECT_NE(score->layout.normalLineDist, normal);
    ASSERT_EQ(changed.count(), 1);
    // Scaling reports 1, where the edits that pass a template text report 0.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    undoRedo(before, QStringLiteral("Notengröße verändern"));
}

TEST_F(ZoreduvLayoutEditTest, EnlargeSmallStavesAndBracketOptions)
{
    score->layout.StaveLayout(2)->small = true;
    // The flag was set directly, so the node has to follow before the dump is taken; otherwise
    // undo would be compared with a state whose halves disagree.
    score->UpdateLayoutNode();
    ScoreCommandTestDump before = scoreCommandTestDump(*score);
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    zl->enlargeSmallStaves();
    EXPECT_FALSE(zl->hasSmallStaves());
    EXPECT_EQ(changed.count(), 1);
    undoRedo(before, QStringLiteral("Kleine Notenzeilen vergrößern"));

    // Set opposite to what the call is expected to leave, so that each of these three flags has to
    // change.
    score->layout.suppressBracketsSpanningOneStaff = true;
    score->layout.suppressCurlyBracketsSpanningOneStaff = true;
    score->layout.suppressBracketsInOneStaffSystemsSingle = false;
    score->UpdateLayoutNode();
    // Taken anew, since the enlarged staves and the flags just set belong to the starting point of
    // the next step.
    before = scoreCommandTestDump(*score);
    const int steps = score->UndoRedoSteps().size();
    changed.clear();
    zl->setBracketPropsNewDoc(false);
    EXPECT_EQ(changed.count(), 1);
    const CScoreLayout& layout = score->layout;
    EXPECT_FALSE(layout.suppressBracketsSpanningOneStaff);
    EXPECT_FALSE(layout.suppressLineBracketsSpanningOneStaff);
    EXPECT_FALSE(layout.suppressCurlyBracketsSpanningOneStaff);
    EXPECT_FALSE(layout.suppressBracketsInOneStaffSystems);
    EXPECT_TRUE(layout.suppressBracketsInOneStaffSystemsSingle);
    EXPECT_EQ(score->UndoRedoSteps().size(), steps + 1);
    undoRedo(before, QStringLiteral("Mustersystem: Klammer-Optionen"));

    // For a new document: no step.
    score->layout.suppressBracketsSpanningOneStaff = true;
    changed.clear();
    // With true the flags change and the signal is sent as before, but the number of steps stays
    // the same.
    zl->setBracketPropsNewDoc(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(score->layout.suppressBracketsSpanningOneStaff);
    EXPECT_EQ(score->UndoRedoSteps().size(), steps + 1);
    for (const QList<QVariant>& args : changed)
        EXPECT_EQ(args.at(0).toInt(), 1);
}

// A staff's volumes are shifted by one common amount until their mean reaches the target. For B,
// 60 and 80 have the mean 70, so a target of 100 adds 30 and gives 90 and 110. Sounds beyond the
// staff's voices neither count nor change.
TEST_F(ZoreduvLayoutEditTest, StaffMeanVolumes)
{
    CStaveLayout* b = score->layout.StaveLayout(1);   // two voices
    b->sounds = {StaveSound(), StaveSound()};
    b->sounds[0].volume = 60;
    b->sounds[1].volume = 80;
    score->layout.StaveLayout(2)->sounds = {StaveSound(), StaveSound()};
    score->layout.StaveLayout(2)->sounds[0].volume = 120;
    score->layout.StaveLayout(2)->sounds[1].volume = 40;   // beyond the one voice of C: left alone
    score->UpdateLayoutNode();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    // One value for four staves does not fit, and the call is ignored without signal or step.
    zl->setStaffMeanVolumes({100});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());

    zl->setStaffMeanVolumes({80, 100, 200, 0});
    EXPECT_EQ(b->sounds.at(0).volume, 90);
    EXPECT_EQ(b->sounds.at(1).volume, 110);
    // One voice of 120 with a target of 200 would become 200 and is limited to 127.
    EXPECT_EQ(score->layout.StaveLayout(2)->sounds.at(0).volume, 127);
    EXPECT_EQ(score->layout.StaveLayout(2)->sounds.at(1).volume, 40);
    EXPECT_EQ(score->layout.StaveLayout(3)->sounds.at(0).volume, 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    undoRedo(before, QStringLiteral("Lautstärke ins Mustersystem übernehmen"));

    // Two voices of 120 and 40 (mean 80) moved to a mean of 100: 127 and 60.
    TSelection sel;
    score->Undo(sel);
    b = score->layout.StaveLayout(1);   // the undo made the stave layouts anew
    b->sounds[0].volume = 120;
    b->sounds[1].volume = 40;
    zl->setStaffMeanVolumes({80, 100, 120, 80});
    // Both voices move by 20, and 140 is cut to 127. The cut part is not passed on to the other
    // voice, so the real mean ends at 93.5 and not at 100.
    EXPECT_EQ(b->sounds.at(0).volume, 127);
    EXPECT_EQ(b->sounds.at(1).volume, 60);
}

// The numbers are bit masks with one bit for each voice: for B, 3 shows both voices, 2 the second
// alone, and 0 hides a staff. Hiding something switches single-part mode on, and showing
// everything switches it off. These changes signal but are not undo steps.
TEST_F(ZoreduvLayoutEditTest, SinglePartModeAndVisibleVoices)
{
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    // The mode is already off, so no signal follows.
    zl->setSinglePartMode(false);
    EXPECT_EQ(changed.count(), 0);

    ASSERT_EQ(zl->staffNumVoices(1), 2);
    zl->setStaffVisibleVoices({0, 3, 1, 1});
    EXPECT_TRUE(zl->isStaffSuppressed(0));
    // A full mask clears the flags of all slots, also of those beyond B's two voices.
    for (int j = 0; j < CStaveLayout::NVoiceSlots; ++j)
        EXPECT_FALSE(score->layout.StaveLayout(1)->voiceSuppressed[j]) << j;
    EXPECT_TRUE(zl->isSinglePartMode());
    // The view is kept in the score's node although no step is recorded.
    EXPECT_EQ(score->xmlTree.child("layout").getAttribute("singlePart"), QByteArray("true"));
    EXPECT_EQ(zl->staffEffVisibleVoices(0), 0);
    EXPECT_EQ(zl->staffEffVisibleVoices(1), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
    ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept, dump.model);

    // One voice of B only: the other five flags set.
    zl->setStaffVisibleVoices({1, 2, 1, 1});
    EXPECT_FALSE(zl->isStaffSuppressed(0));
    EXPECT_TRUE(score->layout.StaveLayout(1)->voiceSuppressed[0]);
    EXPECT_FALSE(score->layout.StaveLayout(1)->voiceSuppressed[1]);
    // Slot 5 lies beyond B's two voices and is suppressed all the same, because every slot without
    // a bit in the mask is flagged.
    EXPECT_TRUE(score->layout.StaveLayout(1)->voiceSuppressed[5]);
    EXPECT_EQ(zl->staffVisibleVoices(1), 2);
    EXPECT_TRUE(zl->isSinglePartMode());

    // Everything shown: single-part mode off.
    zl->setStaffVisibleVoices({1, 3, 1, 1});
    EXPECT_FALSE(zl->isSinglePartMode());
    EXPECT_TRUE(zl->isAllVoicesVisible());
    // The attribute is removed when the mode ends and not written as false.
    EXPECT_EQ(score->xmlTree.child("layout").getAttribute("singlePart"), nullptr);
    dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept, dump.model);

    // The mode can also be on while every voice is visible.
    zl->setSinglePartMode(true);
    EXPECT_TRUE(zl->isSinglePartMode());
    zl->setSinglePartMode(true);
    // Three changes of the visible voices and the first switching on make four; the two calls that
    // set the mode it already had add none.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
}

// A wrong number of entries ends the program here, whereas setStaffMeanVolumes ignores such a
// list.
TEST(ZoreduvLayoutEditDeathTest, VisibleVoicesOfTheWrongCount)
{
    // The block runs in a child process, so its exit does not end the test run. Modal dialogs are
    // closed automatically there, since one waiting for an answer would hold the child up.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            Zoreduv lib;
            auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | ; bass 4/4 c1 |")});
            score->zoreduvLayout->setStaffVisibleVoices({1});
        },
        ::testing::ExitedWithCode(1), "ZoreduvLayout::setStaffVisibleVoices - Invalid list size");
}

namespace {

// The chromatic pitches of a voice's chords in order.
QVector<int> zletPitches(const VozOvudo* voice)
{
    // Clefs and other objects are skipped, and a chord counts with its note 0 alone, so the result
    // has one number for each chord.
    QVector<int> pitches;
    for (const NoteObj* obj : voice->objects) {
        if (obj->Type() == NoteObj::TypeChord)
            pitches << static_cast<const NChord*>(obj)->ChromaticPitch(0, false);
    }
    return pitches;
}

} // namespace

TEST_F(ZoreduvLayoutEditTest, DeleteStaves)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    QString reason;
    // The query and the deletion itself both have to refuse, since a caller may skip the query.
    EXPECT_FALSE(zl->canDeleteStaves({0, 1, 2, 3}, &reason));
    EXPECT_FALSE(zl->deleteStaves({0, 1, 2, 3}, text({QStringLiteral("A")}), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("leere Partitur ohne Zeilen"))) << reason.toStdString();

    // In a live voice extraction that shows only A, A cannot go.
    for (int i = 1; i < 4; ++i)
        score->layout.StaveLayout(i)->suppressSingle = true;
    // Emptied so that the next check sees only what the next call writes.
    reason.clear();
    EXPECT_FALSE(zl->deleteStaves({0}, text({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("lebenden Stimmenauszug"))) << reason.toStdString();
    for (int i = 1; i < 4; ++i)
        score->layout.StaveLayout(i)->suppressSingle = false;
    // Comes after the flags are reset, because the dump must match the one taken before they were
    // set.
    EXPECT_EQ(scoreCommandTestDump(*score), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());

    // Taken before the deletion: C's music without its index, which is expected under index 1 once
    // B is gone.
    const QString third = staves(0).split(QLatin1Char(' ')).at(2).mid(2);
    // The reason is optional and may be null.
    EXPECT_TRUE(zl->deleteStaves({1}, text({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}), nullptr));
    EXPECT_EQ(zl->staffDescrs(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(score->System(s)->NStaves(), 3);
    EXPECT_EQ(staves(0).split(QLatin1Char(' ')).at(1), QStringLiteral("1:") + third);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    undoRedo(before, QStringLiteral("Mustersystem - Zeile(n) löschen"));
}

TEST_F(ZoreduvLayoutEditTest, TransposeNotes)
{
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    // The samples come from both systems, to show that the whole score is transposed and not one
    // system. B's second voice is the control that must stay the same.
    const QVector<int> a = zletPitches(scoreCommandTestVoice(*score, 0, 0, 0));
    const QVector<int> c = zletPitches(scoreCommandTestVoice(*score, 1, 2, 0));
    const QVector<int> b = zletPitches(scoreCommandTestVoice(*score, 0, 1, 1));
    QSignalSpy changed(zl, &ZoreduvLayout::si_changed);
    // Staves and intervals are paired by position: staff 0 goes down by 14 and staff 2 up by 7.
    zl->transposeNotes({0, 2}, {-14, 7}, text(zletDescrs));
    const auto shifted = [](QVector<int> pitches, int by) {
        for (int& p : pitches)
            p += by;
        return pitches;
    };
    EXPECT_EQ(zletPitches(scoreCommandTestVoice(*score, 0, 0, 0)), shifted(a, -14));
    EXPECT_EQ(zletPitches(scoreCommandTestVoice(*score, 1, 2, 0)), shifted(c, 7));
    EXPECT_EQ(zletPitches(scoreCommandTestVoice(*score, 0, 1, 1)), b);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    undoRedo(before, QStringLiteral("Mustersystem - Transponieren"));
}

TEST_F(ZoreduvLayoutEditTest, SinglePartModeGivesAHiddenSystemAnAuxiliaryStave)
{
    // Only D is shown; the second system loses its stave of D, so nothing of it would be visible.
    Score& s = *score;
    // The pointer is used up to the end, so the system object has to survive both changes of the
    // view.
    System* second = s.System(1);
    // RemoveStave hands the stave over to the caller, who has to delete it.
    delete second->RemoveStave(3);
    // The stave was taken out directly, so usage counts and node are renewed before the view
    // changes.
    s.CountStaveLayoutUsage();
    s.UpdateScoreNode(6);
    zl->setStaffVisibleVoices({0, 0, 0, 1});
    ASSERT_TRUE(zl->isSinglePartMode());
    // Three staves were left, and the fourth is the auxiliary one for D, marked by onlySingle and
    // tied to layout index 3.
    ASSERT_EQ(second->NStaves(), 4);
    const Stave* aux = second->GetStave(3);
    EXPECT_TRUE(aux->onlySingle);
    EXPECT_EQ(aux->layoutIndex, 3);
    ScoreCommandTestDump dump = scoreCommandTestDump(s);
    EXPECT_EQ(dump.kept, dump.model);

    // Leaving the view removes the untouched auxiliary stave again.
    zl->setStaffVisibleVoices({1, 3, 1, 1});
    EXPECT_FALSE(zl->isSinglePartMode());
    // Back to three staves; the pointer to the auxiliary stave must not be used from here on.
    EXPECT_EQ(second->NStaves(), 3);
    dump = scoreCommandTestDump(s);
    EXPECT_EQ(dump.kept, dump.model);
}
