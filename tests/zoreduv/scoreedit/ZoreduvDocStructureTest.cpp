/*
 * Edits the structure of small scores through their document object and checks the result: staves
 * and voices come and go, systems are joined and split, and a file replaces the content. A score
 * is written as one string per system, with ';' between staves and '&' between voices. The edit
 * runs inside docEditTestStep, whose result is compared with whether the edit should leave an undo
 * step. After that the tests look at the model, the cursor and the German undo name. Refusals
 * leave their reason in the library object of the fixture, which is therefore set up before any
 * score.
 */
#include "DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScoreStructureParams.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets anchor and cursor to the same place, so nothing is selected and the edit works from the
// position alone. Objects count from 0 and include the signs: in "treble 4/4 c1" the clef is 0,
// the meter 1 and the note 2.
TSelection structureTestCursor(int system, int stave, int voice, int object)
{
    TSelection sel;
    sel.cursor = TPos(system, stave, voice, object, 0, 0, 0);
    sel.anchor = sel.cursor;
    return sel;
}

// Gives one letter per object, such as CKMn for clef, key, meter and note. Apostrophes are dropped
// so that the expected shapes can be written without them.
QString structureTestShape(Score& score, int system, int stave, int voice = 0)
{
    return scoretext::shape(*scoreCommandTestVoice(score, system, stave, voice)).remove(QLatin1Char('\''));
}

class ZoreduvDocStructure : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so settings and the last error do not carry
    // over. As a member it also outlives the scores, which are locals of the test bodies.
    Zoreduv lib;
};

TEST_F(ZoreduvDocStructure, InsertingStavesThatAllSystemsHaveRecordsNothing)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 ; bass 4/4 c,1"),
                                        QStringLiteral("treble 4/4 d1 ; bass 4/4 d,1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = structureTestCursor(0, 0, 0, 2);
    InsertStaveParams params;
    // Fills the parameters from the cursor's system: one present flag and one name for each of the
    // two staves of the score.
    doc->getInsertStaveParams(sel, params);
    EXPECT_EQ(params.present, (QList<bool>{true, true}));
    EXPECT_EQ(params.names.size(), 2);
    EXPECT_EQ(params.allSystems, 0);
    // Even with allSystems raised from the 0 of the query, both systems already have both staves.
    // There is nothing to insert, and the undo index must stay at 0.
    params.allSystems = 1;
    EXPECT_FALSE(docEditTestStep(*score, [&] { doc->insertStaves(sel, params); }));
    EXPECT_EQ(score->UndoRedoIndex(), 0);
}

TEST_F(ZoreduvDocStructure, AMissingStaveIsInsertedWithItsSigns)
{
    // Whether the new stave follows the other with filler rests is the library's setting for new voices.
    struct Case { const char* what; bool fillNewVoices; const char* shape; };
    // The other stave of the system holds two whole notes, d1 and e1, which is why the filled
    // voice shows two f after its clef and meter.
    const Case cases[] = {
        {"new voices filled", true, "CMff"},
        {"new voices left empty", false, "CM"},
    };
    for (const Case& c : cases) {
        // Starts from 15, the value of a fresh library object, and switches just the flag under
        // test, so the other filler conditions are the same in both cases.
        Zoreduv::FillerConditions fillers(15);
        fillers.setFlag(Zoreduv::FillerOnNewVoice, c.fillNewVoices);
        lib.setFillersActive(fillers);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 ; bass 4/4 c,1"),
                                            QStringLiteral("treble 4/4 d1 | e1")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        TSelection sel = structureTestCursor(1, 0, 0, 2);
        InsertStaveParams params;
        doc->getInsertStaveParams(sel, params);
        EXPECT_EQ(params.present, (QList<bool>{true, false})) << c.what;
        // The query reports which staves exist, but insertStaves reads the same list as the staves
        // to add. False for stave 0 does not remove it: the system goes from one stave to two.
        params.present = {false, true};
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->insertStaves(sel, params); })) << c.what;
        ASSERT_EQ(score->System(1)->NStaves(), 2) << c.what;
        // The new stave takes the index that the query reported as absent, which ties it to the
        // bass stave of the first system.
        EXPECT_EQ(score->System(1)->GetStave(1)->layoutIndex, 1) << c.what;
        EXPECT_EQ(structureTestShape(*score, 1, 1).toStdString(), std::string(c.shape)) << c.what;
        // The cursor started at object 2 and has to end at the start of the voice.
        EXPECT_EQ(sel.cursor.object, 0) << c.what;
        QString name;
        score->UndoName(name);
        EXPECT_EQ(name, QStringLiteral("Notenzeile einfügen")) << c.what;
    }
    lib.setFillersActive(Zoreduv::FillerConditions(15));
}

TEST_F(ZoreduvDocStructure, InsertedVoicesGetTheirStemsAndTheCursor)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = structureTestCursor(0, 0, 0, 4);
    InsertVoiceParams params;
    doc->getInsertVoiceParams(sel, params);
    EXPECT_EQ(params.stemDirections, QList<int>{0});
    // One voice is added at index 1, below the existing one. stemDirections needs an entry for
    // each voice of the result, so the old voice also changes, from 0 to 1, and the new one gets
    // -1.
    params.insertAt = {1};
    // This index ends up both as the active voice of the stave and as the voice of the cursor.
    params.currentVoice = 1;
    params.stemDirections = {1, -1};
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->insertVoices(sel, params); }));
    Stave* stave = score->System(0)->GetStave(0);
    ASSERT_EQ(stave->NVoices(), 2);
    EXPECT_EQ(stave->activeVoice, 1);
    EXPECT_EQ(stave->GetVoice(0)->stemDir, 1);
    EXPECT_EQ(stave->GetVoice(1)->stemDir, -1);
    EXPECT_EQ(sel.cursor.voice, 1);
    EXPECT_EQ(sel.anchor, sel.cursor);
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Stimme einfügen"));
}

TEST_F(ZoreduvDocStructure, TheLastVoiceOfTheScoreStays)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = structureTestCursor(0, 0, 0, 2);
    // One system with one stave and one voice is all there is, so deleting would leave an empty
    // score. The query refuses and puts the reason into lastError; deleteStave itself must then
    // record nothing either.
    EXPECT_FALSE(doc->canDeleteStave(sel));
    EXPECT_EQ(lib.lastError(), QStringLiteral("Die Partitur kann nicht restlos gelöscht werden."));
    EXPECT_FALSE(docEditTestStep(*score, [&] { doc->deleteStave(sel); }));
}

TEST_F(ZoreduvDocStructure, DeletingAVoiceOrOnlyItsContent)
{
    struct Case { bool protectSigns; int voice; int voicesLeft; const char* upperShape; };
    // Without protection the lower voice goes; with it the upper voice keeps its clef, key and meter.
    for (const Case c : {Case{false, 1, 1, "CKMn"}, Case{true, 0, 2, "CKM"}}) {
        auto score = scoreCommandTestScore({QStringLiteral("treble key:8 4/4 c1 & e1")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        // The constraint belongs to the document, and each case has a new score, so the
        // unprotected case is not affected by it.
        if (c.protectSigns)
            doc->setEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
        // Object 3 of the upper voice is its c1, after clef 0, key 1 and meter 2. In the protected
        // case only this note goes and both voices stay; the other case removes voice 1 and leaves
        // the upper shape whole.
        TSelection sel = structureTestCursor(0, 0, c.voice, c.voice == 0 ? 3 : 0);
        EXPECT_TRUE(doc->canDeleteStave(sel));
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->deleteStave(sel); }));
        ASSERT_EQ(score->System(0)->GetStave(0)->NVoices(), c.voicesLeft);
        EXPECT_EQ(structureTestShape(*score, 0, 0, 0).toStdString(), std::string(c.upperShape));
        EXPECT_EQ(sel.anchor, sel.cursor);
        QString name;
        score->UndoName(name);
        EXPECT_EQ(name, QStringLiteral("Stimme löschen"));
    }
}

TEST_F(ZoreduvDocStructure, JoiningNeedsASystemBefore)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c2 d2"), QStringLiteral("treble 4/4 e2 f2")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Joining merges the cursor's system into the one before it. System 0 has none, so the query
    // must refuse there.
    EXPECT_FALSE(doc->canJoinSystem(structureTestCursor(0, 0, 0, 2)));
    TSelection sel = structureTestCursor(1, 0, 0, 3);
    ASSERT_TRUE(doc->canJoinSystem(sel));
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->joinSystem(sel); }));
    EXPECT_EQ(score->NSystems(), 1);
    // The cursor was in system 1, which no longer exists, and has to follow its music into system
    // 0.
    EXPECT_EQ(sel.cursor.system, 0);
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Systeme verbinden"));
}

TEST_F(ZoreduvDocStructure, ATestSplitReportsCutNotesAndChangesNothing)
{
    struct Case { const char* what; int object; bool cuts; };
    // Upper voice: clef, meter, four quarters; lower voice: two halves.
    const Case cases[] = {
        {"inside a half note of the other voice", 3, true},
        {"where both voices have a boundary", 4, false},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f & c,2 c,2")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        TSelection sel = structureTestCursor(0, 0, 0, c.object);
        // A cut note is no reason to refuse: the query agrees in both cases, and the cut is only
        // reported.
        ASSERT_TRUE(doc->canSplitSystem(sel)) << c.what;
        // Starting with the opposite of the expected value makes the check fail if splitSystem
        // does not write the result.
        bool cuts = !c.cuts;
        EXPECT_FALSE(docEditTestStep(*score, [&] { doc->splitSystem(sel, &cuts, true); })) << c.what;
        EXPECT_EQ(cuts, c.cuts) << c.what;
        EXPECT_EQ(score->NSystems(), 1);
    }
}

TEST_F(ZoreduvDocStructure, SplittingMakesTwoSystems)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = structureTestCursor(0, 0, 0, 6);
    // False as the last argument carries the split out instead of testing it, and a null pointer
    // does without the report on cut notes. Object 6 is the first one after clef, meter and four
    // quarters.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->splitSystem(sel, nullptr, false); }));
    EXPECT_EQ(score->NSystems(), 2);
    EXPECT_EQ(sel.cursor.system, 1);
    EXPECT_EQ(sel.anchor, sel.cursor);
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("System trennen"));

    // Inside the leading signatures a split is refused while they are protected.
    doc->setEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
    // System 0 still begins with clef and meter. Position 1 lies between the two and is refused,
    // while position 3 comes after the first note and is allowed.
    EXPECT_FALSE(doc->canSplitSystem(structureTestCursor(0, 0, 0, 1)));
    EXPECT_TRUE(doc->canSplitSystem(structureTestCursor(0, 0, 0, 3)));
}

TEST_F(ZoreduvDocStructure, AnUnreadableFileReplacesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAScore = dir.filePath(QStringLiteral("notes.zrdx"));
    {
        // The inner scope ends the QFile, which flushes and closes it before replaceContent gets
        // the path.
        QFile file(notAScore);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no score");
    }
    struct Case { const char* what; QString path; };
    const Case cases[] = {
        {"missing file", dir.filePath(QStringLiteral("missing.zrdx"))},
        {"not a score file", notAScore},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        // Title and setModified come before the history and the dump are taken, so a failed
        // replacement that lost either of them would show up in the comparison.
        doc->setTitle(QStringLiteral("Mein Lied"));
        score->zoreduvDoc->setModified(QStringLiteral("vorher"));
        const QStringList history = doc->undoRedoSteps();
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        EXPECT_FALSE(doc->replaceContent(c.path, QStringLiteral("Ersetzen"))) << c.what;
        // Only the beginning is compared, because the text after the colon depends on why the file
        // could not be read.
        EXPECT_TRUE(lib.lastError().startsWith(
            QStringLiteral("Fehler beim Ersetzen des Dokuments durch Datei '%1': ").arg(c.path)))
            << c.what << ": " << lib.lastError().toStdString();
        EXPECT_EQ(doc->title(), QStringLiteral("Mein Lied"));
        EXPECT_EQ(doc->undoRedoSteps(), history);
        const ScoreCommandTestDump after = scoreCommandTestDump(*score);
        EXPECT_EQ(after.kept.toStdString(), before.kept.toStdString()) << c.what;
        EXPECT_EQ(after.model.toStdString(), before.model.toStdString()) << c.what;
    }
}

TEST_F(ZoreduvDocStructure, AScoreFileReplacesTheContentInOneStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("other.zrdx"));
    {
        // The other score ends with this scope, so its music can reach the document only through
        // the saved file.
        auto other = scoreCommandTestScore({QStringLiteral("bass 3/4 c2. | d2."), QStringLiteral("bass 3/4 e2.")});
        ASSERT_TRUE(other->SaveScoreFileInMode(path, 6));
    }
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    doc->setTitle(QStringLiteral("Mein Lied"));
    // The outer check is about the undo step and the inner one about the return value, which the
    // lambda does not pass on.
    EXPECT_TRUE(docEditTestStep(*score, [&] { EXPECT_TRUE(doc->replaceContent(path, QStringLiteral("Ersetzen"))); }));
    EXPECT_EQ(score->NSystems(), 2);
    // The title set beforehand survives although the music comes from the file; the undo name is
    // the text given by the caller.
    EXPECT_EQ(doc->title(), QStringLiteral("Mein Lied"));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Ersetzen"));
}

} // namespace
