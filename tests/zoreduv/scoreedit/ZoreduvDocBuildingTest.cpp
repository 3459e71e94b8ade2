/*
 * Enters chords, tempo records, system durations and page widths through a score's document and
 * checks what they leave in the voices, the cursor positions, the signals and the undo list. The
 * scores are built from short texts, and the edit goes through the document that the score holds.
 * Undoable edits run as a lambda inside docEditTestStep, after which the tests read voices back as
 * a string of object letters or as lists of absolute steps. Object indices count clef, key and
 * meter too, so in "treble 4/4" new music starts at object 2.
 */
#include "DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "base/ScoreNote.h"
#include "base/ScoreTempoRecord.h"
#include "drawobj/CBracketObj.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each note is a pair of absolute step and alteration, and an empty list makes a rest. The
// duration is a code, not a length: 2 is a quarter and 3 an eighth. Flag bits used below are 0x10
// and 0x20 for the ends of a tuplet bracket and 0x80 for splitting a beam.
ScoreChord buildingTestChord(int duration, const QVector<QPair<int, int>>& notes, int flags = 0)
{
    ScoreChord c;
    c.duration = duration;
    c.flags = flags;
    c.notes = notes;
    return c;
}

// One letter per object: C clef, M meter, n chord, r rest, | barline. Apostrophes are taken out,
// so the expected strings must not hold them.
QString buildingTestShape(const VozOvudo& voice)
{
    return scoretext::shape(voice).remove(QLatin1Char('\''));
}

// The steps of a chord's heads as the editing interface exchanges them.
QVector<int> buildingTestSteps(const VozOvudo& voice, int index)
{
    QVector<int> steps;
    const auto* chord = static_cast<const NChord*>(voice.GetNoteObj(index));
    // Heads store their pitch relative to the clef and key in force at this object, so both are
    // added back. That makes the steps comparable with those passed in, whatever the stave. The
    // object at index must be a chord, as the cast above does not check it.
    const int base = voice.CurrentClef(index).Base() + voice.CurrentKey(index).DiatonicPitch();
    for (int h = 0; h < chord->NHeads(); ++h)
        steps.append(chord->heads[h].Pitch() + base);
    return steps;
}

// The library object is a member, so it exists before a test body builds its score and lasts until
// that body has ended.
class ZoreduvDocBuilding : public ::testing::Test
{
protected:
    Zoreduv lib;
};

TEST_F(ZoreduvDocBuilding, ChordSequencesFillTheVoicesAndAdvanceThePositions)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 ; bass 4/4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // The first number is the system, the second the stave and the fourth the object index. Chord
    // list i goes to position i, so the two lists below fill the upper and the lower stave.
    QVector<TPos> positions{TPos(0, 0, 0, 2, 0, 0, 0), TPos(0, 1, 0, 2, 0, 0, 0)};
    QVector<QVector<ScoreChord>> chords(2);
    chords[0] = {buildingTestChord(2, {{42, 0}}), buildingTestChord(2, {{43, 1}, {45, 0}}),
                 buildingTestChord(1, {})};
    chords[1] = {buildingTestChord(0, {{30, 0}})};
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    // The signals are counted inside the lambda, directly after the call, so that nothing
    // docEditTestStep does later can add to them. Two staves are filled, yet each signal comes
    // once.
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertChordSequence(positions, chords, ScorePropsChordsTupletsMeta(), {Qt::red}, QString(), false, false);
        EXPECT_EQ(changing.count(), 1);
        EXPECT_EQ(changed.count(), 1);
    }));
    QString name;
    score->UndoName(name);
    // The call passed an empty name, so the step gets the default one.
    EXPECT_EQ(name.toStdString(), std::string("Noten eingeben"));
    // Positions are updated in place to stand behind the inserted objects: 2 + 3 = 5 in the upper
    // stave and 2 + 1 = 3 in the lower.
    EXPECT_EQ(positions.at(0).object, 5);
    EXPECT_EQ(positions.at(1).object, 3);
    const VozOvudo* upper = scoreCommandTestVoice(*score, 0, 0, 0);
    const VozOvudo* lower = scoreCommandTestVoice(*score, 0, 1, 0);
    EXPECT_EQ(buildingTestShape(*upper).toStdString(), std::string("CMnnr"));
    EXPECT_EQ(buildingTestShape(*lower).toStdString(), std::string("CMn"));
    EXPECT_EQ(buildingTestSteps(*upper, 2), QVector<int>({42}));
    EXPECT_EQ(buildingTestSteps(*upper, 3), QVector<int>({43, 45}));
    EXPECT_EQ(buildingTestSteps(*lower, 2), QVector<int>({30}));
    // The colour goes to the first voice's objects only.
    EXPECT_EQ(upper->GetNoteObj(2)->color, 0x000000FFu);
    EXPECT_EQ(lower->GetNoteObj(2)->color, 0u);
}

// Runs the same triplet with automatic placement off and on. The bracket must be fitted to its
// notes in both cases, and the setting decides whether it also gets a fixed anchor.
TEST_F(ZoreduvDocBuilding, TupletBracketsAreFittedAndFixedOrPlacedAutomatically)
{
    for (bool autoPlacement : {false, true}) {
        SCOPED_TRACE(autoPlacement);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4")});
        score->useAutoPlacement = autoPlacement;
        score->UpdateScoreNode(6);
        ZoreduvDoc* doc = score->zoreduvDoc;
        QVector<TPos> positions{TPos(0, 0, 0, 2, 0, 0, 0)};
        // A triplet of eighths: the first record opens the bracket, the third closes it.
        const QVector<QVector<ScoreChord>> chords = {{buildingTestChord(3, {{42, 0}}, 0x10),
                                                      buildingTestChord(3, {{43, 0}}),
                                                      buildingTestChord(3, {{44, 0}}, 0x20)}};
        EXPECT_TRUE(docEditTestStep(*score, [&] {
            doc->insertChordSequence(positions, chords, ScorePropsChordsTupletsMeta(true, true), {}, QString(), false,
                                     false);
        }));
        const VozOvudo* voice = scoreCommandTestVoice(*score, 0, 0, 0);
        // A fatal check, because fetching drawing object 0 needs one to be there.
        ASSERT_EQ(voice->GetNoteObj(2)->NDrawObjs(), 1);
        const auto* bracket = dynamic_cast<const CBracketObj*>(voice->GetNoteObj(2)->GetDrawObj(0));
        ASSERT_NE(bracket, nullptr);
        // The range counts the objects after the one that carries the bracket: it hangs on object
        // 2 and ends at object 4, which gives 2.
        EXPECT_EQ(bracket->NoteRange(), 2);
        EXPECT_FALSE(bracket->NeedsComputedGeometry()) << "fitted to its notes";
        EXPECT_EQ(bracket->IsAutoPlacement(), autoPlacement);
        EXPECT_EQ(bracket->rawAnchor != 0, !autoPlacement) << "fixed where it stands without automatic placement";
        const QByteArray xml = score->xmlTree.toByteArray(false);
        EXPECT_TRUE(xml.contains("<bracket ")) << "the score text holds the bracket";
    }
}

TEST_F(ZoreduvDocBuilding, HeadsFlagsAndConstraintsOfTheRecords)
{
    struct Case
    {
        const char* name;
        ScoreChord chord;
        int constraints;
        QVector<int> steps;
        int beam;
    };
    // With SingleHeadChords the steps 30, 34, 32 leave 34, the highest and neither the first nor
    // the last entered. The value 0xC0 is the split bit 0x80 together with the force bit 0x40, and
    // force wins.
    const Case cases[] = {
        // A repeated step takes the first head off again.
        {"repeated step", buildingTestChord(2, {{30, 0}, {34, 0}, {30, 0}}), 0, {34}, DurationalObj::BeamAuto},
        {"single heads", buildingTestChord(2, {{30, 0}, {34, 0}, {32, 0}}), ZoreduvDoc::SingleHeadChords, {34},
         DurationalObj::BeamAuto},
        // The split bit acts only on eighths and shorter, and only without the force bit.
        {"split quarter", buildingTestChord(2, {{30, 0}}, 0x80), 0, {30}, DurationalObj::BeamAuto},
        {"split eighth", buildingTestChord(3, {{30, 0}}, 0x80), 0, {30}, DurationalObj::BeamSplit},
        {"force eighth", buildingTestChord(3, {{30, 0}}, 0xC0), 0, {30}, DurationalObj::BeamForce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        doc->setEditConstraints(ZoreduvDoc::EditConstraints(c.constraints));
        QVector<TPos> positions{TPos(0, 0, 0, 2, 0, 0, 0)};
        docEditTestStep(*score, [&] {
            doc->insertChordSequence(positions, {{c.chord}}, ScorePropsChordsTupletsMeta(), {}, QString(), false,
                                     false);
        });
        const VozOvudo* voice = scoreCommandTestVoice(*score);
        // Must stop the test on failure, since the two casts below rely on the object being a
        // chord.
        ASSERT_EQ(voice->GetNoteObj(2)->Type(), int(NoteObj::TypeChord));
        EXPECT_EQ(buildingTestSteps(*voice, 2), c.steps);
        EXPECT_EQ(static_cast<const DurationalObj*>(voice->GetNoteObj(2))->Beam(), c.beam);
    }
}

// The last two arguments of insertChordSequence are at work here: the first replaces everything
// from the position to the end of the voice, the second closes the new music with a barline.
TEST_F(ZoreduvDocBuilding, ReplaceAndClosingBarline)
{
    {
        SCOPED_TRACE("replace from object 0");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        QVector<TPos> positions{TPos(0, 0, 0, 0, 0, 0, 0)};
        docEditTestStep(*score, [&] {
            score->zoreduvDoc->insertChordSequence(positions, {{buildingTestChord(0, {})}},
                                                   ScorePropsChordsTupletsMeta(), {}, QString(), true, false);
        });
        // Replacing from object 0 takes the clef and meter away as well, so the rest is the sole
        // object left and the position ends at 1.
        EXPECT_EQ(buildingTestShape(*scoreCommandTestVoice(*score)).toStdString(), std::string("r"));
        EXPECT_EQ(positions.at(0).object, 1);
    }
    {
        SCOPED_TRACE("replace from the middle, closed with a barline");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        // Objects 0 to 3 (clef, meter, c, d) stay, while e, f and the old barline go. The half
        // note and the new barline follow, so the position becomes 4 + 2 = 6.
        QVector<TPos> positions{TPos(0, 0, 0, 4, 0, 0, 0)};
        docEditTestStep(*score, [&] {
            score->zoreduvDoc->insertChordSequence(positions, {{buildingTestChord(1, {{40, 0}})}},
                                                   ScorePropsChordsTupletsMeta(), {}, QString(), true, true);
        });
        EXPECT_EQ(buildingTestShape(*scoreCommandTestVoice(*score)).toStdString(), std::string("CMnnn|"));
        EXPECT_EQ(positions.at(0).object, 6);
    }
    {
        SCOPED_TRACE("closing barline on an empty list");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        QVector<TPos> positions{TPos(0, 0, 0, 6, 0, 0, 0)};
        EXPECT_TRUE(docEditTestStep(*score, [&] {
            score->zoreduvDoc->insertChordSequence(positions, {{}}, ScorePropsChordsTupletsMeta(), {}, QString(),
                                                   false, true);
        }));
        // The position stood in front of the existing barline at object 6. The voice still ends
        // with a single barline, and the position moves behind it to 7.
        EXPECT_EQ(buildingTestShape(*scoreCommandTestVoice(*score)).toStdString(), std::string("CMnnnn|"));
        EXPECT_EQ(positions.at(0).object, 7);
    }
}

// Three calls without work: no positions, an empty chord list without a closing barline, and no
// tempo records. They must return before si_docChanging is sent, leaving the position and the undo
// index as they were. An empty list with the barline argument set does count as an edit, as the
// test above shows.
TEST_F(ZoreduvDocBuilding, NothingToInsertChangesNothing)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QVector<TPos> none;
    doc->insertChordSequence(none, {{buildingTestChord(2, {{40, 0}})}}, ScorePropsChordsTupletsMeta(), {}, QString(),
                             false, true);
    QVector<TPos> positions{TPos(0, 0, 0, 6, 0, 0, 0)};
    doc->insertChordSequence(positions, {{}}, ScorePropsChordsTupletsMeta(), {}, QString(), false, false);
    doc->setTempoRecords({}, QString());
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(positions.at(0).object, 6);
    EXPECT_EQ(score->UndoRedoIndex(), 0);
}

// Positions in two systems: both systems are kept in the one undo step.
TEST_F(ZoreduvDocBuilding, PositionsInSeveralSystemsAreAllUndone)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g1 |")});
    QVector<TPos> positions{TPos(0, 0, 0, 6, 0, 0, 0), TPos(1, 0, 0, 3, 0, 0, 0)};
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        score->zoreduvDoc->insertChordSequence(positions, {{buildingTestChord(1, {{40, 0}})}, {buildingTestChord(1, {{41, 0}})}},
                                               ScorePropsChordsTupletsMeta(), {}, QStringLiteral("Export"), false,
                                               true);
    }));
    // The list's current value counts the steps in effect, so the newest one is at current - 1.
    const UndoRedoStep* step = score->undoList.steps.at(score->undoList.current - 1);
    int systemSnapshots = 0;
    for (Command* cmd : step->commands)
        systemSnapshots += dynamic_cast<CmdEditSystem*>(cmd) ? 1 : 0;
    // Other kinds of command in the step are not counted. One snapshot per touched system is
    // needed, or undo would leave the second system changed.
    EXPECT_EQ(systemSnapshots, 2);
    EXPECT_EQ(step->name.toStdString(), std::string("Export"));
    EXPECT_EQ(buildingTestShape(*scoreCommandTestVoice(*score, 1)).toStdString(), std::string("CMnn|"));
}

// Notes read with chordNotes go back in unchanged through insertChordSequence, also into a stave of
// another clef and key: steps and alterations are absolute.
TEST_F(ZoreduvDocBuilding, ChordNotesInsertedAgainGiveTheSameNotes)
{
    auto score = scoreCommandTestScore(
        {QStringLiteral("treble key:9 4/4 <c e g>4 fis bes <d' f'>4 | ; bass key:5 3/4 r2.")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QVector<QVector<ScoreNote>> read;
    QVector<ScoreChord> chords;
    // Clef, key and meter take objects 0 to 2, so the four chords are objects 3 to 6.
    for (int i = 3; i <= 6; ++i) {
        TSelection sel;
        sel.cursor = TPos(0, 0, 0, i, 0, 0, 0);
        sel.anchor = sel.cursor;
        const QVector<ScoreNote> notes = doc->chordNotes(sel, false, nullptr);
        // Without this check, chords read as empty would go in as rests, and the comparison at the
        // end could match empty with empty.
        ASSERT_FALSE(notes.isEmpty()) << i;
        read.append(notes);
        ScoreChord c;
        for (const ScoreNote& n : notes)
            c.notes.append(qMakePair(n.step, n.alter));
        chords.append(c);
    }
    // The rest behind the bass stave's clef, key and meter is replaced.
    QVector<TPos> positions{TPos(0, 1, 0, 3, 0, 0, 0)};
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertChordSequence(positions, {chords}, ScorePropsChordsTupletsMeta(), {}, QString(), true, false);
    }));
    // The replacement began at object 3 and each chord makes one object, so chord k lies at 3 + k
    // in both staves. For example, bes is k = 2 and object 5.
    for (int k = 0; k < read.size(); ++k) {
        TSelection sel;
        sel.cursor = TPos(0, 1, 0, 3 + k, 0, 0, 0);
        sel.anchor = sel.cursor;
        EXPECT_EQ(doc->chordNotes(sel, false, nullptr), read.at(k)) << k;
    }
}

// Gives every system a tempo of 80 first, so that an old mark left behind would show. The four
// records cover a value that is too low, a time between two notes, a time behind the last note and
// a system that does not exist.
TEST_F(ZoreduvDocBuilding, TempoRecordsReplaceEveryTempoMark)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 c4 d e f |"),
                                        QStringLiteral("treble 4/4 c4 d e f |")});
    for (System* system : score->systems)
        system->SetTempo(80.0f, 1);
    // The tempos were set directly on the systems, so the score's tree has to be brought up to
    // date before the edit. The last index is included in the range.
    score->UpdateSystemsNode(0, score->NSystems() - 1);
    ScoreTempoRecord slow;
    slow.tempo = 5.0;
    ScoreTempoRecord onD;
    onD.system = 1;
    onD.time = 1;   // the nearest start at or after one tick: the second quarter
    onD.tempo = 90.0;
    ScoreTempoRecord lost;
    lost.system = 2;
    lost.time = 5000;
    lost.tempo = 60.0;
    ScoreTempoRecord outside;
    outside.system = 7;
    EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->setTempoRecords({slow, onD, lost, outside}, QString()); }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name.toStdString(), std::string("Tempo ändern"));
    // A tempo of 5 is raised to 10. This record sits at the start of its system and so becomes the
    // system's own tempo. Systems without such a record fall back to 120 instead of keeping 80.
    EXPECT_EQ(score->systems.at(0)->tempo, QVector<float>({10.0f}));
    EXPECT_EQ(score->systems.at(1)->tempo, QVector<float>({120.0f}));
    EXPECT_EQ(score->systems.at(2)->tempo, QVector<float>({120.0f}));
    // Object 3 is d, after clef, meter and c.
    const auto* d = static_cast<const DurationalObj*>(scoreCommandTestVoice(*score, 1)->GetNoteObj(3));
    EXPECT_EQ(d->NTempos(), 1);
    EXPECT_FLOAT_EQ(d->Tempo(0), 90.0f);
    // No note starts at or after tick 5000, so that record is dropped and not moved to the last
    // note. The type test comes before the cast because the voice also holds a clef, a meter and a
    // barline.
    for (const NoteObj* obj : scoreCommandTestVoice(*score, 2)->objects)
        EXPECT_FALSE(obj->IsDurational() && static_cast<const DurationalObj*>(obj)->NTempos() > 0);
}

TEST_F(ZoreduvDocBuilding, DurationsAndPageWidthsAreNotUndoable)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g1 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    // System durations are set without any signal. Of the two systems, 0 and 1 are valid indices,
    // so the calls with 2 and -1 are ignored. A value of -1 means that no explicit duration is
    // set, and passing it clears an earlier one.
    doc->setExplSystemDuration(1, 3000);
    doc->setExplSystemDuration(2, 500);
    doc->setExplSystemDuration(-1, 500);
    EXPECT_EQ(score->systems.at(1)->explDuration, 3000);
    EXPECT_EQ(score->systems.at(0)->explDuration, -1);
    EXPECT_EQ(changing.count(), 0);
    doc->setExplSystemDuration(1, -1);
    EXPECT_EQ(score->systems.at(1)->explDuration, -1);

    // Page widths differ from durations in that both signals are sent, but they too add no undo
    // step.
    doc->setSpecialPageWidths({18000, 25000});
    EXPECT_EQ(score->specialPageWidths, QVector<int>({18000, 25000}));
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(score->UndoRedoIndex(), 0);
    // Starts from values that are not expected as a result, so a call that fails to write them is
    // noticed.
    int first = -5;
    int last = -5;
    score->GetLastUpdatePages(first, last);
    EXPECT_EQ(first, 0);
    // A last page above 1000 is far more than two systems fill, so the range reaches to the end of
    // the score: new widths can affect every page.
    EXPECT_GT(last, 1000);
}

} // namespace
