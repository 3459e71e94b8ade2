// Oversized margins after an import, whether a graphic object can be attached,
// the system of a bar number and the reset of an embedded-file entry.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A score whose systems had to be squeezed: natural width above the width they got.
std::unique_ptr<Score> scoreBookkeepingSqueezed()
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    score->System(0)->naturalWidth = 30000;
    score->System(0)->finalWidth = 18000;
    return score;
}

} // namespace

TEST(ScoreBookkeeping, OversizedMarginsAreFitted)
{
    struct Row {
        int left, right;
        bool changed;
        int newLeft, newRight;
    };
    const Row rows[] = {
        {6000, 7000, true, 2100, 2100},    // above half, neither below 15 %: a tenth of the width
        {2000, 10000, true, 2000, 2000},   // the left one is below 15 %: the right one takes it
        {12000, 2000, true, 2000, 2000},   // the right one is below 15 %: the left one takes it
        {5000, 5000, false, 5000, 5000},   // not above half the width
    };
    for (const Row& row : rows) {
        auto score = scoreBookkeepingSqueezed();
        score->marginsOdd[0] = score->marginsEven[0] = row.left;
        score->marginsOdd[2] = score->marginsEven[2] = row.right;
        score->marginsEven[1] = 1234;
        score->UpdateLayoutNode();
        EXPECT_EQ(score->FitMarginsToSystems(), row.changed) << row.left << " " << row.right;
        EXPECT_EQ(score->marginsOdd[0], row.newLeft);
        EXPECT_EQ(score->marginsOdd[2], row.newRight);
        EXPECT_EQ(score->marginsEven[0], row.newLeft);
        EXPECT_EQ(score->marginsEven[2], row.newRight);
        EXPECT_EQ(score->marginsEven[1], 1234);
        // The kept tree follows the page setup.
        const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
        EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());
    }

    // Each group on its own; nothing at all when every system fits or the paper is unknown.
    auto score = scoreBookkeepingSqueezed();
    score->marginsEven[0] = 6000;
    score->marginsEven[2] = 7000;
    EXPECT_TRUE(score->FitMarginsToSystems());
    EXPECT_EQ(score->marginsOdd[0], 2000);
    EXPECT_EQ(score->marginsEven[0], 2100);
    auto fitting = scoreBookkeepingSqueezed();
    fitting->System(0)->finalWidth = 30000;
    fitting->marginsOdd[0] = 6000;
    fitting->marginsOdd[2] = 7000;
    EXPECT_FALSE(fitting->FitMarginsToSystems());
    EXPECT_EQ(fitting->marginsOdd[0], 6000);
    auto noPaper = scoreBookkeepingSqueezed();
    noPaper->paperHeight = 0;
    noPaper->marginsOdd[0] = 6000;
    noPaper->marginsOdd[2] = 7000;
    EXPECT_FALSE(noPaper->FitMarginsToSystems());
}

TEST(ScoreBookkeeping, GraphicObjectsAttachToMusicalObjectsOnly)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    const auto cursor = [](int object) {
        TSelection sel;
        sel.anchor = sel.cursor = TPos(0, 0, 0, object, 0, 0, 0);
        return sel;
    };
    EXPECT_FALSE(score->CanInsertNewDrawObj(cursor(0)));   // the clef
    EXPECT_FALSE(score->CanInsertNewDrawObj(cursor(1)));   // the meter
    EXPECT_TRUE(score->CanInsertNewDrawObj(cursor(2)));    // a note
    EXPECT_FALSE(score->CanInsertNewDrawObj(cursor(6)));   // behind the last object
    EXPECT_FALSE(score->CanInsertNewDrawObj(cursor(-1)));

    // A range inside one voice counts by its start, whichever end the cursor is.
    TSelection range;
    range.anchor = TPos(0, 0, 0, 4, 0, 0, 0);
    range.cursor = TPos(0, 0, 0, 1, 0, 0, 0);
    EXPECT_FALSE(score->CanInsertNewDrawObj(range));
    range.cursor.object = 2;
    EXPECT_TRUE(score->CanInsertNewDrawObj(range));
    // A lyrics cursor is no normal cursor.
    TSelection lyrics = cursor(2);
    lyrics.lyricsMode = true;
    EXPECT_FALSE(score->CanInsertNewDrawObj(lyrics));

    // The page: always, unless graphic objects are selected.
    TSelection page;
    page.anchor.SetBackgr(0);
    page.cursor.SetBackgr(0);
    EXPECT_TRUE(score->CanInsertNewDrawObj(page));
    page.drawObjs.append(SelDrawObjEntry());
    EXPECT_FALSE(score->CanInsertNewDrawObj(page));
}

TEST(ScoreBookkeeping, TheSystemOfABarNumber)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g1 | ; bass 4/4 c1 | c2 c2 |"),
                                        QStringLiteral("treble c2 d2 | e1 | f1 | ; bass c1 | c1 | c1 |")});
    struct Row {
        int bar, layout, system, time;
    };
    const Row rows[] = {
        {1, 0, 0, 0}, {2, 0, 0, 1536}, {2, 1, 0, 1536}, {3, 0, 1, 0}, {4, 1, 1, 1536}, {5, 0, 1, 3072},
        {6, 0, -1, 0}, {40, 1, -1, 0},
        // No stave of that layout in the system: time 0.
        {3, 7, 1, 0},
    };
    for (const Row& row : rows) {
        int time = -5;
        EXPECT_EQ(score->SysWithBarNo(row.bar, row.layout, time), row.system) << row.bar;
        EXPECT_EQ(time, row.time) << row.bar;
    }

    // A bar inside a multi-bar rest starts with the rest.
    auto rests = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | r1*3 | d1 |")});
    const Row restRows[] = {{2, 0, 0, 1536}, {4, 0, 0, 1536}, {5, 0, 0, 6144}, {6, 0, -1, 0}};
    for (const Row& row : restRows) {
        int time = -5;
        EXPECT_EQ(rests->SysWithBarNo(row.bar, row.layout, time), row.system) << row.bar;
        EXPECT_EQ(time, row.time) << row.bar;
    }
}

TEST(ScoreBookkeeping, AnEmbeddedEntryIsEmptiedInPlace)
{
    Score score;
    score.embeddedFiles.resize(2);
    EmbeddedFile& entry = score.embeddedFiles[0];
    entry.name = QStringLiteral("a.png");
    entry.htmlName = QStringLiteral("a.html");
    entry.data = "data";
    entry.htmlData = "html";
    entry.value = 42;
    Score::ClearEmbeddedEntry(entry);
    ASSERT_EQ(score.embeddedFiles.size(), 2);
    EXPECT_TRUE(entry.name.isEmpty());
    EXPECT_TRUE(entry.htmlName.isEmpty());
    EXPECT_TRUE(entry.data.isEmpty());
    EXPECT_TRUE(entry.htmlData.isEmpty());
    EXPECT_EQ(entry.value, 0);
}

TEST(ScoreBookkeeping, EditConstraintsAreStored)
{
    Score score;
    score.SetEditConstraints(5);
    EXPECT_EQ(score.editConstraints, 5);
}
