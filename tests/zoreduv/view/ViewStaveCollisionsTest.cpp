// What a view reports of the stave collisions its pages found, and the
// automatic enlargement of stave distances while the score's edit option is
// on: one run per built page a second later, only when the view is idle and
// no edit is running, merged into the edit that caused it.
#include "StaveCollisionTestSupport.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "interact/KeyboardManager.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsEditOptions.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace viewstavecollisionstest {

const char* const kTwoStaves = "treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |";
const char* const kThreeStaves = "treble 4/4 c4 d e f | ; alto 4/4 c4 d e f | ; bass 4/4 c4 d e f |";

struct CollisionViewFixture : ViewTestFixture
{
    explicit CollisionViewFixture(const QStringList& systems)
    {
        score = viewTestScore(systems);
        doc = score->zoreduvDoc;
        rules.watch(view.get());
        view->resize(500, 400);
        view->setPageMode(1);
        view->setDoc(doc);
    }
    ~CollisionViewFixture() { view.reset(); }
    // Runs come after delay ms instead of a second.
    void quickRuns(int delay = 50) { impl()->setStaveCollisionDelay(delay); }
    // Shows the view with the keyboard focus (the automatic runs need both).
    void show()
    {
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            ADD_FAILURE() << "the view was not shown";
        view->activateWindow();
        view->setFocus();
        EXPECT_TRUE(testsupport::waitUntil([this] { return view->hasFocus(); }, 10000));
    }
    void setOption(bool on)
    {
        score->resolveStaveCollisions = on;
    }
    int extraBelow(int system, int stave) const { return score->System(system)->GetStave(stave)->ExtraDistBottom(); }
    int extraAbove(int system, int stave) const { return score->System(system)->GetStave(stave)->ExtraDistTop(); }
    bool collides(int system, int stave) { return view->staveCollision(system, stave, true).isValid(); }
    QString undoName() const
    {
        QString name;
        doc->undoState(&name);
        return name;
    }
    // An edit of the user's: a rest at the start of the upper stave.
    void insertRest()
    {
        TSelection sel;
        sel.cursor = TPos(0, 0, 0, 0, 0, 0, 0);
        sel.Reset();
        doc->insertRest(sel, false);
    }

    std::unique_ptr<Score> score;
    ZoreduvDoc* doc = nullptr;
    StaveCollisionRules rules;
};

} // namespace viewstavecollisionstest

using namespace viewstavecollisionstest;

TEST(ViewStaveCollisions, QueriesAnswerEmptyOutsideTheScoreAndBuildPagesOnlyWhenForced)
{
    CollisionViewFixture f({kTwoStaves, kTwoStaves});
    f.rules.rules = {{0, 0, 5}, {1, 0, 5}};
    ASSERT_EQ(f.impl()->pageCount(), 2);
    ASSERT_FALSE(f.impl()->isPageBuilt(1));

    const struct {
        const char* name;
        int system;
        int stave;
    } outside[] = {{"system below 0", -1, 0}, {"system past the last", 2, 0}, {"stave without a collision", 0, 1}};
    for (const auto& c : outside) {
        const ScoreStaveCollision r = f.view->staveCollision(c.system, c.stave, true);
        EXPECT_FALSE(r.isValid()) << c.name;
        EXPECT_EQ(r.upperSystem, -1) << c.name;
        EXPECT_EQ(r.upperStave, -1) << c.name;
        EXPECT_EQ(r.lowerSystem, -1) << c.name;
        EXPECT_EQ(r.lowerStave, -1) << c.name;
        EXPECT_EQ(r.upperReach, 0) << c.name;
        EXPECT_EQ(r.lowerReach, 0) << c.name;
    }
    EXPECT_TRUE(f.view->staveCollisions(-1, true).isEmpty());
    EXPECT_TRUE(f.view->staveCollisions(2, true).isEmpty());

    // An unbuilt page: nothing without force, built and reported with it.
    EXPECT_TRUE(f.view->staveCollisions(1, false).isEmpty());
    EXPECT_FALSE(f.view->staveCollision(1, 0, false).isValid());
    EXPECT_FALSE(f.impl()->isPageBuilt(1));
    const QList<ScoreStaveCollision> built = f.view->staveCollisions(1, true);
    EXPECT_TRUE(f.impl()->isPageBuilt(1));
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built.first().upperSystem, 1);
    EXPECT_EQ(built.first().upperStave, 0);
    EXPECT_EQ(built.first().lowerSystem, 1);
    EXPECT_EQ(built.first().lowerStave, 1);
    const ScoreStaveCollision one = f.view->staveCollision(1, 0, false);
    EXPECT_TRUE(one.isValid());
    EXPECT_EQ(one.lowerStave, 1);
    EXPECT_GT(one.upperReach, 0);

    // Without a score the view reports nothing.
    f.view->setDoc(nullptr);
    EXPECT_TRUE(f.view->staveCollisions(0, true).isEmpty());
    EXPECT_FALSE(f.view->staveCollision(0, 0, true).isValid());
}

TEST(ViewStaveCollisions, RecordsComeSortedBySystemThenStave)
{
    CollisionViewFixture f({kThreeStaves, kThreeStaves, kThreeStaves});
    // All systems on one page, the rules met in reverse order.
    f.score->ArrangeSystems(true);
    f.view->invalidatePages();
    ASSERT_EQ(f.score->System(2)->page, 0);
    f.rules.rules = {{2, 1, 5}, {2, 0, 5}, {0, 1, 5}, {1, 0, 5}, {0, 0, 5}};
    const QList<ScoreStaveCollision> list = f.view->staveCollisions(0, true);
    ASSERT_EQ(list.size(), 5);
    const int expected[5][2] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.at(i).upperSystem, expected[i][0]) << i;
        EXPECT_EQ(list.at(i).upperStave, expected[i][1]) << i;
    }
}

// The collision of a shown page disappears about a second after the page was
// drawn, and one undo takes back the edit and the enlargement together.
TEST(ViewStaveCollisions, AnEditsCollisionIsResolvedASecondLaterInsideTheEditsStep)
{
    CollisionViewFixture f({kTwoStaves});
    EXPECT_EQ(f.impl()->staveCollisionDelay(), 1000);
    f.rules.rules = {{0, 0, 2}};
    f.show();
    f.setOption(true);
    const int steps = f.score->UndoRedoIndex();
    const int drawnBefore = f.rules.pagesDrawn;
    f.insertRest();
    ASSERT_EQ(f.undoName(), QStringLiteral("Pause einfügen"));
    // The shown page is drawn again; its collision stands until the run a second later.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.rules.pagesDrawn > drawnBefore; }, 10000));
    EXPECT_TRUE(f.view->staveCollision(0, 0, false).isValid());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.collides(0, 0); }, 20000));
    EXPECT_EQ(f.extraBelow(0, 0), 1);
    EXPECT_EQ(f.extraAbove(0, 1), 1);
    EXPECT_EQ(f.score->UndoRedoIndex(), steps + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Pause einfügen"));

    TSelection sel;
    f.doc->doUndo(sel);
    EXPECT_EQ(f.score->UndoRedoIndex(), steps);
    EXPECT_EQ(f.extraBelow(0, 0), 0);
    EXPECT_EQ(f.extraAbove(0, 1), 0);
    EXPECT_EQ(f.score->System(0)->GetStave(0)->GetVoice(0)->NNoteObjs(),
              f.score->System(0)->GetStave(1)->GetVoice(0)->NNoteObjs());
}

// A collision the document cannot resolve switches the option off as a
// recorded step, merged into the step before it when there is one, and the
// host hears of it.
TEST(ViewStaveCollisions, AFailingResolutionSwitchesTheOptionOff)
{
    const QString off = QStringLiteral("Zeilenabstände automatisch vergrößern: aus");
    const struct {
        const char* name;
        bool afterAnEdit;
    } cases[] = {{"after an edit", true}, {"on a fresh score", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionViewFixture f({kTwoStaves});
        // Distances at their limit: the first step would pass 100.
        TSelection upper;
        upper.cursor = TPos(0, 0, 0, 0, 0, 0, 0);
        upper.Reset();
        ScorePropsStave props;
        f.doc->getStaveProps(upper, props);
        props.general.distBottom = 100;
        f.doc->setStaveProps(upper, props);
        f.doc->flushUndoRedo();
        f.rules.rules = {{0, 0, 1000}};
        QSignalSpy errors(f.doc, &ZoreduvDoc::si_staveCollisionResolveError);
        f.quickRuns();
        f.show();
        if (c.afterAnEdit)
            f.insertRest();
        // The option comes on and the page is drawn again: its run follows.
        f.setOption(true);
        f.view->invalidatePages();
        f.view->forcePageDraw(0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !f.score->resolveStaveCollisions; }, 20000));
        ASSERT_EQ(errors.size(), 1);
        const TSelection reported = errors.first().first().value<TSelection>();
        EXPECT_EQ(reported.cursor.system, 0);
        EXPECT_EQ(reported.cursor.stave, 0);
        EXPECT_EQ(f.extraBelow(0, 0), 100);
        EXPECT_EQ(f.extraAbove(0, 1), 0);
        if (c.afterAnEdit) {
            ASSERT_EQ(f.score->UndoRedoIndex(), 1);
            EXPECT_EQ(f.undoName(), QStringLiteral("Pause einfügen"));
            // One undo takes back the edit, the attempt and the switch.
            TSelection sel;
            f.doc->doUndo(sel);
            EXPECT_TRUE(f.score->resolveStaveCollisions);
            EXPECT_EQ(f.extraBelow(0, 0), 100);
        } else {
            EXPECT_EQ(f.undoName(), off);
            EXPECT_EQ(f.score->UndoRedoIndex(), 2);
        }
        // Switched off, nothing runs any more.
        const int runs = f.impl()->staveCollisionRunCount();
        f.score->resolveStaveCollisions = false;
        f.view->invalidatePages();
        f.view->forcePageDraw(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.impl()->staveCollisionRunCount(), runs);
        EXPECT_EQ(errors.size(), 1);
    }
}

// A page that asks during a running edit waits in the list and is tried a
// second after the pages have next been invalidated with no step open.
TEST(ViewStaveCollisions, APageAskingDuringAnEditWaitsForTheNextInvalidation)
{
    CollisionViewFixture f({kTwoStaves});
    f.rules.rules = {{0, 0, 1}};
    f.quickRuns();
    f.show();
    // An edit is running when the option comes on and the page is drawn again.
    TSelection range;
    range.anchor = TPos(0, 1, 0, 0, 0, 0, 0);
    range.cursor = TPos(0, 1, 0, 1, 0, 0, 0);
    ASSERT_TRUE(f.doc->deleteSelection(range, true));
    ASSERT_FALSE(f.score->undoList.closed);
    f.setOption(true);
    f.view->invalidatePages();
    f.view->forcePageDraw(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.impl()->staveCollisionWaitingPages().contains(0); }, 20000));
    EXPECT_TRUE(f.view->staveCollision(0, 0, true).isValid());
    // Invalidated while the step is open: still waiting.
    f.view->invalidatePages();
    EXPECT_TRUE(f.impl()->staveCollisionWaitingPages().contains(0));

    f.doc->closeUndoCmd(QStringLiteral("Note löschen"));
    f.view->invalidatePages();
    EXPECT_TRUE(f.impl()->staveCollisionWaitingPages().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.collides(0, 0); }, 20000));
    EXPECT_EQ(f.extraBelow(0, 0), 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Note löschen"));
}

// Each busy condition puts the run off by another second; once the view is
// idle again the collision is resolved.
TEST(ViewStaveCollisions, EveryBusyConditionArmsTheTimerAgain)
{
    enum Busy { MouseGesture, NoFocus, OpenEditor, LockedModel };
    const struct {
        const char* name;
        Busy busy;
    } cases[] = {
        {"a mouse gesture", MouseGesture},
        {"no keyboard focus", NoFocus},
        {"an in-place editor open", OpenEditor},
        {"the XML model locked", LockedModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionViewFixture f({kTwoStaves});
        f.rules.rules = {{0, 0, 1}};
        f.quickRuns();
        f.show();
        f.view->forcePageDraw(0);
        ASSERT_TRUE(f.view->staveCollision(0, 0, false).isValid());
        QPoint grip;
        switch (c.busy) {
        case MouseGesture: {
            const TPos pos(0, 0, 0, 1, 0, 0, 0);
            const QRectF rect =
                QRectF(f.impl()->keyboardManager()->cursorRect(pos)).translated(QPointF(f.impl()->pageOrigin(0)));
            grip = f.view->mapFromScene(rect.center());
            QTest::mousePress(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
            ASSERT_NE(f.impl()->draggedSelEnd(), -1) << "the press started no selection drag";
            break;
        }
        case NoFocus:
            f.view->clearFocus();
            ASSERT_FALSE(f.view->hasFocus());
            break;
        case OpenEditor:
            f.impl()->keyboardManager()->setEditorOpen(true);
            break;
        case LockedModel:
            f.doc->lockXMLModel();
            break;
        }
        // The page's run comes after the option is on and the page was drawn again.
        f.setOption(true);
        f.view->invalidatePages();
        f.view->forcePageDraw(0);
        const int runs = f.impl()->staveCollisionRunCount();
        ASSERT_TRUE(testsupport::waitUntil([&] { return f.impl()->staveCollisionRunCount() >= runs + 3; }, 20000));
        EXPECT_TRUE(f.view->staveCollision(0, 0, false).isValid());
        EXPECT_EQ(f.extraBelow(0, 0), 0);

        switch (c.busy) {
        case MouseGesture:
            QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
            break;
        case NoFocus:
            f.view->setFocus();
            break;
        case OpenEditor:
            f.impl()->keyboardManager()->setEditorOpen(false);
            break;
        case LockedModel:
            f.doc->unlockXMLodel();
            break;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !f.collides(0, 0); }, 20000));
        EXPECT_EQ(f.extraBelow(0, 0), 1);
    }
}
