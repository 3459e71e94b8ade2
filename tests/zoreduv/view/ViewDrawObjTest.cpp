// What the view tells the items of drawing objects: their placement colour
// and, for an object lying off its page, the item its marker stands on.
#include "../drawobj/DrawObjFixture.h"
#include "ViewTestSupport.h"

#include "base/ScoreCollisionOptions.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsRectItem>

// Asks a view two questions about attached point objects: which colour shows how an object was
// placed, and which item carries the marker of a lost one. The fixture makes a score of four notes
// through DrawObjTest and puts a separate view beside it. The tests attach one object to a note
// and one to the page holder and then call ZoreduvViewImpl or PageItem directly; only the second
// test binds the score to the view. The view is destroyed before the base class tears down its
// part.
class ViewDrawObjTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        makeScore({"treble c4 d4 e4 f4"});
        view.reset(new ViewTestFixture);
    }
    void TearDown() override
    {
        view.reset();
        DrawObjTest::TearDown();
    }

    std::unique_ptr<ViewTestFixture> view;
};

TEST_F(ViewDrawObjTest, PlacementColourOnlyInColourModeWithTheSwitchAndNotForPageObjects)
{
    ZoreduvViewImpl* impl = view->impl();
    auto* onNote = attach<TestPointObj>(note(0, 1));
    auto* onPage = attach<TestPointObj>(pageHolder());
    ASSERT_FALSE(onNote->IsPageObject());
    ASSERT_TRUE(onPage->IsPageObject());
    ScoreCollisionOptions options;
    options.colorObjPlacement = true;
    view->view->setCollisionOptions(options);
    view->view->setColorMode(true);
    // objPlacementColor() writes through its second argument, so a recognisable start value that
    // survives the call means no colour was given.
    const QColor given(1, 2, 3);

    const struct {
        int placement;
        QColor expected;
    } placements[] = {
        {AnchorMode::PlacementAuto, options.objPlacementColors[0]},
        {AnchorMode::PlacementSemiAuto, options.objPlacementColors[1]},
        {AnchorMode::PlacementManual, options.objPlacementColors[2]},
        {7, QColor()}, // no such placement: the options' invalid colour
    };
    for (const auto& c : placements) {
        // Both objects get the same placement, so a different answer can only come from one being
        // a page object.
        onNote->anchorMode.placement = c.placement;
        onPage->anchorMode.placement = c.placement;
        QColor color = given;
        impl->objPlacementColor(onNote, color);
        EXPECT_EQ(color, c.expected) << c.placement;
        color = given;
        impl->objPlacementColor(onPage, color);
        EXPECT_EQ(color, given) << c.placement;
    }

    QColor color = given;
    impl->objPlacementColor(nullptr, color);
    EXPECT_EQ(color, given);
    // The loop left the placement at 7, which has no valid colour. Automatic placement has one, so
    // an unchanged colour now proves that the switched-off mode is the cause.
    onNote->anchorMode.placement = AnchorMode::PlacementAuto;
    view->view->setColorMode(false);
    impl->objPlacementColor(onNote, color);
    EXPECT_EQ(color, given);
    // Colour mode goes back on first, so that the option alone decides the last check.
    view->view->setColorMode(true);
    options.colorObjPlacement = false;
    // The changed options are handed over again; the test does not count on the view seeing
    // changes in the local object.
    view->view->setCollisionOptions(options);
    impl->objPlacementColor(onNote, color);
    EXPECT_EQ(color, given);
}

TEST_F(ViewDrawObjTest, LostObjectsStandOnThePageAnchorOrTheirNotesItem)
{
    ZoreduvViewImpl* impl = view->impl();
    view->view->setPageMode(1);
    view->view->setDoc(score->zoreduvDoc);
    PageItem* page = impl->pageItem(0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->anchorItem(), nullptr);
    auto* onNote = attach<TestPointObj>(note(0, 1));
    auto* onPage = attach<TestPointObj>(pageHolder());

    EXPECT_EQ(page->lostObjectAnchorItem(onPage), page->anchorItem());
    EXPECT_EQ(page->lostObjectAnchorItem(nullptr), nullptr);
    // The note has no item in this view yet: no place for a marker.
    EXPECT_EQ(page->lostObjectAnchorItem(onNote), nullptr);
    QGraphicsRectItem noteItem(0, 0, 100, 100, page);
    note(0, 1)->items.insert(impl, &noteItem);
    QGraphicsRectItem otherViewsItem;
    // This entry is filed under the view instead of its impl and stands for a foreign host. The
    // lookup must go by the impl and return noteItem.
    note(0, 1)->items.insert(view->view.get(), &otherViewsItem);
    EXPECT_EQ(page->lostObjectAnchorItem(onNote), &noteItem);
    // Both items live on the stack, so the note's map has to be emptied before they go out of
    // scope; the note itself outlives this function.
    note(0, 1)->items.clear();
}
