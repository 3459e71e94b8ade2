// The markers of stave collisions: where the page puts them and when they
// show, what they say and how the pointer looks by the view's interaction
// flags, and what a click, a context click and hovering do.
#include "../view/StaveCollisionTestSupport.h"
#include "../view/ViewTestSupport.h"
#include "ItemTestSupport.h"
#include "VirtualScreen.h"

#include "RequiredTools.h"
#include "base/ScoreCollisionOptions.h"
#include "items/CollisionItem.h"
#include "model/Stave.h"
#include "model/System.h"
#include "placement/ScoreStaveCollision.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "Wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

namespace collisionitemtest {

// A semicolon separates the staves, so this score has one gap, found under upper stave 0. The
// three-stave score has gaps under staves 0 and 1, which lets a test collide the lower one.
const char* const kTwoStaves = "treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |";
const char* const kThreeStaves = "treble 4/4 c4 d e f | ; alto 4/4 c4 d e f | ; bass 4/4 c4 d e f |";
// Both bits are needed together: in the flag table below, 0x200 or 0x800 alone gives neither the
// pointing hand nor the sentence about clicking.
const int kEditClicks = 0x200 | 0x800;
// Set for the test process started on the virtual screen. The two on-screen tests at the end check
// it in opposite senses, so just one of them runs in a given process.
const char* const kOnScreenChild = "ONDIVO_COLLISION_MARKERS_ONSCREEN_CHILD";

// A shown view of a score whose staves collide by the rules given; each drawn
// page shows its markers as the page build does (colour mode and the option).
struct MarkerFixture : ViewTestFixture
{
    // A rule such as {0, 1, 4} makes stave 1 of system 0 collide with stave 2 until the two have
    // gained 4 units of extra distance. The document is set last, so that whatever is drawn for it
    // already meets the rules, flags, colour mode and option.
    MarkerFixture(const QStringList& systems, const QVector<StaveCollisionRules::Rule>& collisions, int flags,
                  bool colorMode = true, bool markersOn = true)
    {
        score = viewTestScore(systems);
        // A plain pointer taken from the score, which the fixture owns; it stays usable after the
        // view is gone.
        doc = score->zoreduvDoc;
        rules.rules = collisions;
        // Reads colour mode and option at draw time through the view it is handed, so a page drawn
        // later follows the settings of that moment and not the constructor arguments.
        rules.afterDraw = [](ZoreduvView* v, int page) {
            ZoreduvViewImpl* impl = ZoreduvView::impl(v);
            if (PageItem* item = impl->pageItem(page))
                item->showCollisionMarkers(impl->colorMode() && impl->collisionOptions().showCollisionMarkers);
        };
        rules.watch(view.get());
        view->resize(900, 700);
        view->setPageMode(1);
        view->setInteractionFlags(0xFFFF, flags);
        view->setColorMode(colorMode);
        ScoreCollisionOptions options;
        options.showCollisionMarkers = markersOn;
        view->setCollisionOptions(options);
        view->setDoc(doc);
    }
    // Members of this struct die before those of the base, which holds the view. Without the early
    // reset the view would outlive the score and the rules it works with. If a test has already
    // reset the view, this does nothing.
    ~MarkerFixture() { view.reset(); }

    // The collisions are asked for first and the result dropped; the call is there for its effect
    // on the page, whose item is looked up only afterwards. Without a page item the list is empty.
    // The pointers go stale when the page shows its markers anew.
    QList<CollisionItem*> markers(int page = 0)
    {
        view->staveCollisions(page, true);
        PageItem* item = impl()->pageItem(page);
        return item ? item->collisionMarkers() : QList<CollisionItem*>();
    }
    // Null when the page has no marker, so tests assert on the result before using it.
    CollisionItem* marker() { return markers().value(0, nullptr); }
    // A failed ASSERT returns from this method only; the test that called it runs on.
    void show()
    {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Scrolling comes before mapping because the mapped point depends on the scroll position. The
    // result is in viewport coordinates, so mouse events for it go to the viewport and not to the
    // view.
    QPoint pointOf(CollisionItem* item) const
    {
        view->ensureVisible(item, 20, 20);
        return view->mapFromScene(item->sceneBoundingRect().center());
    }
    // Adds the extra space below the upper stave and above the lower one, so it doesn't matter
    // which side a resolution widens. The stave given must have another below it in the same
    // system.
    int extra(int system, int stave) const
    {
        const Stave* upper = score->System(system)->GetStave(stave);
        const Stave* lower = score->System(system)->GetStave(stave + 1);
        return upper->ExtraDistBottom() + lower->ExtraDistTop();
    }

    std::unique_ptr<Score> score;
    ZoreduvDoc* doc = nullptr;
    StaveCollisionRules rules;
};

// Closes the next message box from a timer and keeps its title and text.
struct MessageBoxCatcher : QObject
{
    MessageBoxCatcher()
    {
        // A modal box blocks the code that opened it, but its own event loop still fires timers,
        // so polling can reach it. The timer repeats: shown counts the boxes closed, and the other
        // fields describe the latest.
        connect(&timer, &QTimer::timeout, this, [this]() {
            // The cast gives null both when nothing modal is open and when the modal widget is no
            // message box; the next tick then tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Copied before done(), since the opener may destroy the box as soon as it has ended.
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            ++shown;
            box->done(QMessageBox::Ok);
        });
        timer.start(20);
    }
    QTimer timer;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int shown = 0;
};

} // namespace collisionitemtest

using namespace collisionitemtest;

TEST(StaveCollisionRecord, DefaultIsInvalidAndRecordsOrderBySystemThenStave)
{
    const ScoreStaveCollision none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.upperSystem, -1);
    EXPECT_EQ(none.upperStave, -1);
    EXPECT_EQ(none.lowerSystem, -1);
    EXPECT_EQ(none.lowerStave, -1);
    EXPECT_EQ(none.upperReach, 0);
    EXPECT_EQ(none.lowerReach, 0);

    const auto record = [](int system, int stave) {
        ScoreStaveCollision c;
        c.upperSystem = system;
        c.upperStave = stave;
        return c;
    };
    // Validity hangs on the upper system alone: stave -1 in system 0 is valid, while system -2 is
    // not, even with a proper stave.
    EXPECT_TRUE(record(0, -1).isValid());
    EXPECT_FALSE(record(-2, 3).isValid());

    const struct {
        ScoreStaveCollision a;
        ScoreStaveCollision b;
        bool less;
    } cases[] = {
        {record(0, 1), record(1, 0), true},   // the system decides first
        {record(1, 0), record(0, 5), false},
        {record(2, 0), record(2, 1), true},   // then the stave
        {record(2, 1), record(2, 1), false},  // equal records are not ordered
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScoreStaveCollision::lessThan(c.a, c.b), c.less)
            << c.a.upperSystem << "/" << c.a.upperStave << " vs " << c.b.upperSystem << "/" << c.b.upperStave;
    }
    QList<ScoreStaveCollision> list{record(2, 1), record(0, 2), record(2, 0), record(0, 0)};
    // std::sort needs a strict order, which is why the table above includes equal records. The
    // sorted order here is 0/0, 0/2, 2/0, 2/1.
    std::sort(list.begin(), list.end(), ScoreStaveCollision::lessThan);
    EXPECT_EQ(list.at(0).upperStave, 0);
    EXPECT_EQ(list.at(1).upperStave, 2);
    EXPECT_EQ(list.at(2).upperSystem, 2);
    EXPECT_EQ(list.at(2).upperStave, 0);
}

TEST(CollisionMarker, StandsMidwayBetweenTheStavesAndShowsOnlyInColourModeWithTheOption)
{
    const struct {
        bool colorMode;
        bool option;
        bool visible;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour mode " << c.colorMode << ", option " << c.option);
        MarkerFixture f({kThreeStaves}, {{0, 1, 5}}, 0xFF, c.colorMode, c.option);
        const QList<CollisionItem*> markers = f.markers();
        // The marker exists in all four cases; colour mode and option decide only whether it is
        // visible.
        ASSERT_EQ(markers.size(), 1);
        CollisionItem* marker = markers.first();
        EXPECT_EQ(marker->parentItem(), f.impl()->pageItem(0));
        EXPECT_EQ(marker->upperSystem(), 0);
        EXPECT_EQ(marker->upperStave(), 1);
        const ::System* system = f.score->System(0);
        // With staves at y 100 and 180 the marker would stand at 140. The page item is its parent,
        // so the position is in page coordinates and x stays 0.
        const double middle = (system->GetStave(1)->Pos().y() + system->GetStave(2)->Pos().y()) * 0.5;
        EXPECT_EQ(marker->pos(), QPointF(0.0, middle));
        EXPECT_DOUBLE_EQ(marker->zValue(), 2.4);
        EXPECT_EQ(marker->isVisible(), c.visible);
    }

    // Changing the colour mode or the options shows and hides the markers that exist.
    MarkerFixture f({kTwoStaves}, {{0, 0, 5}}, 0xFF);
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    // The same pointer is used after each switch, so the view must show and hide the marker in
    // place; rebuilding it here would leave the pointer dangling.
    f.view->setColorMode(false);
    EXPECT_FALSE(marker->isVisible());
    f.view->setColorMode(true);
    EXPECT_TRUE(marker->isVisible());
    // Default options have the markers off. Colour mode is on again at this point, so the option
    // alone hides the marker.
    ScoreCollisionOptions off;
    f.view->setCollisionOptions(off);
    EXPECT_FALSE(marker->isVisible());

    // Showing the markers again replaces the earlier ones.
    PageItem* page = f.impl()->pageItem(0);
    // The return value is the number of markers made. The earlier marker pointer must not be used
    // from here on.
    EXPECT_EQ(page->showCollisionMarkers(true), 1);
    ASSERT_EQ(page->collisionMarkers().size(), 1);
    // Counts the page's children as well as its list, to catch an old marker that was dropped from
    // the list but still sits on the page.
    int onPage = 0;
    for (QGraphicsItem* child : page->childItems())
        onPage += dynamic_cast<CollisionItem*>(child) ? 1 : 0;
    EXPECT_EQ(onPage, 1);
}

TEST(CollisionMarker, TextsCursorAndIconFollowTheInteractionFlags)
{
    const QString status = QStringLiteral("Kollision: Nicht genug Platz für alle Elemente");
    const QString first =
        QStringLiteral("<p>Der Abstand zwischen den Notenzeilen ist zu gering, um alle Elemente unterzubringen.</p>");
    const QString click = QStringLiteral("Klicken Sie, um den Abstand zu vergrößern.</p>");
    // Bit 0x2 brings the tooltip and the two edit bits bring the hand, independently of each
    // other: the second row has a hand but no tooltip. The sentence about clicking needs all three
    // bits.
    const struct {
        int flags;
        QString tip;
        bool pointingHand;
    } cases[] = {
        {0x1, QString(), false},
        {0x1 | kEditClicks, QString(), true},
        {0x2, first, false},
        {0x2 | 0x200, first, false},
        {0x2 | 0x800, first, false},
        {0x2 | kEditClicks, first + click, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        MarkerFixture f({kTwoStaves}, {{0, 0, 5}}, c.flags);
        CollisionItem* marker = f.marker();
        ASSERT_NE(marker, nullptr);
        // The status text is the same in every row; the flags do not change it.
        EXPECT_EQ(marker->statusInfo(), status);
        EXPECT_EQ(marker->toolTip(), c.tip);
        EXPECT_EQ(marker->hasCursor(), c.pointingHand);
        // An item without a cursor of its own still returns a default one, so the shape means
        // something only where hasCursor() holds.
        if (c.pointingHand) {
            EXPECT_EQ(marker->cursor().shape(), Qt::PointingHandCursor);
        }
        // Fixed on screen: half the style's small icon size as half size.
        EXPECT_EQ(marker->sizeMode(), 1);
        // Integer division: an icon metric of 16 gives 8, one of 17 also gives 8.
        EXPECT_EQ(marker->pixelSize(), QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) / 2);
    }

    // The warning sign fills the marker.
    MarkerFixture f({kTwoStaves}, {{0, 0, 5}}, 0xFF);
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    const QRectF bounds = marker->boundingRect();
    ASSERT_GT(bounds.width(), 0.0);
    // 4096 / 10 is 409 in integers, so at least 410 pixels of the 64 by 64 picture must be
    // painted.
    EXPECT_GT(paintedPixels(marker, 64), 64 * 64 / 10);
}

TEST(CollisionMarker, ClickWithoutEditFlagsOnlyShowsTheToolTip)
{
    // Bit 0x2 is needed for the marker to have a tooltip text at all; the edit bits are left out.
    MarkerFixture f({kTwoStaves}, {{0, 0, 5}}, 0x1 | 0x2 | 0x4);
    f.show();
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    const int steps = f.doc->undoRedoTotalIndex();
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOf(marker));
    ONDIVO_ASSERT_WAIT_TRUE(QToolTip::isVisible(), 20000);
    EXPECT_EQ(QToolTip::text(), marker->toolTip());
    // An edit would come only after the click has returned, so the event loop gets time to run one
    // before the test concludes that nothing changed.
    QTest::qWait(50);
    EXPECT_EQ(f.doc->undoRedoTotalIndex(), steps);
    EXPECT_EQ(f.extra(0, 0), 0);
    EXPECT_TRUE(f.view->staveCollision(0, 0, true).isValid());
    // The tooltip is shared by the whole application and would otherwise still show in the next
    // test.
    QToolTip::hideText();
}

TEST(CollisionMarker, ClickWidensTheStaveDistanceThroughTheDocument)
{
    MarkerFixture f({kTwoStaves}, {{0, 0, 4}}, 0xFF | kEditClicks);
    f.show();
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    // Must exist before the click; otherwise an unexpected box would stay open with nobody to
    // close it.
    MessageBoxCatcher boxes;
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOf(marker));
    // The document works after the click has returned.
    ONDIVO_ASSERT_WAIT_TRUE(f.extra(0, 0) >= 4, 10000);
    EXPECT_FALSE(f.view->staveCollision(0, 0, true).isValid());
    QString step;
    f.doc->undoState(&step);
    EXPECT_EQ(step, QStringLiteral("Kollision auflösen"));
    // Long enough for two ticks of the catcher's 20 ms timer, so a box that opens late is still
    // counted.
    QTest::qWait(50);
    EXPECT_EQ(boxes.shown, 0);

    // A right button release asks nothing.
    MarkerFixture g({kTwoStaves}, {{0, 0, 4}}, 0xFF | kEditClicks);
    g.show();
    CollisionItem* other = g.marker();
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(g.view->viewport(), Qt::RightButton, Qt::NoModifier, g.pointOf(other));
    QTest::qWait(50);
    EXPECT_EQ(g.extra(0, 0), 0);
}

TEST(CollisionMarker, AFailedResolutionSaysDauerhafteKollisionAndKeepsTheDistances)
{
    // The rule asks for 100000 units, more than the resolution will add, so it has to give up.
    MarkerFixture f({kTwoStaves}, {{0, 0, 100000}}, 0xFF | kEditClicks);
    f.show();
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    MessageBoxCatcher boxes;
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOf(marker));
    ONDIVO_ASSERT_WAIT_EQ(boxes.shown, 1, 30000);
    EXPECT_EQ(boxes.title, QStringLiteral("Dauerhafte Kollision"));
    EXPECT_EQ(boxes.text,
              QStringLiteral("Die Kollision konnte durch Vergrößerung des Zeilenabstands nicht aufgelöst werden."));
    EXPECT_EQ(boxes.icon, QMessageBox::Critical);
    // Whatever widening was tried has been taken back, and so the collision below is still there.
    EXPECT_EQ(f.extra(0, 0), 0);
    EXPECT_TRUE(f.view->staveCollision(0, 0, true).isValid());
    // The page built again has its marker again.
    EXPECT_EQ(f.markers().size(), 1);
}

TEST(CollisionMarker, AViewClosedBeforeTheDeferredResolutionMakesItDoNothing)
{
    MarkerFixture f({kTwoStaves}, {{0, 0, 4}}, 0xFF | kEditClicks);
    f.show();
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    // Taken before the click and compared after the view is gone; the document can still be asked
    // because the score keeps it.
    const int steps = f.doc->undoRedoTotalIndex();
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOf(marker));
    // The view (and with it the marker) goes before the single shot runs.
    f.view.reset();
    // Runs the event loop so that the pending shot gets its chance to fire without a view.
    QTest::qWait(50);
    EXPECT_EQ(f.doc->undoRedoTotalIndex(), steps);
    EXPECT_EQ(f.extra(0, 0), 0);
}

TEST(CollisionMarker, ContextClickReportsKindSixWithTheMarkersSelection)
{
    MarkerFixture f({kThreeStaves}, {{0, 1, 5}}, 0xFF);
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);

    // The selection elsewhere: a cursor at the start of the marker's upper stave.
    TSelection elsewhere;
    // The second value is the stave: the cursor is on stave 0, while the marker's upper stave is
    // 1. The reported selection must therefore be a new one at the start of stave 1.
    elsewhere.cursor = TPos(0, 0, 0, 2, 0, 0, 0);
    elsewhere.Reset();
    f.impl()->setSelection(elsewhere, false, false);
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setScenePos(marker->sceneBoundingRect().center());
    menu.setScreenPos(QPoint(31, 41));
    // Sent straight to the marker through the scene, so the view need not be shown and no mouse
    // position matters.
    f.impl()->scene()->sendEvent(marker, &menu);
    EXPECT_TRUE(menu.isAccepted());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_COLLISION);
    const TSelection reported = clicked.at(0).at(1).value<TSelection>();
    EXPECT_EQ(reported.cursor.system, 0);
    EXPECT_EQ(reported.cursor.stave, 1);
    EXPECT_EQ(reported.cursor.voice, 0);
    EXPECT_EQ(reported.cursor.object, 0);
    // The anchor moves along with the cursor, so no range is left reaching back to stave 0.
    EXPECT_EQ(reported.anchor.stave, 1);
    EXPECT_EQ(clicked.at(0).at(2).toPoint(), QPoint(31, 41));
    EXPECT_EQ(marker->markerSelection(), reported);

    // A plain cursor on the marker's stave stays as it is.
    TSelection onStave;
    onStave.cursor = TPos(0, 1, 0, 3, 0, 0, 0);
    onStave.Reset();
    f.impl()->setSelection(onStave, false, false);
    // Read back from the view, so that the comparison is with the selection it really holds. The
    // two asserts make sure that this is the case meant: a plain cursor on stave 1.
    const TSelection current = f.impl()->selection();
    ASSERT_TRUE(current.IsNormalCursor());
    ASSERT_EQ(current.cursor.stave, 1);
    EXPECT_EQ(marker->markerSelection(), current);

    // A marker the user made click-transparent lets the context click pass.
    f.impl()->hideItem(marker);
    QGraphicsSceneContextMenuEvent passed(QEvent::GraphicsSceneContextMenu);
    passed.setScenePos(marker->sceneBoundingRect().center());
    f.impl()->scene()->sendEvent(marker, &passed);
    EXPECT_FALSE(passed.isAccepted());
    // Still the one signal from the first context click.
    EXPECT_EQ(clicked.count(), 1);
}

TEST(CollisionMarker, HoveringPushesAndPopsItsStatusText)
{
    MarkerFixture f({kTwoStaves}, {{0, 0, 5}}, 0xFF);
    f.show();
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->acceptHoverEvents());
    const QPoint on = f.pointOf(marker);
    // Starts 200 pixels below the marker, so that the next move really enters it and the status
    // text has something to change from.
    QTest::mouseMove(f.view->viewport(), on + QPoint(0, 200));
    ONDIVO_ASSERT_WAIT_TRUE(f.impl()->statusInfo() != marker->statusInfo(), 20000);
    QTest::mouseMove(f.view->viewport(), on);
    ONDIVO_ASSERT_WAIT_EQ(f.impl()->statusInfo(), marker->statusInfo(), 20000);
    QTest::mouseMove(f.view->viewport(), on + QPoint(0, 200));
    ONDIVO_ASSERT_WAIT_TRUE(f.impl()->statusInfo() != marker->statusInfo(), 20000);

    // Without hover feedback the marker leaves the status line alone.
    MarkerFixture g({kTwoStaves}, {{0, 0, 5}}, 0xFE);
    g.show();
    CollisionItem* quiet = g.marker();
    ASSERT_NE(quiet, nullptr);
    const QPoint there = g.pointOf(quiet);
    QTest::mouseMove(g.view->viewport(), there + QPoint(0, 200));
    QTest::mouseMove(g.view->viewport(), there);
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed time in
    // which a wrong status text could appear.
    QTest::qWait(50);
    EXPECT_NE(g.impl()->statusInfo(), quiet->statusInfo());
}

TEST(CollisionMarkersOnScreen, AViewWithAMarkerDrawsOnAVirtualScreen)
{
    // Keeps a process already on the virtual screen from starting another one.
    if (qEnvironmentVariableIsSet(kOnScreenChild))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(630, 639)) << qPrintable(screen.errorText());
    // The filter must match the suite name of the test below; rename both together.
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("CollisionMarkersOnScreenChild.*"), kOnScreenChild, 1, {},
                                        60000));
}

TEST(CollisionMarkersOnScreenChild, ShownViewWithAForcedCollisionGrabsAPicture)
{
    if (!qEnvironmentVariableIsSet(kOnScreenChild))
        GTEST_SKIP() << "runs only on the virtual screen of CollisionMarkersOnScreen";
    // On another platform plugin the picture would not come from the virtual screen.
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    MarkerFixture f({kTwoStaves}, {{0, 0, 5}}, 0xFF | kEditClicks);
    f.show();
    ASSERT_TRUE(f.view->colorMode());
    CollisionItem* marker = f.marker();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->isVisible());
    const QPoint centre = f.pointOf(marker);
    // A point outside the viewport would be missing from the grab, and the loop below would wait
    // in vain.
    ASSERT_TRUE(f.view->viewport()->rect().contains(centre));
    f.view->viewport()->update();
    QTest::qWait(200);

    // The grab shows the page, and the marker's square is not one plain colour.
    QImage grab;
    int markerColours = 0;
    QElapsedTimer waited;
    waited.start();
    do {
        // The first pass has no grab yet and goes on at once; later passes pause before trying
        // again, until 20 seconds are over.
        if (!grab.isNull())
            QTest::qWait(100);
        grab = f.view->viewport()->grab().toImage();
        // Clipped to the picture, because QImage::copy fills the area outside with blank pixels,
        // which could count as a second colour.
        const QRect square = f.view->mapFromScene(marker->sceneBoundingRect()).boundingRect() & grab.rect();
        // An empty square counts as 0 and keeps the loop going; copying a null rectangle would
        // return the whole picture and count the page's colours instead.
        markerColours = square.isEmpty() ? 0 : testsupport::sampledColourCount(grab.copy(square));
    } while (markerColours < 2 && waited.elapsed() < 20000);
    ASSERT_FALSE(grab.isNull());
    EXPECT_GE(testsupport::sampledColourCount(grab), 2);
    EXPECT_GE(markerColours, 2) << "the warning sign shows where the marker stands";
}
