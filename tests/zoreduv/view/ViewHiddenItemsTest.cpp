// Items made transparent to the mouse so that what they cover can be
// clicked, given back by time, by page invalidation and by another document;
// context clicks and what they leave out.
#include "ViewTestSupport.h"

#include "base/ZoreduvTools.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QSignalSpy>

#include <climits>

#include <gtest/gtest.h>

namespace {

double hiddenItemsTestNow = 0.0;
double hiddenItemsTestClock()
{
    return hiddenItemsTestNow;
}

// The library clock replaced for the life of the fixture.
struct HiddenItemsFixture : ViewTestFixture
{
    HiddenItemsFixture()
    {
        hiddenItemsTestNow = 100.0;
        setLibraryClockSource(&hiddenItemsTestClock);
        score = viewTestScore(2);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        // The view's timer works only while the view is shown.
        view->show();
    }
    ~HiddenItemsFixture()
    {
        view->setDoc(nullptr);
        setLibraryClockSource(nullptr);
    }

    // An item with a child on page 0: what a graphic object's item looks like.
    QGraphicsRectItem* coveringItem()
    {
        auto* item = new QGraphicsRectItem(0, 0, 500, 500, impl()->pageItem(0));
        item->setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
        item->setAcceptHoverEvents(true);
        item->setOpacity(0.8);
        auto* child = new QGraphicsRectItem(10, 10, 50, 50, item);
        child->setAcceptHoverEvents(true);
        child->setOpacity(0.5);
        return item;
    }

    std::unique_ptr<Score> score;
};

} // namespace

TEST(ViewHiddenItemsTest, HidingDimsTheItemAndLetsTheMouseThroughItAndItsChildren)
{
    HiddenItemsFixture f;
    ZoreduvViewImpl* impl = f.impl();
    QGraphicsRectItem* item = f.coveringItem();
    QGraphicsItem* child = item->childItems().at(0);
    const Qt::MouseButtons childButtons = child->acceptedMouseButtons();

    impl->hideItem(item);
    EXPECT_TRUE(impl->isPassThroughItem(item));
    EXPECT_TRUE(impl->isPassThroughItem(child));
    EXPECT_FALSE(impl->isPassThroughItem(impl->pageItem(0)));
    EXPECT_EQ(item->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_EQ(child->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_FALSE(item->acceptHoverEvents());
    EXPECT_FALSE(child->acceptHoverEvents());
    EXPECT_DOUBLE_EQ(item->opacity(), 0.2);
    EXPECT_DOUBLE_EQ(child->opacity(), 0.5); // only the top item is dimmed
    EXPECT_EQ(f.view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(impl->hideTime(), 100.0);

    // Hiding it again changes nothing: one entry each, the saved state kept.
    hiddenItemsTestNow = 101.0;
    impl->hideItem(item);
    impl->hideItem(child);
    EXPECT_EQ(impl->hiddenItemCount(), 2);
    EXPECT_EQ(impl->hideTime(), 100.0);

    impl->restoreHiddenItems();
    EXPECT_EQ(impl->hiddenItemCount(), 0);
    EXPECT_FALSE(impl->isPassThroughItem(item));
    EXPECT_EQ(item->acceptedMouseButtons(), Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(child->acceptedMouseButtons(), childButtons);
    EXPECT_TRUE(item->acceptHoverEvents());
    EXPECT_TRUE(child->acceptHoverEvents());
    EXPECT_DOUBLE_EQ(item->opacity(), 0.8);
    EXPECT_DOUBLE_EQ(child->opacity(), 0.5);
    EXPECT_EQ(f.view->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(impl->hideTime(), 0.0);
}

TEST(ViewHiddenItemsTest, GivenBackAfterFiveSecondsByInvalidationAndByAnotherDocument)
{
    HiddenItemsFixture f;
    ZoreduvViewImpl* impl = f.impl();

    // The timer gives them back more than 5 s after hiding.
    QGraphicsRectItem* item = f.coveringItem();
    impl->hideItem(item);
    hiddenItemsTestNow = 105.0;
    impl->on_timer();
    EXPECT_TRUE(impl->isPassThroughItem(item));
    hiddenItemsTestNow = 105.05;
    impl->on_timer();
    EXPECT_FALSE(impl->isPassThroughItem(item));
    EXPECT_DOUBLE_EQ(item->opacity(), 0.8);

    // Invalidating the pages gives them back before the page items go.
    impl->hideItem(item);
    impl->setPageBuilt(1);
    impl->invalidatePages(1, 1);
    EXPECT_EQ(impl->hiddenItemCount(), 0);
    EXPECT_DOUBLE_EQ(item->opacity(), 0.8);

    // An item deleted while hidden is left alone when the others come back.
    QGraphicsRectItem* gone = f.coveringItem();
    impl->hideItem(item);
    impl->hideItem(gone);
    delete gone;
    impl->restoreHiddenItems();
    EXPECT_DOUBLE_EQ(item->opacity(), 0.8);

    // Showing another document gives them back.
    impl->hideItem(item);
    auto other = viewTestScore(1);
    f.view->setDoc(other->zoreduvDoc);
    EXPECT_EQ(impl->hiddenItemCount(), 0);
    EXPECT_EQ(impl->hideTime(), 0.0);
    f.view->setDoc(nullptr);
}

TEST(ViewHiddenItemsTest, TheHideCommandActsOnTheCandidateOnly)
{
    HiddenItemsFixture f;
    ZoreduvViewImpl* impl = f.impl();
    QAction* action = impl->hideItemAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Darunterliegende Objekte anklickbar machen"));
    EXPECT_FALSE(action->isEnabled());
    impl->on_hideItem(); // without a candidate nothing happens
    EXPECT_EQ(impl->hiddenItemCount(), 0);

    QGraphicsRectItem* item = f.coveringItem();
    impl->setClickCandidate(item);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_TRUE(impl->isPassThroughItem(item));
    EXPECT_DOUBLE_EQ(item->opacity(), 0.2);

    // A click with no document forgets the candidate and disables the command.
    impl->contextClick(ZoreduvView::CLICK_NODOC, TSelection(), QPoint(), nullptr);
    EXPECT_EQ(impl->clickCandidate(), nullptr);
    EXPECT_FALSE(action->isEnabled());
}

TEST(ViewHiddenItemsTest, ContextClicksRightAfterAScrollAreDropped)
{
    HiddenItemsFixture f;
    ZoreduvViewImpl* impl = f.impl();
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);
    const TSelection sel = impl->selection();

    impl->on_scrollBarValueChanged();
    hiddenItemsTestNow += 0.05;
    impl->contextClick(ZoreduvView::CLICK_EMPTY, sel, QPoint(10, 10), nullptr);
    impl->contextClick(ZoreduvView::CLICK_NODOC, sel, QPoint(10, 10), nullptr);
    EXPECT_EQ(clicked.count(), 0);
    hiddenItemsTestNow += 0.06;
    impl->contextClick(ZoreduvView::CLICK_EMPTY, sel, QPoint(10, 10), nullptr);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_EMPTY);
    EXPECT_EQ(clicked.at(0).at(2).toPoint(), QPoint(10, 10));

    // Unbound, only the click of kind 0 is reported.
    f.view->setDoc(nullptr);
    impl->contextClick(ZoreduvView::CLICK_EMPTY, TSelection(), QPoint(), nullptr);
    EXPECT_EQ(clicked.count(), 1);
    impl->contextClick(ZoreduvView::CLICK_NODOC, TSelection(), QPoint(), nullptr);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_NODOC);
}

// A voice row made transparent ignores the context menu, so that the object
// below it gets it; given back, it reports its stave label click again.
TEST(ViewHiddenItemsTest, AHiddenVoiceRowLetsTheContextMenuThrough)
{
    HiddenItemsFixture f;
    ZoreduvViewImpl* impl = f.impl();
    Stave* stave = f.score->System(0)->GetStave(0);
    auto* row = new StaveItem(stave, impl, QPoint(0, 0), 100, 5100);
    row->setParentItem(impl->pageItem(0));
    auto* voiceRow = new VozOvudoItem(stave->GetVoice(0), impl);
    voiceRow->setParentItem(row);
    voiceRow->setAcceptHoverEvents(true);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);

    impl->hideItem(voiceRow);
    voiceRow->setAcceptHoverEvents(true); // hover alone does not bring it back
    QGraphicsSceneContextMenuEvent through(QEvent::GraphicsSceneContextMenu);
    through.setScenePos(voiceRow->sceneBoundingRect().center());
    through.setScreenPos(QPoint(30, 40));
    f.view->scene()->sendEvent(voiceRow, &through);
    EXPECT_FALSE(through.isAccepted());
    EXPECT_EQ(clicked.count(), 0);

    impl->restoreHiddenItems();
    voiceRow->setAcceptHoverEvents(true);
    QGraphicsSceneContextMenuEvent onRow(QEvent::GraphicsSceneContextMenu);
    onRow.setScenePos(voiceRow->sceneBoundingRect().center());
    onRow.setScreenPos(QPoint(30, 40));
    f.view->scene()->sendEvent(voiceRow, &onRow);
    EXPECT_TRUE(onRow.isAccepted());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_STAVELABEL);
}
