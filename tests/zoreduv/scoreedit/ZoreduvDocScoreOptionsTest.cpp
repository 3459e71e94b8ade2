/*
 * Checks the document-wide option records of a ZoreduvDoc: page setup, score information with its
 * statistics, editing options and automatic placement. The tests mostly follow one path: a getter
 * fills a record from the score, the test changes a few fields, and a setter writes the whole
 * record back. Filling the record first matters, because the fields a test leaves alone are
 * written too. A setter either records an undo step or, in direct mode, applies the values without
 * one. Where a dump is taken, the kept XML tree must match the one written anew from the model.
 */
#include "DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "fileformat/XmlNode.h"
#include "layout/CStaveLayout.h"
#include "model/ExplicitBarline.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsInfo.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsAutoPlacement.h"
#include "scoreedit/props/ScorePropsEditOptions.h"
#include "scoreedit/props/ScorePropsPageSetup.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the name of the step that undo would take back next, through the out parameter of
// UndoName.
QString optionsTestStepName(const Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

// The fixture is built anew for each test, and its library object outlives the scores, which are
// local to the test bodies.
class ZoreduvDocScoreOptions : public ::testing::Test
{
protected:
    Zoreduv lib;
};

// The score stores the paper as it lies, 29700 wide and 21000 high, while the record holds the
// upright size plus a landscape flag. Reading therefore swaps the two sides.
TEST_F(ZoreduvDocScoreOptions, LandscapeA4IsReadInPortraitValues)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    score->landscape = true;
    score->paperWidth = 29700;
    score->paperHeight = 21000;
    score->UpdateScoreNode(6);
    ScorePropsPageSetup props;
    doc->getPageSetupProps(props);
    EXPECT_EQ(props.landscape, 1);
    EXPECT_EQ(props.paperWidth, 21000.0);
    EXPECT_EQ(props.paperHeight, 29700.0);

    // Written back, the stored size stays, in one step that undo takes back.
    EXPECT_FALSE(docEditTestStep(*score, [&] { doc->setPageSetupProps(props); }));
    // Writing swaps the sides a second time: 21000 by 29700 with landscape set becomes 29700 by
    // 21000 again. A setter that copied the sides unswapped would turn the page.
    EXPECT_EQ(score->paperWidth, 29700);
    EXPECT_EQ(score->paperHeight, 21000);
    EXPECT_TRUE(score->landscape);
    EXPECT_EQ(optionsTestStepName(*score), QStringLiteral("Seite einrichten"));
}

TEST_F(ZoreduvDocScoreOptions, PageSetupRoundsHalvesUpAndTurnsThePaper)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    score->landscape = false;
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    score->UpdateScoreNode(6);
    ScorePropsPageSetup props;
    doc->getPageSetupProps(props);
    // The record holds the size as a floating point number and the score as a whole one, so
    // 21000.5 is stored as 21001.
    props.paperWidth = 21000.5;
    props.firstPage = 3;
    props.margins[1] = 1500;
    // The record has one flat array for both kinds of page. Entry 1 arrives in marginsOdd[1] and
    // entry 6 in marginsEven[2], that is, the even margins start at entry 4.
    props.margins[6] = 900;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setPageSetupProps(props); }));
    EXPECT_EQ(score->paperWidth, 21001);
    EXPECT_EQ(score->firstPageNumber, 3);
    EXPECT_EQ(score->marginsOdd[1], 1500);
    EXPECT_EQ(score->marginsEven[2], 900);

    // The sides stay in upright order and only the flag changes. The setter does the turning, so
    // the stored width becomes 29700.
    props.paperWidth = 21000;
    props.landscape = 1;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setPageSetupProps(props); }));
    EXPECT_TRUE(score->landscape);
    EXPECT_EQ(score->paperWidth, 29700);
    EXPECT_EQ(score->paperHeight, 21000);
}

TEST_F(ZoreduvDocScoreOptions, PageSetupOfATreeWithoutItsLayoutIsKeptAndSaved)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    score->fileType = Zoreduv::FileScoreXml;
    // Taken before the layout is removed, as the reference for the position it must return to.
    const QByteArray fresh = score->xmlTree.toByteArray();
    // The layout taken out of the kept tree, as the item model does when its row is removed.
    QAbstractItemModel* model = doc->getXMLModel();
    ASSERT_TRUE(model);
    const QModelIndex root = model->index(0, 0);
    // Stays at -1 if no child row is called "layout", which the assertion after the loop catches
    // before removeRows is called.
    int layoutRow = -1;
    for (int r = 0; r < model->rowCount(root); ++r) {
        if (model->data(model->index(r, 0, root)).toString() == QStringLiteral("layout"))
            layoutRow = r;
    }
    ASSERT_GE(layoutRow, 0);
    ASSERT_TRUE(model->removeRows(layoutRow, 1, root));
    // Proves that the removal reached the score's own tree and not just the item model. Without
    // this the rest of the test would show nothing.
    ASSERT_TRUE(score->xmlTree.child("layout").isEmpty());

    ScorePropsPageSetup props;
    doc->getPageSetupProps(props);
    props.firstPage = 7;
    props.margins[0] = 1234;
    props.margins[7] = 876;
    doc->setPageSetupProps(props);
    EXPECT_EQ(score->firstPageNumber, 7);
    // The layout is back at its place and holds the new settings: the tree is the one written anew.
    const XmlNode layout = score->xmlTree.child("layout");
    ASSERT_FALSE(layout.isEmpty());
    // Compares positions among the siblings, because a layout merely appended at the end would
    // hold the right values in the wrong place.
    EXPECT_EQ(layout.indexInParent(), XmlNode::parseString(fresh).child("layout").indexInParent());
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    // Compared as standard strings so that a failure prints both texts.
    EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());

    // Saved and opened again, the score has the settings.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Seite.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(path, -1, -1));
    ZoreduvDoc* reopened = lib.openDoc(path);
    // The pointer is used right below, so the test stops here on null and prints the library's own
    // error text.
    ASSERT_NE(reopened, nullptr) << lib.lastError().toStdString();
    ScorePropsPageSetup read;
    reopened->getPageSetupProps(read);
    EXPECT_EQ(read.firstPage, 7);
    EXPECT_EQ(read.margins[0], 1234);
    EXPECT_EQ(read.margins[7], 876);
    // The paper width was not edited, so it must survive the round trip with the value first read.
    EXPECT_EQ(read.paperWidth, props.paperWidth);
    lib.closeDoc(reopened);
}

TEST_F(ZoreduvDocScoreOptions, StatisticsOfAStaveWithoutNotes)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 r1 | r1")});
    score->layout.StaveLayout(0)->name = L"Flöte";
    ScorePropsInfo info;
    // A leftover value in the record, to show that the getter overwrites the field instead of
    // leaving it as it was.
    info.text2 = QStringLiteral("stays empty");
    score->zoreduvDoc->getScorePropsInfo(info);
    EXPECT_TRUE(info.text2.isEmpty());
    EXPECT_EQ(info.statistics.nSystems, 1);
    EXPECT_EQ(info.statistics.nChords, 0);
    EXPECT_EQ(info.statistics.nNotes, 0);
    EXPECT_EQ(info.statistics.nRests, 2);
    // A stave without notes still has its entry and name, with 0 for both ends of the range.
    ASSERT_EQ(info.voices.ranges.size(), 1);
    EXPECT_EQ(info.voices.ranges.first().name, QStringLiteral("Flöte"));
    EXPECT_EQ(info.voices.ranges.first().lowest, 0);
    EXPECT_EQ(info.voices.ranges.first().highest, 0);
}

TEST_F(ZoreduvDocScoreOptions, StatisticsCountObjectsAndPitchRanges)
{
    // The chords are c4, <e g>4, d1, c,1 and c'1, which makes five. <e g> holds two notes, which
    // makes six. The s1 adds to neither count.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 <e g>4 r2 | bar d1 ; bass 4/4 c,1 | r1"),
                                        QStringLiteral("treble 4/4 c'1 ; bass 4/4 s1")});
    ScorePropsInfo info;
    score->zoreduvDoc->getScorePropsInfo(info);
    EXPECT_EQ(info.statistics.nSystems, 2);
    EXPECT_EQ(info.statistics.nChords, 5);
    EXPECT_EQ(info.statistics.nNotes, 6);
    // Only the explicit "bar" counts, not the "|" signs between the measures.
    EXPECT_EQ(info.statistics.nBarlines, 1);
    // Staves and voices are counted per system, two in each of the two systems, whereas the ranges
    // below are joined per stave across the systems.
    EXPECT_EQ(info.statistics.nStaves, 4);
    EXPECT_EQ(info.statistics.nVoices, 4);
    ASSERT_EQ(info.voices.ranges.size(), 2);
    // Treble: from c to c' an octave higher; the bass stave holds one note.
    const VoiceRange& treble = info.voices.ranges.at(0);
    EXPECT_EQ(treble.highest - treble.lowest, 12);
    EXPECT_EQ(info.voices.ranges.at(1).lowest, info.voices.ranges.at(1).highest);
    // Guards against the 0 that a stave without notes reports, which would make the difference
    // above meaningless.
    EXPECT_GT(treble.lowest, 0);
}

TEST_F(ZoreduvDocScoreOptions, DirectInformationLeavesTheHistoryButTellsTheViews)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Has to exist before the first setter call, since a spy counts only the signals sent after
    // its construction.
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    ScorePropsInfo info;
    doc->getScorePropsInfo(info);
    info.author = QStringLiteral("Anna Ärger");
    info.keywords = QStringLiteral("Lied");
    info.encodingSoftware = QStringLiteral("ignored");
    const int steps = score->UndoRedoIndex();
    // The true asks for direct mode: the history index stays, yet the views get one signal.
    doc->setScorePropsInfo(info, true);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QString::fromStdWString(score->author), QStringLiteral("Anna Ärger"));
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());

    info.comment = QStringLiteral("zweite Fassung");
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setScorePropsInfo(info, false); }));
    EXPECT_EQ(optionsTestStepName(*score), QStringLiteral("Partitur-Info"));
    EXPECT_EQ(changed.count(), 4);   // the edit, its undo and its redo
}

TEST_F(ZoreduvDocScoreOptions, StepNamesOfTheOptions)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    ScorePropsEditOptions options;
    doc->getScorePropsEditOptions(options);
    // Inverting the value read guarantees a real change, whatever the default is.
    options.useAutoPlacement = !options.useAutoPlacement;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setScorePropsEditOptions(options, QString(), false); }));
    EXPECT_EQ(optionsTestStepName(*score), QStringLiteral("Eigenschaften Partiturbearbeitung"));
    EXPECT_EQ(score->useAutoPlacement, options.useAutoPlacement);

    ScorePropsAutoPlacement placement;
    doc->getScorePropsAutoPlacement(placement);
    EXPECT_EQ(placement.general.version, score->layout.autoPlacementVersion);
    placement.breathmark.distY = -7;
    placement.breathmark.liftToNextNote = false;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setScorePropsAutoPlacement(placement, QString(), false); }));
    EXPECT_EQ(optionsTestStepName(*score), QStringLiteral("Eigenschaften Auto-Platzierung"));
    EXPECT_EQ(score->layout.breathMarkDistY, -7);

    placement.breathmark.distY = 5;
    // A name given by the caller replaces the default one, which the empty string selected in the
    // call before.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setScorePropsAutoPlacement(placement, QStringLiteral("Atem"), false); }));
    EXPECT_EQ(optionsTestStepName(*score), QStringLiteral("Atem"));

    // Direct: applied and mirrored, no step.
    const int steps = score->UndoRedoIndex();
    options.resolveStaveCollisions = true;
    doc->setScorePropsEditOptions(options, QString(), true);
    placement.breathmark.distY = 9;
    doc->setScorePropsAutoPlacement(placement, QString(), true);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_TRUE(score->resolveStaveCollisions);
    EXPECT_EQ(score->layout.breathMarkDistY, 9);
    // Direct changes must reach the kept tree as well, although no command was recorded for them.
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());
}

} // namespace
