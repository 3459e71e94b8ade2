// The scene-item pass of a drawing-object list in a real view: objects built
// for a page are recorded on that page's item, and a context that only
// collects gathers the objects without building anything.
#include "../view/ViewTestSupport.h"
#include "TestDrawObjKinds.h"

#include "drawobj/DrawObjList.h"
#include "items/ItemBuildFlags.h"
#include "model/NoteObj.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Makes a point object for the holder and inserts it with its page filter. The pointer returned is
// for looking at the object; the holder's list has it from then on.
TestPointObj* pageObject(NoteObj* holder, bool first, bool odd, bool even)
{
    auto* obj = new TestPointObj(holder);
    obj->SetPageFilter(first, odd, even);
    holder->InsertDrawObj(obj);
    return obj;
}

} // namespace

TEST(DrawObjItemPass, BuiltObjectsAreRecordedOnThePageItemAndCollectingBuildsNothing)
{
    ViewTestFixture f;
    TestKindsRegistration kinds;
    auto score = viewTestScore(2);
    f.view->setDoc(score->zoreduvDoc);
    NoteObj* holder = score->PageBackground();
    // The insertion order is also the order in which the passes must report the objects. "hidden"
    // and "behind" pass every page filter, so only their visibility or layer can keep them out of
    // a result.
    TestPointObj* firstOnly = pageObject(holder, true, false, false);
    TestPointObj* everyPage = pageObject(holder, true, true, true);
    TestPointObj* hidden = pageObject(holder, true, true, true);
    hidden->anchorMode.visibility = 0;
    TestPointObj* behind = pageObject(holder, true, true, true);
    behind->flags |= DrawObj::BehindNotesFlag;
    // The list is fetched after the insertions, because a note object without drawing objects can
    // have a null list.
    DrawObjList& list = *holder->DrawObjs();

    // viewPage counts from 0 and picks the page item, while pageNumber counts from 1 and is
    // matched against the page filters: view page 1 goes with number 2, where "firstOnly" drops
    // out. INT_MIN switches the page filter off, so "firstOnly" passes again.
    struct Case { bool collect; int viewPage; int pageNumber; bool behindNotes; QList<DrawObj*> objects; };
    const Case cases[] = {
        {true, 0, 1, false, {firstOnly, everyPage}},
        {true, 1, 2, false, {everyPage}},
        {true, 1, 2, true, {behind}},
        {true, 0, INT_MIN, false, {firstOnly, everyPage}},
        {false, 0, 1, false, {firstOnly, everyPage}},
        {false, 1, 2, true, {behind}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.collect << " page " << c.pageNumber << " behind " << c.behindNotes);
        // The counters add up over passes, so they go back to zero before each case.
        for (TestPointObj* obj : {firstOnly, everyPage, hidden, behind})
            obj->itemsMade = 0;
        PageItem* page = f.impl()->pageItem(c.viewPage);
        ASSERT_NE(page, nullptr);
        // A page item keeps what earlier cases recorded on it. Only the entries added after this
        // point belong to the current pass, hence the mid() below.
        const QList<DrawObj*> recordedBefore = page->pageObjects();
        ItemBuildContext context = f.impl()->buildContext(c.viewPage);
        EXPECT_EQ(context.pageItem, page);
        // The front step has to be set before CreateItems runs: 1 makes the pass collect objects,
        // 0 makes it build their items.
        ItemBuildFlags::setFrontStep(context, c.collect ? 1 : 0);
        list.CreateItems(context, c.behindNotes, c.pageNumber);

        const QList<DrawObj*> recorded = page->pageObjects().mid(recordedBefore.size());
        int made = 0;
        for (TestPointObj* obj : {firstOnly, everyPage, hidden, behind})
            made += obj->itemsMade;
        if (c.collect) {
            EXPECT_EQ(ItemBuildFlags::collectedDrawObjs(context), QVector<DrawObj*>::fromList(c.objects));
            EXPECT_EQ(made, 0);
            EXPECT_TRUE(recorded.isEmpty()) << "collecting registers nothing";
        } else {
            EXPECT_TRUE(context.builderList.isEmpty());
            EXPECT_EQ(made, c.objects.size());
            EXPECT_EQ(recorded, c.objects);
        }
    }

    // A context outside any page builds the items and registers them nowhere.
    ItemBuildContext standalone;
    QObject host;
    standalone.initStandalone(&host);
    everyPage->itemsMade = 0;
    // The record count is taken just before the pass, as page 0 already holds entries from the
    // cases above.
    const int recordedOnFirst = f.impl()->pageItem(0)->pageObjects().size();
    list.CreateItems(standalone, false, INT_MIN);
    EXPECT_EQ(everyPage->itemsMade, 1);
    EXPECT_EQ(f.impl()->pageItem(0)->pageObjects().size(), recordedOnFirst);
}
