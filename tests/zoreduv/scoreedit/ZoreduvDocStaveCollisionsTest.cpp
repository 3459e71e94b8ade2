// Resolving the stave collisions a view reports: the distance between the two
// staves grows alternately below and above until the collision is gone, within
// 30 steps, 15 seconds on the library clock and a distance of 100; the attempt
// stands in the history as one step.
#include "../view/StaveCollisionTestSupport.h"
#include "../view/ViewTestSupport.h"

#include "base/ZoreduvTools.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace doccollisionstest {

// One system of two staves; the gap between them is what the collision rules measure.
const char* const kCollisionStaves = "treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |";

double g_collisionClockNow = 0.0;
// The clock source is handed over as a plain function pointer, so the time it returns has to live
// in a global that the test can advance.
double collisionTestClock()
{
    return g_collisionClockNow;
}

struct DocCollisionFixture : ViewTestFixture
{
    // Builds one system per page, so system and page indices agree. The rules start watching the
    // view before it gets its document, so no drawing caused by setDoc escapes them.
    explicit DocCollisionFixture(int pages = 1)
    {
        QStringList systems;
        for (int i = 0; i < pages; ++i)
            systems << QString::fromLatin1(kCollisionStaves);
        score = viewTestScore(systems);
        // One system per page also after the staves' distances have changed.
        for (int i = 0; i < score->NSystems(); ++i)
            score->System(i)->flags |= ::System::PageBreakFlag | ::System::PageBreakSingleFlag;
        doc = score->zoreduvDoc;
        rules.watch(view.get());
        view->setDoc(doc);
    }
    // The view belongs to the base class, whose members outlive those declared here. Without this
    // reset the score and the rules would be destroyed while the view still refers to them.
    ~DocCollisionFixture() { view.reset(); }
    // Selects a stave by its first object, without a range; the refusal test turns it into one by
    // moving the cursor afterwards.
    static TSelection stave(int system, int index)
    {
        TSelection sel;
        sel.cursor = TPos(system, index, 0, 0, 0, 0, 0);
        sel.Reset();
        return sel;
    }
    // Sets the two distances that make up the gap: the bottom of the upper stave and the top of
    // the lower one. The settings are read first, so the others are written back with the values
    // they had.
    void setDistances(int system, int below, int above)
    {
        TSelection upper = stave(system, 0);
        ScorePropsStave props;
        doc->getStaveProps(upper, props);
        props.general.distBottom = below;
        doc->setStaveProps(upper, props);
        TSelection lower = stave(system, 1);
        doc->getStaveProps(lower, props);
        props.general.distTop = above;
        doc->setStaveProps(lower, props);
    }
    int below(int system) const { return score->System(system)->GetStave(0)->ExtraDistBottom(); }
    int above(int system) const { return score->System(system)->GetStave(1)->ExtraDistTop(); }

    std::unique_ptr<Score> score;
    ZoreduvDoc* doc = nullptr;
    StaveCollisionRules rules;
};

} // namespace doccollisionstest

using namespace doccollisionstest;

TEST(ZoreduvDocStaveCollisions, AnAttemptGrowsTheDistancesAlternatelyAndLeavesOneStep)
{
    // A rule is gone once below plus above reaches needed. Growth starts below, so needed 2 ends
    // at 1 and 1, and 30 at 15 and 15. From 99 and 100 the first step still fits, but the second
    // would make 101, and the failed attempt puts both back.
    const struct {
        const char* name;
        int startBelow, startAbove;
        int needed;
        bool resolved;
        int endBelow, endAbove;
    } cases[] = {
        {"gone after two steps", 0, 0, 2, true, 1, 1},
        {"gone after the thirtieth step", 0, 0, 30, true, 15, 15},
        {"not gone after thirty steps", 0, 0, 1000, false, 0, 0},
        {"a distance would pass 100", 99, 100, 1000, false, 99, 100},
        {"free from the start", 3, 0, 2, true, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocCollisionFixture f;
        f.setDistances(0, c.startBelow, c.startAbove);
        f.rules.rules = {{0, 0, c.needed}};
        // Counted after setDistances, which edits through the document and may leave steps of its
        // own.
        const int steps = f.score->UndoRedoIndex();
        QSignalSpy history(f.doc, &ZoreduvDoc::si_undoRedoChanged);
        // The view is asked first, because the last case is already free at 3 + 0 against a need
        // of 2. Both calls must then return false even though the table says resolved.
        const bool collides = f.view->staveCollision(0, 0, true).isValid();
        EXPECT_EQ(f.doc->canResolveStaveCollision(DocCollisionFixture::stave(0, 0), f.view.get()), collides);
        EXPECT_EQ(f.doc->resolveStaveCollision(DocCollisionFixture::stave(0, 0), f.view.get()), c.resolved && collides);
        EXPECT_EQ(f.below(0), c.endBelow);
        EXPECT_EQ(f.above(0), c.endAbove);
        if (!collides) {
            EXPECT_EQ(f.score->UndoRedoIndex(), steps);
            continue;
        }
        EXPECT_EQ(f.view->staveCollision(0, 0, true).isValid(), !c.resolved);
        // A failed attempt counts as well: the distances are back at their start values, yet one
        // step stands in the history.
        ASSERT_EQ(f.score->UndoRedoIndex(), steps + 1);
        EXPECT_EQ(f.doc->undoRedoSteps().last(), QStringLiteral("Kollision auflösen"));
        EXPECT_GE(history.size(), 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // A single undo has to lead back to the start values, however many steps the attempt took.
        TSelection sel;
        f.doc->doUndo(sel);
        EXPECT_EQ(f.below(0), c.startBelow);
        EXPECT_EQ(f.above(0), c.startAbove);
    }
}

TEST(ZoreduvDocStaveCollisions, WithAsynchronousUpdatesEachStepLooksAtThePageBuiltAgain)
{
    const struct {
        const char* name;
        int needed;
        bool resolved;
        int endBelow, endAbove;
    } cases[] = {
        {"gone after two steps", 2, true, 1, 1},
        {"gone after five steps", 5, true, 3, 2},
        {"not gone after thirty steps", 1000, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocCollisionFixture f;
        f.setDistances(0, 0, 0);
        f.rules.rules = {{0, 0, c.needed}};
        ASSERT_TRUE(f.view->staveCollision(0, 0, true).isValid());
        // Switched on after the setup, so that only the attempt runs with delayed updates. An
        // attempt that looked at an outdated page would still see the collision and grow too far;
        // a need of 5 must end at exactly 3 below and 2 above.
        f.doc->setAsyncUpdateEnabled(true);
        const int steps = f.score->UndoRedoIndex();
        EXPECT_EQ(f.doc->resolveStaveCollision(DocCollisionFixture::stave(0, 0), f.view.get()), c.resolved);
        // The attempt stops at the first step that the page shows free, not later.
        EXPECT_EQ(f.below(0), c.endBelow);
        EXPECT_EQ(f.above(0), c.endAbove);
        // Nothing may be left waiting, or the view would not yet show the final distances when it
        // is asked next.
        EXPECT_FALSE(f.score->changeCollector.isPending());
        EXPECT_EQ(f.view->staveCollision(0, 0, true).isValid(), !c.resolved);
        EXPECT_EQ(f.score->UndoRedoIndex(), steps + 1);
        f.doc->setAsyncUpdateEnabled(false);
    }
}

TEST(ZoreduvDocStaveCollisions, AnAttemptEndsAfterFifteenSecondsOnTheLibraryClock)
{
    // The clock is installed before the fixture exists and removed after the inner block has
    // destroyed it. The block holds only EXPECT checks, which do not return early, so a failure
    // cannot leave the test clock in place for later tests.
    g_collisionClockNow = 100.0;
    setLibraryClockSource(&collisionTestClock);
    {
        DocCollisionFixture f;
        f.rules.rules = {{0, 0, 1000}};
        int waitCursors = 0;
        // Every look at the collision takes four seconds; the wait cursor shows meanwhile.
        f.rules.afterDraw = [&](ZoreduvView*, int) {
            // Starting at 100, the looks end at 104, 108, 112 and 116, and the fourth passes the
            // limit of 15 seconds.
            g_collisionClockNow += 4.0;
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                ++waitCursors;
        };
        const int steps = f.score->UndoRedoIndex();
        const int drawn = f.rules.pagesDrawn;
        EXPECT_FALSE(f.doc->resolveStaveCollision(DocCollisionFixture::stave(0, 0), f.view.get()));
        // Four looks reach 16 seconds: the attempt ends far before its thirty steps.
        EXPECT_LE(f.rules.pagesDrawn - drawn, 8);
        EXPECT_GT(waitCursors, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(f.below(0), 0);
        EXPECT_EQ(f.above(0), 0);
        EXPECT_EQ(f.score->UndoRedoIndex(), steps + 1);
        EXPECT_EQ(f.doc->undoRedoSteps().last(), QStringLiteral("Kollision auflösen"));
    }
    setLibraryClockSource(nullptr);
}

TEST(ZoreduvDocStaveCollisions, RefusalsAndTheCollisionsOfPagesAndOfTheScore)
{
    DocCollisionFixture f(3);
    // The page numbers used below stand for systems too, which holds only with one system on each
    // page.
    ASSERT_EQ(f.doc->numPages(), 3);
    f.rules.rules = {{0, 0, 2}, {2, 0, 3}};
    DocCollisionFixture other;

    TSelection range = DocCollisionFixture::stave(0, 0);
    range.cursor.object = 2;
    const struct {
        const char* name;
        TSelection sel;
        ZoreduvView* view;
    } refused[] = {
        {"no view", DocCollisionFixture::stave(0, 0), nullptr},
        {"a view of another score", DocCollisionFixture::stave(0, 0), other.view.get()},
        {"a range", range, f.view.get()},
        {"a stave without collision", DocCollisionFixture::stave(0, 1), f.view.get()},
        {"a system without collision", DocCollisionFixture::stave(1, 0), f.view.get()},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(f.doc->canResolveStaveCollision(c.sel, c.view)) << c.name;
        EXPECT_FALSE(f.doc->resolveStaveCollision(c.sel, c.view)) << c.name;
    }
    // Refused calls must not leave even an empty step.
    EXPECT_EQ(f.score->UndoRedoIndex(), 0);

    // Pages count from 0, so 3 is just past the end; an index outside the score is refused.
    EXPECT_FALSE(f.doc->resolveStaveCollisions(3, f.view.get()));
    EXPECT_FALSE(f.doc->resolveStaveCollisions(-1, f.view.get()));
    // One page: only its collisions.
    EXPECT_TRUE(f.doc->resolveStaveCollisions(2, f.view.get()));
    EXPECT_EQ(f.below(2) + f.above(2), 3);
    EXPECT_EQ(f.below(0) + f.above(0), 0);
    // The whole score.
    EXPECT_TRUE(f.doc->resolveStaveCollisions(f.view.get()));
    EXPECT_EQ(f.below(0) + f.above(0), 2);
    EXPECT_FALSE(f.view->staveCollision(0, 0, true).isValid());
    // Page 2 was already free when the whole score was run, so only page 0 added a second step.
    EXPECT_EQ(f.doc->undoRedoSteps(),
              QStringList({QStringLiteral("Kollision auflösen"), QStringLiteral("Kollision auflösen")}));

    // A collision that stays makes the whole run fail.
    f.rules.rules = {{1, 0, 1000}};
    // The rules were swapped behind the view's back, so its pages have to be drawn again before
    // the new collision can show.
    f.view->invalidatePages();
    EXPECT_FALSE(f.doc->resolveStaveCollisions(f.view.get()));
    EXPECT_EQ(f.below(1) + f.above(1), 0);
}
