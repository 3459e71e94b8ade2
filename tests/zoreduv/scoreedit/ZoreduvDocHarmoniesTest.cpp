// Harmony symbols in voices through the document interface: insertion with an
// interpretation of a chosen kind, and reading and replacing harmony data.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyInterpretation.h"
#include "model/HarmonyObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsHarmony.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

namespace harmoniestest {

// Drives harmony editing through a score's ZoreduvDoc and checks the voice, the selection and the
// undo list afterwards. A test builds a score from one music text per system with make, addresses
// objects with at or range, edits through doc, and reads the result back with harmonyAt and
// lastStep. The clef is object 0 and the time signature object 1, so the first note is object 2,
// and an inserted harmony moves the objects behind it up by one. putHarmony clears the undo list,
// so it has to run before a test counts steps.
class ZoreduvDocHarmonies : public ::testing::Test
{
protected:
    void make(const QStringList& systems)
    {
        score = scoreCommandTestScore(systems);
        doc = score->zoreduvDoc;
    }
    // Gives a plain cursor in the first voice. Reset comes after the cursor is set, so that the
    // selection starts out empty at that position and not as a range.
    static TSelection at(int object, int system = 0)
    {
        TSelection sel;
        sel.cursor = TPos(system, 0, 0, object, 0, 0, 0);
        sel.Reset();
        return sel;
    }
    // Selects from the object at from up to but not including the one at to: range(3, 5) covers
    // objects 3 and 4. Reset is left out here because the anchor has to stay apart from the
    // cursor.
    static TSelection range(int from, int to)
    {
        TSelection sel;
        sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
        sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
        return sel;
    }
    QString lastStep() const
    {
        QString name;
        score->UndoName(name);
        return name;
    }
    // Gives null both for a missing object and for one of another type, so a test can use it to
    // show that a harmony is gone.
    HarmonyObj* harmonyAt(int object, int system = 0) const
    {
        NoteObj* obj = scoreCommandTestVoice(*score, system)->GetNoteObj(object);
        return obj && obj->Type() == NoteObj::TypeHarmony ? static_cast<HarmonyObj*>(obj) : nullptr;
    }
    // Puts a harmony at object (one undo step, cleared afterwards), with its text and root.
    HarmonyObj* putHarmony(int object, const QString& text, int base, int system = 0)
    {
        TSelection sel = at(object, system);
        doc->insertHarmony(sel, VezEdaviv::HarmonyJazz);
        HarmonyObj* harmony = harmonyAt(object, system);
        if (!harmony)
            return nullptr;
        // These writes go straight into the model and past the undo list. The node update has to
        // follow them, and the flush then removes the insertion step, so that no later undo can
        // take the harmony itself away.
        harmony->text = text;
        harmony->Source()->base = base;
        score->UpdateNoteObjNode(harmony, nullptr);
        doc->flushUndoRedo();
        return harmony;
    }
    // Makes a record with new data holding one interpretation of the degrees kind. putHarmony
    // inserts the jazz kind, so a test can tell from the kind as well as from the base that the
    // data was replaced.
    static ScorePropsHarmony record(int base)
    {
        ScorePropsHarmony props;
        props.data.reset(new HarmonyData);
        props.data->base = base;
        props.data->setInterpretation(VezEdaviv::createInterpretation(VezEdaviv::HarmonyDegrees), false);
        return props;
    }

    // Declared before score, so it is constructed first and destroyed last: members go in reverse
    // order, and the score is gone before the library object.
    Zoreduv lib;
    std::unique_ptr<Score> score;
    // Taken from the current score. Another call of make replaces it, and after score.reset() it
    // must not be used.
    ZoreduvDoc* doc = nullptr;
};

} // namespace harmoniestest

using namespace harmoniestest;

TEST_F(ZoreduvDocHarmonies, AHarmonyIsInsertedWithAnInterpretationOfTheChosenKind)
{
    const VezEdaviv::HarmonyInterpretationType kinds[] = {
        VezEdaviv::HarmonyFunctional, VezEdaviv::HarmonyRomanNumeral, VezEdaviv::HarmonyDegrees,
        VezEdaviv::HarmonyJazz, VezEdaviv::HarmonyFiguredBass};
    for (VezEdaviv::HarmonyInterpretationType kind : kinds) {
        SCOPED_TRACE(int(kind));
        make({QStringLiteral("treble 4/4 c4 d4")});
        lib.setCurDuration(Zoreduv::STEP_QUARTER);
        // Set again in each round, since lib outlives the score and inserting moves the dot state
        // on: 3 gives the harmony one dot and leaves 1 behind.
        lib.setDotState(3);
        TSelection sel = at(3);
        ASSERT_TRUE(doc->canInsertHarmony(sel));
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->insertHarmony(sel, kind); }));
        EXPECT_EQ(lastStep(), QStringLiteral("Harmonie einfügen"));
        const HarmonyObj* harmony = harmonyAt(3);
        ASSERT_NE(harmony, nullptr);
        EXPECT_EQ(harmony->NDots(), 1);
        ASSERT_EQ(harmony->Source()->interpretations().size(), 1);
        EXPECT_EQ(harmony->Source()->interpretations().first()->type(), int(kind));
        EXPECT_EQ(harmony->Source()->sourceInterpretation, int(kind));
        EXPECT_EQ(sel.cursor.object, 4);
        EXPECT_TRUE(sel.IsEmpty());
        EXPECT_EQ(lib.dotState(), 1);
    }
}

TEST_F(ZoreduvDocHarmonies, AHarmonyOverARangeGivesTwoSteps)
{
    make({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    lib.setCurDuration(Zoreduv::STEP_QUARTER);
    const QString before = scoretext::compactVoice(*scoreCommandTestVoice(*score));
    const int steps = score->UndoRedoIndex();
    // Covers d4 and e4. Unlike a note entered over a range, a harmony here takes one step for the
    // deletion and a second one for the insertion.
    TSelection sel = range(3, 5);
    doc->insertHarmony(sel, VezEdaviv::HarmonyJazz);
    EXPECT_EQ(score->UndoRedoIndex(), steps + 2);
    // mid(steps) drops the names of the steps that were there before the edit, so just the two new
    // ones are compared, oldest first.
    EXPECT_EQ(doc->undoRedoSteps().mid(steps),
              QStringList({QStringLiteral("Noten löschen"), QStringLiteral("Harmonie einfügen")}));
    ASSERT_NE(harmonyAt(3), nullptr);
    TSelection undo;
    doc->doUndo(undo);
    // The first undo takes back the insertion alone. d4 and e4 are still deleted, so object 3 is
    // now f4, and the second undo brings the two notes back.
    EXPECT_EQ(harmonyAt(3), nullptr);
    doc->doUndo(undo);
    EXPECT_EQ(scoretext::compactVoice(*scoreCommandTestVoice(*score)), before);

    // A background position takes no harmony.
    TSelection background;
    background.cursor.SetBackgr(0);
    background.Reset();
    EXPECT_FALSE(doc->canInsertHarmony(background));
}

TEST_F(ZoreduvDocHarmonies, ReadingGivesTheFirstHarmonysDataAndTheCommonText)
{
    make({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    HarmonyObj* first = putHarmony(3, QStringLiteral("G7"), 1);
    // Position 5 already counts the first harmony. The voice is then c4 at 2, G7 at 3, d4 at 4, D
    // at 5, e4 at 6 and f4 at 7, and the ranges below rely on these numbers.
    HarmonyObj* second = putHarmony(5, QStringLiteral("D"), 2);
    ASSERT_TRUE(first && second);
    const struct {
        const char* name;
        TSelection sel;
        const char* text;
        int base;   // -100: no data
    } cases[] = {
        {"two harmonies with different texts", range(3, 6), "", 1},
        {"a range with one harmony", range(4, 6), "D", 2},
        {"a cursor on a harmony", at(3), "G7", 1},
        {"a cursor on a note", at(2), "", -100},
        {"a range of notes", range(2, 3), "", -100},
    };
    for (const auto& c : cases) {
        ScorePropsHarmony props;
        // A value that no case expects: reading must overwrite the text even where the selection
        // holds no harmony, and then leave it empty.
        props.text = QStringLiteral("stale");
        doc->getHarmonyProps(c.sel, props);
        EXPECT_EQ(props.text, QString::fromUtf8(c.text)) << c.name;
        if (c.base == -100) {
            EXPECT_TRUE(props.data.isNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(props.data.isNull()) << c.name;
        EXPECT_EQ(props.data->base, c.base) << c.name;
        // A copy: the harmonies keep their own data.
        EXPECT_NE(props.data.data(), first->Source()) << c.name;
        EXPECT_NE(props.data.data(), second->Source()) << c.name;
    }
    // With equal texts the same range that gave an empty text above now gives G7, because the text
    // is reported only when the harmonies agree on it.
    second->text = QStringLiteral("G7");
    ScorePropsHarmony same;
    doc->getHarmonyProps(range(3, 6), same);
    EXPECT_EQ(same.text, QStringLiteral("G7"));

    // The setters' test: one harmony only.
    EXPECT_TRUE(doc->canHarmonyProps(at(3)));
    EXPECT_TRUE(doc->canHarmonyProps(range(4, 6)));
    // Reading worked for this range of two harmonies, yet the test for setting refuses it; several
    // harmonies go through setMultiHarmonyProps.
    EXPECT_FALSE(doc->canHarmonyProps(range(3, 6)));
    EXPECT_FALSE(doc->canHarmonyProps(at(2)));
}

TEST_F(ZoreduvDocHarmonies, SettingGivesTheHarmonyACopyOfTheRecordsData)
{
    make({QStringLiteral("treble 4/4 c4 d4 e4")});
    HarmonyObj* harmony = putHarmony(3, QStringLiteral("C"), 0);
    ASSERT_NE(harmony, nullptr);
    const ScorePropsHarmony props = record(3);
    TSelection sel = at(3);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setHarmonyProps(sel, props, QString()); }));
    EXPECT_EQ(lastStep(), QStringLiteral("Format Harmonie"));
    // Fetched again so that the checks look at what the voice holds after the step and not at a
    // pointer taken before it.
    harmony = harmonyAt(3);
    EXPECT_EQ(harmony->Source()->base, 3);
    EXPECT_NE(harmony->Source(), props.data.data());
    EXPECT_EQ(harmony->Source()->interpretations().first()->type(), int(VezEdaviv::HarmonyDegrees));

    // A record without data leaves the data as it was, under the given name.
    EXPECT_FALSE(docEditTestStep(*score, [&] { doc->setHarmonyProps(sel, ScorePropsHarmony(), QStringLiteral("X")); }));
    EXPECT_EQ(harmonyAt(3)->Source()->base, 3);
    // A note is left alone: no step.
    const int steps = score->UndoRedoIndex();
    TSelection note = at(2);
    doc->setHarmonyProps(note, record(5), QString());
    EXPECT_EQ(score->UndoRedoIndex(), steps);
}

TEST_F(ZoreduvDocHarmonies, SettingManyHarmoniesSnapshotsEverySystemNamed)
{
    make({QStringLiteral("treble 4/4 c4 d4 e4"), QStringLiteral("treble 4/4 c4 d4 e4")});
    ASSERT_TRUE(putHarmony(3, QStringLiteral("C"), 0, 0));
    ASSERT_TRUE(putHarmony(3, QStringLiteral("C"), 0, 1));
    const TPos h0(0, 0, 0, 3, 0, 0, 0);
    const TPos h1(1, 0, 0, 3, 0, 0, 0);
    const TPos note1(1, 0, 0, 2, 0, 0, 0);
    const int steps = score->UndoRedoIndex();

    // Vectors of different lengths, or empty ones, do nothing.
    doc->setMultiHarmonyProps({h0, h1}, {record(4)}, QString());
    doc->setMultiHarmonyProps({}, {}, QString());
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_EQ(harmonyAt(3, 0)->Source()->base, 0);

    // A position without a harmony is left alone; its system is kept in the step all the same.
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        // Positions and records pair up by index. The note at note1 uses up record 6 without
        // effect, so h1 gets 5, the third record, and does not slip to the second.
        doc->setMultiHarmonyProps({h0, note1, h1}, {record(4), record(6), record(5)}, QString());
    }));
    EXPECT_EQ(lastStep(), QStringLiteral("Format Harmonien"));
    EXPECT_EQ(harmonyAt(3, 0)->Source()->base, 4);
    EXPECT_EQ(harmonyAt(3, 1)->Source()->base, 5);
    EXPECT_EQ(scoreCommandTestVoice(*score, 1)->GetNoteObj(2)->Type(), NoteObj::TypeChord);
    TSelection undo;
    // A single undo has to restore both systems, since the whole call was one step.
    doc->doUndo(undo);
    EXPECT_EQ(scoreCommandTestDump(*score), before);
    EXPECT_EQ(harmonyAt(3, 1)->Source()->base, 0);
}

// One record applied twice, and to two harmonies at once: every harmony owns
// its copy, and the record still owns its data (run under the sanitizer script).
TEST_F(ZoreduvDocHarmonies, OneRecordAppliedTwiceOrToTwoHarmoniesLeavesEveryOwnerItsOwnData)
{
    make({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    ASSERT_TRUE(putHarmony(3, QStringLiteral("C"), 0));
    ASSERT_TRUE(putHarmony(5, QStringLiteral("C"), 0));
    {
        // The record lives only inside this block. It is destroyed before the undo and redo below,
        // so those must get by with the data held by the harmonies and the undo list.
        ScorePropsHarmony props = record(2);
        TSelection sel = at(3);
        doc->setHarmonyProps(sel, props, QString());
        // The second call replaces the copy made by the first, which must neither touch the
        // record's data nor free it.
        doc->setHarmonyProps(sel, props, QString());
        doc->setMultiHarmonyProps({TPos(0, 0, 0, 3, 0, 0, 0), TPos(0, 0, 0, 5, 0, 0, 0)}, {props, props}, QString());
        EXPECT_NE(harmonyAt(3)->Source(), harmonyAt(5)->Source());
        EXPECT_NE(harmonyAt(3)->Source(), props.data.data());
        EXPECT_EQ(harmonyAt(5)->Source()->base, 2);
        EXPECT_EQ(props.data->base, 2);
    }
    // Undoing and redoing every step, then dropping the score, frees each copy once.
    TSelection sel;
    // Walks back to the start and then forward to the end, so the state compared afterwards is the
    // one after the last step, with base 2.
    while (doc->undoState(nullptr))
        doc->doUndo(sel);
    while (doc->redoState(nullptr))
        doc->doRedo(sel);
    EXPECT_EQ(harmonyAt(3)->Source()->base, 2);
    score.reset();
}
