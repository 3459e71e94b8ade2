// The markers of graphic objects that lie outside their page, built with the
// page in an offscreen score view: their place above the anchor, stacking,
// hover, clicks and the context click.
#include "SnapTestSupport.h"

#include "base/ScoreCollisionOptions.h"
#include "drawobj/CTransposableObj.h"
#include "interact/DrawObjManager.h"
#include "interact/LostDrawObjItem.h"
#include "items/BaseItem.h"
#include "items/NoteObjItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QTest>

namespace {

// Looks only at the page's direct children and picks markers by dynamic type, whether they are
// visible or not. The page owns the items, so the returned pointers must not be used after it has
// been rebuilt.
QList<LostDrawObjItem*> markersOf(PageItem* page)
{
    QList<LostDrawObjItem*> out;
    for (QGraphicsItem* child : page->childItems()) {
        if (auto* m = dynamic_cast<LostDrawObjItem*>(child))
            out.append(m);
    }
    return out;
}

// Gives nullptr when the object has no marker, which the tests also use as the expected answer for
// an object that stays on its page.
LostDrawObjItem* markerFor(PageItem* page, DrawObj* obj)
{
    for (LostDrawObjItem* m : markersOf(page)) {
        if (m->drawObj() == obj)
            return m;
    }
    return nullptr;
}

// Compares places, not pointers: a selection entry names the owner's position and the object's
// index within that owner. lostA and lostB hang on the same chord, so only the index tells them
// apart.
bool selects(const TSelection& sel, DrawObj* obj)
{
    TPos pos;
    pos.page = 0;
    obj->Owner()->GetPos(pos);
    for (const SelDrawObjEntry& e : sel.drawObjs) {
        if (e.pos.system == pos.system && e.pos.stave == pos.stave && e.pos.voice == pos.voice
            && e.pos.object == pos.object && e.index == obj->Owner()->DrawObjIndex(obj))
            return true;
    }
    return false;
}

} // namespace

// One chord owns all three rectangles, so both lost ones share an anchor and their markers have to
// stack. Every test gets a freshly built view and page.
class LostDrawObjMarker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = v.chord(1);
        // Far above the page, and one that stays on it.
        lostA = v.rect(owner, {0, -30000}, {40, -29980});
        // Differs from lostA only in its width, 60 instead of 40, so the order of the markers
        // cannot come from a difference in height.
        lostB = v.rect(owner, {0, -30000}, {60, -29980});
        onPage = v.rect(owner, {0, -400}, {40, -380});
        // The markers are shown with the collision markers, in colour mode.
        ScoreCollisionOptions options = v.impl()->collisionOptions();
        options.showCollisionMarkers = true;
        v.f.view->setCollisionOptions(options);
        v.f.view->setColorMode(true);
        v.rebuild();
        // Fetched after the rebuild, so that its markers are the ones built with the options and
        // colour mode set above.
        page = v.impl()->pageItem(0);
    }
    // Scrolls the item into view before mapping its centre, as a point outside the viewport could
    // not be clicked. The result holds only until the view scrolls again, so callers take it right
    // before each event.
    QPoint viewportPoint(QGraphicsItem* item)
    {
        v.f.view->centerOn(item);
        const QPoint p = v.f.view->mapFromScene(item->sceneBoundingRect().center());
        return p;
    }

    SnapView v;
    NoteObj* owner = nullptr;
    CRectEllipseObj* lostA = nullptr;
    CRectEllipseObj* lostB = nullptr;
    CRectEllipseObj* onPage = nullptr;
    PageItem* page = nullptr;
};

TEST_F(LostDrawObjMarker, ObjectsOutsideThePageGetStackedMarkersAboveTheirAnchor)
{
    ASSERT_NE(page, nullptr);
    const QList<LostDrawObjItem*> markers = markersOf(page);
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markerFor(page, onPage), nullptr);
    LostDrawObjItem* a = markerFor(page, lostA);
    LostDrawObjItem* b = markerFor(page, lostB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->targetItem(), lostA->ItemAt(v.impl(), 0));
    EXPECT_EQ(a->zValue(), 2.3);
    EXPECT_EQ(a->statusInfo(), QStringLiteral("Achtung: Grafikobjekt außerhalb der Seite"));
    EXPECT_FALSE(a->toolTip().isEmpty());
    EXPECT_TRUE(a->isVisible());

    // The first at the top centre of the owner's item, the second 1.2 marker heights above.
    const QRectF anchor = owner->findItem(v.impl())->sceneBoundingRect();
    // A marker's position is in page coordinates, so the anchor's scene point is mapped into the
    // page before the two are compared.
    const QPointF top = page->mapFromScene(QPointF(anchor.center().x(), anchor.top()));
    EXPECT_EQ(a->pos(), top);
    EXPECT_EQ(b->pos().x(), top.x());
    // Smaller y is higher up. With markers 10 high the second stands 12 above the first, which
    // leaves a gap of 2 between them.
    EXPECT_NEAR(b->pos().y(), top.y() - 1.2 * b->boundingRect().height(), 1e-6);
    // The marker sits centred just above its position.
    EXPECT_LT(a->mapToParent(a->boundingRect().bottomLeft()).y(), a->pos().y());
}

// Hover events go straight to the marker, while the clicks go through the viewport and so also
// test that the view finds the marker under the pointer.
TEST_F(LostDrawObjMarker, HoverLightsTheObjectAndClicksSelectOrToggleIt)
{
    LostDrawObjItem* a = markerFor(page, lostA);
    LostDrawObjItem* b = markerFor(page, lostB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The marker refers to the lost object's own item; the cast is needed to read its hover state,
    // which shows whether the marker passed the event on.
    auto* target = dynamic_cast<NoteObjItem*>(a->targetItem());
    ASSERT_NE(target, nullptr);

    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    enter.setScenePos(a->sceneBoundingRect().center());
    v.impl()->scene()->sendEvent(a, &enter);
    EXPECT_TRUE(target->isHovered());
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    v.impl()->scene()->sendEvent(a, &leave);
    EXPECT_FALSE(target->isHovered());

    QWidget* vp = v.f.view->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, viewportPoint(a));
    // A copy of the selection at this moment, so it has to be read again after each click.
    TSelection sel = v.impl()->selection();
    EXPECT_EQ(sel.drawObjs.size(), 1);
    EXPECT_TRUE(selects(sel, lostA));

    // The page was rebuilt for the selection: find the markers again.
    b = markerFor(page, lostB);
    ASSERT_NE(b, nullptr);
    // Ctrl adds lostB and keeps lostA, so the count goes from one to two.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, viewportPoint(b));
    sel = v.impl()->selection();
    EXPECT_EQ(sel.drawObjs.size(), 2);
    EXPECT_TRUE(selects(sel, lostA));
    EXPECT_TRUE(selects(sel, lostB));

    b = markerFor(page, lostB);
    ASSERT_NE(b, nullptr);
    // The same Ctrl click on an object already selected takes it out again: two entries become
    // one, and lostA must be the one left.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, viewportPoint(b));
    sel = v.impl()->selection();
    EXPECT_EQ(sel.drawObjs.size(), 1);
    EXPECT_TRUE(selects(sel, lostA));
    EXPECT_FALSE(selects(sel, lostB));
}

TEST_F(LostDrawObjMarker, ContextClickReportsTheLostObject)
{
    LostDrawObjItem* a = markerFor(page, lostA);
    ASSERT_NE(a, nullptr);
    // Collecting the kinds in a list shows a missing or repeated signal as well as a wrong kind;
    // reported keeps just the latest selection.
    QList<int> kinds;
    TSelection reported;
    QObject::connect(v.f.view.get(), &ZoreduvView::si_contextClicked,
                     [&](ZoreduvView::ClickContext kind, const TSelection& sel, QPoint, QAction*) {
                         kinds.append(kind);
                         reported = sel;
                     });
    const QPoint p = viewportPoint(a);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, v.f.view->viewport()->mapToGlobal(p));
    // sendEvent returns after the event has been handled, so the signal's results can be checked
    // at once.
    QApplication::sendEvent(v.f.view->viewport(), &event);
    ASSERT_EQ(kinds, QList<int>{ZoreduvView::CLICK_LOSTDRAWOBJ});
    // The test has selected nothing so far, so the one reported object has to come from the marker
    // that was clicked.
    EXPECT_EQ(reported.drawObjs.size(), 1);
    EXPECT_TRUE(selects(reported, lostA));

    // With both lost objects selected, the click on one reports the whole selection.
    v.select({lostA, lostB});
    a = markerFor(page, lostA);
    ASSERT_NE(a, nullptr);
    const QPoint q = viewportPoint(a);
    QContextMenuEvent again(QContextMenuEvent::Mouse, q, v.f.view->viewport()->mapToGlobal(q));
    QApplication::sendEvent(v.f.view->viewport(), &again);
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds.last(), ZoreduvView::CLICK_LOSTDRAWOBJ);
    EXPECT_EQ(reported.drawObjs.size(), 2);
    EXPECT_TRUE(selects(reported, lostB));
}

// A drag rebuilds the items of the objects it moves; the marker finds the
// lost object's new item afterwards.
TEST_F(LostDrawObjMarker, MarkerFollowsTheItemsADragRebuilds)
{
    LostDrawObjItem* a = markerFor(page, lostA);
    ASSERT_NE(a, nullptr);
    QGraphicsItem* before = a->targetItem();
    ASSERT_NE(before, nullptr);
    v.select({lostA});
    DrawObjManager* m = v.impl()->drawObjManager();
    ASSERT_EQ(m->trackers().size(), 1);
    TrackerItem* t = m->trackers().first();
    const QPointF from = t->outlinePath().boundingRect().center();
    t->startHandleDrag(0, from);
    t->moveHandleDrag(from + QPointF(200, 0));
    // Ends the drag without committing the move; the items the drag touched are still rebuilt,
    // which is the case under test.
    m->cancelTracking();
    QCoreApplication::processEvents();
    // Checks that the marker is still the same one, so that a correct target below means it found
    // the new item itself and was not merely built anew.
    ASSERT_EQ(markerFor(page, lostA), a);   // the page was not rebuilt
    QGraphicsItem* now = lostA->ItemAt(v.impl(), 0);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(a->targetItem(), now);
    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    // The hover has to reach the new item, which shows that the marker uses the current target for
    // events too.
    v.impl()->scene()->sendEvent(a, &enter);
    EXPECT_TRUE(dynamic_cast<NoteObjItem*>(now)->isHovered());
}

TEST_F(LostDrawObjMarker, SwitchingTheColourModeShowsAndHidesTheBuiltMarkersAndDistanceBars)
{
    ASSERT_NE(page, nullptr);
    // Returns the bars in child order, so comparing two lists checks that the same items are still
    // there in the same order.
    auto barsOf = [&]() {
        QList<QGraphicsItem*> out;
        for (QGraphicsItem* child : page->childItems()) {
            if (dynamic_cast<StaveSizeBarItem*>(child) || dynamic_cast<StaveSizeSepItem*>(child))
                out.append(child);
        }
        return out;
    };
    LostDrawObjItem* a = markerFor(page, lostA);
    ASSERT_NE(a, nullptr);
    const QList<QGraphicsItem*> bars = barsOf();
    ASSERT_EQ(bars.size(), 2);   // one bar and one separator for the page's stave
    struct Step { bool colorMode; ZoreduvView::ShowMode barsMode; bool markers; bool barsShown; };
    // Markers follow the colour mode alone, while the bars follow their show mode and look at the
    // colour mode only under SHOW_COLORMODE. In the third step colour is on and the bars are set
    // to never, so markers show and bars do not. The last step repeats the second to check the way
    // back.
    const Step steps[] = {
        {false, ZoreduvView::SHOW_COLORMODE, false, false},
        {true, ZoreduvView::SHOW_COLORMODE, true, true},
        {true, ZoreduvView::SHOW_NEVER, true, false},
        {false, ZoreduvView::SHOW_ALWAYS, false, true},
        {true, ZoreduvView::SHOW_COLORMODE, true, true},
    };
    for (const Step& s : steps) {
        v.f.view->setColorMode(s.colorMode);
        v.f.view->setDistBarsShowMode(s.barsMode);
        // The items built before stay and only change their visibility.
        ASSERT_EQ(markerFor(page, lostA), a);
        ASSERT_EQ(barsOf(), bars);
        for (LostDrawObjItem* m : markersOf(page))
            EXPECT_EQ(m->isVisible(), s.markers) << s.colorMode << " " << int(s.barsMode);
        for (QGraphicsItem* bar : bars)
            EXPECT_EQ(bar->isVisible(), s.barsShown) << s.colorMode << " " << int(s.barsMode);
    }
}

// Turns off the option the fixture had turned on, then builds the page once in each colour mode.
TEST_F(LostDrawObjMarker, MarkersAreBuiltInColourModeWithoutTheCollisionMarkers)
{
    ScoreCollisionOptions options = v.impl()->collisionOptions();
    options.showCollisionMarkers = false;
    v.f.view->setCollisionOptions(options);
    for (bool colorMode : {true, false}) {
        v.f.view->setColorMode(colorMode);
        v.rebuild();
        page = v.impl()->pageItem(0);
        ASSERT_NE(page, nullptr);
        LostDrawObjItem* a = markerFor(page, lostA);
        // The marker must exist even when built with colour mode off, merely hidden, so that a
        // later switch can show it without a rebuild.
        ASSERT_NE(a, nullptr) << colorMode;
        EXPECT_EQ(a->isVisible(), colorMode);
    }
}

// The expected rectangles are scene rectangles moved by the page's origin: an item at (110, 220)
// on a page at (100, 200) is expected at (10, 20).
TEST_F(LostDrawObjMarker, MakeVisibleTakesTheItemsOfTheSelectedObjectsForThePage)
{
    ASSERT_NE(page, nullptr);
    const QPointF origin = v.impl()->pageOrigin(0);
    QGraphicsItem* onPageItem = onPage->ItemAt(v.impl(), 0);
    QGraphicsItem* lostItem = lostA->ItemAt(v.impl(), 0);
    ASSERT_NE(onPageItem, nullptr);
    ASSERT_NE(lostItem, nullptr);
    // One object: its item; several: the union of their items, wherever they lie.
    EXPECT_EQ(v.impl()->selectionItemRect(v.selectionOf({onPage}), 0),
              onPageItem->sceneBoundingRect().translated(-origin));
    EXPECT_EQ(v.impl()->selectionItemRect(v.selectionOf({onPage, lostA}), 0),
              (onPageItem->sceneBoundingRect() | lostItem->sceneBoundingRect()).translated(-origin));
    // A page without items of the objects gives no rectangle.
    EXPECT_FALSE(v.impl()->selectionItemRect(v.selectionOf({onPage, lostA}), 1).isValid());
}

TEST(TransposableItem, TheShownVariantsItemNamesTheTransposableObject)
{
    SnapView v;
    NoteObj* owner = v.chord(1);
    ASSERT_NE(owner, nullptr);
    auto* symbol = new CTransposableObj(owner);
    // Created without an owner, since it is reached through the symbol's variant slot and not
    // through the chord.
    auto* variant = new CRectEllipseObj(nullptr, 0);
    variant->point1 = {0, -400};
    variant->point2 = {40, -380};
    variant->noAdjust = true;
    variant->SetPlacement(2);
    symbol->SetVariant(CTransposableObj::CSlot, variant);
    symbol->noAdjust = true;
    symbol->SetPlacement(2);
    owner->InsertDrawObj(symbol);
    v.rebuild();
    // Asked for only after the rebuild, which makes the item for the newly inserted symbol.
    auto* item = dynamic_cast<BaseItem*>(symbol->Item(v.impl()));
    ASSERT_NE(item, nullptr);
    const QString own = variant->description();
    ASSERT_FALSE(own.isEmpty());
    // With the descriptions X for the symbol and Y for the variant, the status text has to be "X
    // (Y)".
    const QString expected = symbol->description() + QStringLiteral(" (") + own + QStringLiteral(")");
    EXPECT_EQ(item->statusInfo(), expected);
    // The variant's item had a tool tip: it now tells the same.
    EXPECT_TRUE(item->toolTip().contains(expected.toHtmlEscaped())) << item->toolTip().toStdString();
    // Built again, the text is not taken in twice.
    v.rebuild();
    item = dynamic_cast<BaseItem*>(symbol->Item(v.impl()));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->statusInfo(), expected);
}
