// The stave placement pass: the order of the classes, manual objects, the
// hand-over of brace-scoped objects to the second pass, the report to the
// build context, and the front pass of a stave that runs it. Positions are in
// half stave spaces from the stave's origin.
#include "StavePlacementTestSupport.h"

#include "items/ItemBuildFlags.h"
#include "items/NoteObjItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "placement/StavePlacement.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"

#include <gtest/gtest.h>

namespace {

const int kStaccato = 0xE4A2;   // placed in class 2

// Makes a box on stave 1 at the given note, with its top and height in half spaces. The anchor
// mode and the hint side both say below, so the two never disagree about the side; callers set the
// glyph, hint or raw anchor afterwards.
PlacementBox* below(PlacementScene& f, int note, double top, double h, int type = DrawObj::TypeSimpleText)
{
    PlacementBox* box = f.box(1, note, top, h, type);
    box->anchorMode.yPlacement = AnchorMode::YPlacementBelow;
    box->hintSide = -1;
    return box;
}

// Mirror of below(): the anchor mode and the hint side both say above, so negative tops are the
// natural input.
PlacementBox* above(PlacementScene& f, int note, double top, double h, int type = DrawObj::TypeSimpleText)
{
    PlacementBox* box = f.box(1, note, top, h, type);
    box->anchorMode.yPlacement = AnchorMode::YPlacementAbove;
    box->hintSide = 1;
    return box;
}

} // namespace

// Runs the same pair in both collecting orders and expects one result, so the order has to come
// from the class and not from the list.
TEST(StavePlacementRun, ClassesAndSpansDecideTheOrder)
{
    struct Case
    {
        const char* name;
        bool staccatoFirst;   // collected before the dynamic
    };
    for (const Case& c : {Case{"staccato collected first", true}, Case{"dynamic collected first", false}}) {
        SCOPED_TRACE(c.name);
        // Each case needs its own scene, because the context's list of adjusted objects is
        // compared as a whole and would keep entries from the case before.
        PlacementScene f;
        PlacementBox* staccato = below(f, 0, 5, 1.5);
        staccato->glyph = kStaccato;
        // Both boxes start at 5 and cover 5 to 6.5, so the one placed second has to give way and
        // thereby shows the order.
        PlacementBox* dynamic = below(f, 0, 5, 1.5);
        dynamic->hint = kPlacementHintDynamics;
        // The lower class is placed first. These are preconditions: with other classes the
        // positions below would prove nothing.
        ASSERT_EQ(staccato->AutoPlacementClass(), 2);
        ASSERT_EQ(dynamic->AutoPlacementClass(), 19);
        QVector<DrawObj*> objects = c.staccatoFirst ? QVector<DrawObj*>{staccato, dynamic}
                                                    : QVector<DrawObj*>{dynamic, staccato};
        StavePlacement placement(f.stave(1), objects, &f.context);
        placement.run();
        // The staccato stays next to the stave, the dynamic goes further out.
        EXPECT_NEAR(f.at(staccato, 1), 5, 0.02);
        // The search moves by one half space: at 6 the dynamic still overlaps the staccato, which
        // ends at 6.5, and at 7 it is free.
        EXPECT_NEAR(f.at(dynamic, 1), 7, 0.02);
        EXPECT_EQ(staccato->adjustMode, 1);
        // The whole list is compared, so this also proves that the staccato, which stayed in
        // place, was not reported.
        EXPECT_EQ(f.context.adjustedDrawObjs, QList<DrawObj*>{dynamic});
    }

    // Two slurs above: the one over 2 notes before the one over 5.
    PlacementScene f;
    // Both slurs start at -7.5, and the long one is collected first, so keeping the collected
    // order would give the opposite result.
    PlacementBox* longSlur = above(f, 0, -7.5, 1.5, DrawObj::TypeSlur);
    longSlur->span(5);
    PlacementBox* shortSlur = above(f, 0, -7.5, 1.5, DrawObj::TypeSlur);
    shortSlur->span(2);
    StavePlacement placement(f.stave(1), QVector<DrawObj*>{longSlur, shortSlur}, &f.context);
    placement.run();
    EXPECT_NEAR(f.at(shortSlur, 1), -7.5, 0.02);
    // The short slur covers -7.5 to -6. At -8.5 the long one still reaches down to -7, and at -9.5
    // it ends at -8 and is free.
    EXPECT_NEAR(f.at(longSlur, 1), -9.5, 0.02);
    EXPECT_EQ(f.context.adjustedDrawObjs, QList<DrawObj*>{longSlur});
}

TEST(StavePlacementRun, ManualObjectsAreExaminedNeverMoved)
{
    struct Case
    {
        const char* name;
        int rawAnchor;
        int placement;
        double expected;
        int marks;
        int collisions;
    };
    const Case cases[] = {
        // A manual text reaching into a note of the stave below.
        {"manual: mark 2 and a stave collision, not moved", 0, AnchorMode::PlacementManual, 30, 2, 1},
        // With its raw anchor set it is placed like an automatic one (and
        // reported as changed), but records no stave collision.
        {"manual with raw anchor: placed", 1, AnchorMode::PlacementManual, 30, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        NoteObjItem* note = f.obstacle(2, 0, -6, 0);
        // Distance between the origins of staves 1 and 2 in half spaces. The text starts 7 above
        // stave 2's origin and is 2 high, so it ends 5 above it and overlaps the note, which
        // begins 6 above, by one half space.
        const double distance = double(f.stave(2)->Pos().y() - f.stave(1)->Pos().y()) / f.step(1);
        PlacementBox* text = below(f, 0, distance - 7, 2);
        text->anchorMode.placement = c.placement;
        text->rawAnchor = quint8(c.rawAnchor);
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{text}, &f.context);
        placement.run();
        // The item has to exist even for an unmoved manual object, since the marks below are read
        // from it.
        ASSERT_NE(text->Item(nullptr), nullptr);
        // Both cases expect the starting height: the manual text is not moved, and the automatic
        // search stops at once on an item of another stave.
        EXPECT_NEAR(f.at(text, 1), distance - 7, 0.02);
        EXPECT_EQ(f.marks(text->Item(nullptr)), c.marks);
        EXPECT_EQ(f.marks(note), 4);
        EXPECT_EQ(f.staveCollisions(), c.collisions);
        // The collision is filed under the upper stave of the pair, which here is the text's own
        // stave.
        if (c.collisions)
            EXPECT_TRUE(f.page->staveCollisions().contains(f.stave(1)));
        EXPECT_EQ(f.context.adjustedDrawObjs.contains(text), c.rawAnchor != 0);
        EXPECT_EQ(text->itemsMade, 1);
    }
}

TEST(StavePlacementRun, BraceScopedObjectsWaitForTheSecondPass)
{
    struct Case
    {
        const char* name;
        bool partnerObstacle;   // an item of the upper stave covers the middle
        double expected;        // half spaces from the middle between the staves
    };
    const Case cases[] = {
        {"free in the middle", false, 0},
        {"upward blocked: searched downward", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        f.makeBrace(0);
        const int middle = (f.stave(0)->Pos().y() + f.stave(1)->Pos().y()) / 2;
        // The middle is computed in page units, but obstacles are given in half spaces from their
        // own stave, hence the conversion.
        const double middleFromUpper = double(middle - f.stave(0)->Pos().y()) / f.step(0);
        // The obstacle ends 1.2 below the middle. The dynamic is 1 high and centred, so one step
        // down it covers 0.5 to 1.5 and still overlaps; two steps down it starts at 1.5 and is
        // free, which gives the expected 2.
        if (c.partnerObstacle)
            f.obstacle(0, 1, middleFromUpper - 3, middleFromUpper + 1.2);
        PlacementBox* dynamic = above(f, 0, -6, 1);
        dynamic->hint = kPlacementHintDynamics;
        dynamic->anchorMode.scope = AnchorMode::ScopeBrace;
        // A brace-scoped system title stays in the first pass.
        PlacementBox* title = above(f, 2, -30, 2);
        title->hint = 9;
        title->titleKind = 1;
        title->anchorMode.scope = AnchorMode::ScopeBrace;
        ASSERT_EQ(title->AutoPlacementClass(), 34);

        StavePlacement first(f.stave(1), QVector<DrawObj*>{dynamic, title}, &f.context);
        first.run();
        // The list is taken only after run(), which fills it. isDeferred() must still know the
        // dynamic afterwards.
        const QVector<DeferredPlacement> deferred = first.takeDeferred();
        ASSERT_EQ(deferred.size(), 1);
        EXPECT_EQ(deferred.first().object, dynamic);
        EXPECT_EQ(deferred.first().side, 1);
        EXPECT_TRUE(first.isDeferred(dynamic));
        EXPECT_FALSE(first.isDeferred(title));
        // A deferred object gets no item in the first pass; otherwise the count after the second
        // pass would be 2.
        EXPECT_EQ(dynamic->itemsMade, 0);
        EXPECT_EQ(title->itemsMade, 1);
        EXPECT_FALSE(f.context.adjustedDrawObjs.contains(dynamic));

        StavePlacement second(f.stave(1), deferred, &f.context);
        // The second pass starts from the middle between the two stave origins, in page units, and
        // knows it before run().
        EXPECT_EQ(second.baseY(), middle);
        second.run();
        EXPECT_EQ(dynamic->itemsMade, 1);
        // Middle of the box with its last row counted in: a top of 100 and a height of 21 give
        // (200 + 21 - 1) / 2 = 110, halfway between 100 and 120.
        const int dynamicMiddle = (2 * dynamic->p1.y() + dynamic->size.height() - 1) / 2;
        EXPECT_NEAR(double(dynamicMiddle - middle) / f.step(1), c.expected, 0.02);
        EXPECT_TRUE(f.context.adjustedDrawObjs.contains(dynamic));
    }
}

TEST(StavePlacementRun, ReportsWhatMovedIncludingTheFirstAdjustment)
{
    struct Case
    {
        const char* name;
        int adjustMove;
        int adjustAnswer;
        bool reported;
    };
    const Case cases[] = {
        {"moved by the adjustment alone", 60, 1, true},
        {"adjustment answered 2", 0, 2, true},
        {"nothing moved", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        // The box is alone in the scene, so no collision can move it and only the first adjustment
        // can cause a report.
        PlacementBox* box = below(f, 1, 9, 1);
        box->adjustMove = c.adjustMove;
        box->adjustAnswer = c.adjustAnswer;
        StavePlacement placement(f.stave(1), QVector<DrawObj*>{box}, &f.context);
        placement.run();
        EXPECT_EQ(f.context.adjustedDrawObjs.contains(box), c.reported);
        // isChanged() follows the adjustment's answer and not the movement: the first case moves
        // by 60 and is reported, yet does not count as changed.
        EXPECT_EQ(placement.isChanged(box), c.adjustAnswer == 2);
    }
}

TEST(StavePlacementRun, FrontPassCollectsAndPlacesUnlessTheStaveIsHidden)
{
    struct Case
    {
        const char* name;
        bool hidden;
    };
    for (const Case& c : {Case{"shown stave", false}, Case{"stave hidden in the single-part display", true}}) {
        SCOPED_TRACE(c.name);
        PlacementScene f;
        // The hidden case sets two flags, the single-part display of the score and the suppression
        // in this stave's own layout entry.
        if (c.hidden) {
            f.score->layout.singlePart = true;
            f.score->layout.StaveLayout(f.stave(1)->layoutIndex)->suppressSingle = true;
        }
        PlacementBox* box = below(f, 1, 9, 1);
        box->adjustMove = 60;
        QVector<DeferredPlacement> deferred;
        const qint64 builderValue = f.context.builderValue;
        // Both passes share one context and one list of deferred objects. A single item after both
        // shows that pass 2 does not make it again.
        f.stave(1)->CreateFrontItems(f.context, 1, deferred);
        f.stave(1)->CreateFrontItems(f.context, 2, deferred);
        EXPECT_EQ(box->adjustMode, c.hidden ? -1 : 1);
        EXPECT_EQ(box->itemsMade, c.hidden ? 0 : 1);
        EXPECT_EQ(f.context.adjustedDrawObjs.contains(box), !c.hidden);
        EXPECT_TRUE(deferred.isEmpty());
        // The front pass must leave the builder state of the context as it found it, for a shown
        // and for a hidden stave.
        EXPECT_TRUE(f.context.builderList.isEmpty());
        EXPECT_EQ(f.context.builderValue, builderValue);
    }
}
