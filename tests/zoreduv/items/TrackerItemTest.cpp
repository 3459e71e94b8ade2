// The tracker of a selected graphic object: handle numbering, multi-selection,
// cancelling with Escape, the anchors, the page-anchor drop, flagged outlines
// and the storage grid; and the signals of a drag driven with the mouse in a
// score view.
#include "TrackerTestSupport.h"

#include "drawobj/CLineObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "items/TrackerHandleItem.h"
#include "items/trackers/LineTracker.h"
#include "items/trackers/TrackerItem.h"
#include "model/NoteObj.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QGraphicsSceneContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Checks the numbering that the other tracker tests build on: deformation handles run from 1, 0
// means the body, and -1 means that no drag is running. Then two presses, one on the body and one
// beside a handle, show how the grab offset is kept.
TEST(TrackerItemTest, HandlesCountFromOneAndSitOnTheirPoints)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    auto* tracker = f.trackAs<LineTracker>(line);
    ASSERT_NE(tracker, nullptr);
    ASSERT_EQ(tracker->handleItems().size(), 2);
    for (int i = 1; i <= 2; ++i) {
        // handleItems() is a list counted from 0 while handles count from 1, so handle i is found
        // at i - 1.
        TrackerHandleItem* handle = tracker->handleItems().at(i - 1);
        EXPECT_EQ(handle->index(), i);
        EXPECT_EQ(handle->parentItem(), tracker);
        // The handles are children of the tracker, so their pos() is in tracker coordinates, the
        // same system that handlePos() uses.
        EXPECT_EQ(handle->pos(), QPointF(tracker->handlePos(i)));
        EXPECT_EQ(handle->cursor().shape(), Qt::CrossCursor);
    }
    EXPECT_EQ(tracker->handlePos(1), line->ScenePos1());
    EXPECT_EQ(tracker->handlePos(2), line->ScenePos2());
    // The tracker's origin is the page's origin in the scene. Tracker coordinates are therefore
    // page coordinates, which is why the line's end points compare directly with handlePos()
    // above.
    EXPECT_EQ(tracker->pos(), f.page()->scenePos());
    EXPECT_EQ(tracker->zValue(), 1000000);
    EXPECT_EQ(tracker->cursor().shape(), Qt::PointingHandCursor);

    // A press on the body starts handle 0 without a grab offset.
    QSignalSpy started(tracker, &TrackerItem::si_trackHandleStart);
    tracker->startHandleDrag(0, tracker->handlePos(1) + QPoint(50, 50));
    EXPECT_EQ(tracker->currentHandle(), 0);
    EXPECT_EQ(tracker->grabOffset(), QPoint(0, 0));
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toInt(), 0);
    tracker->endHandleDrag();
    // A press on handle 2 off its centre keeps the offset.
    tracker->startHandleDrag(2, tracker->handlePos(2) + QPoint(10, -5));
    // The offset is exact against the press point the tracker recorded. That point may differ
    // slightly from the one passed in, so the next two checks allow 6 units around the requested
    // 10 and -5.
    EXPECT_EQ(tracker->grabOffset(), tracker->pressPoint() - tracker->handlePos(2));
    EXPECT_NEAR(tracker->grabOffset().x(), 10, 6);
    EXPECT_NEAR(tracker->grabOffset().y(), -5, 6);
    // The clone exists just for the time of a drag: it is there after the start and null again
    // after the end.
    ASSERT_NE(tracker->dragClone(), nullptr);
    tracker->endHandleDrag();
    EXPECT_EQ(tracker->dragClone(), nullptr);
    EXPECT_EQ(tracker->currentHandle(), -1);
}

TEST(TrackerItemTest, MultiSelectionShowsNoDeformationHandlesButMovesByItsBody)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    // The second argument asks for a tracker in a multi-selection. It has no handle items, yet
    // handlePos(1) still answers, which lets the body drag below be measured: the point must shift
    // by exactly (100, 50).
    TrackerItem* tracker = f.track(line, true);
    EXPECT_TRUE(tracker->handleItems().isEmpty());
    EXPECT_NE(tracker->anchorItem(0), nullptr);
    const QPoint p1 = tracker->handlePos(1);
    dragHandle(tracker, 0, QPoint(100, 50));
    EXPECT_EQ(tracker->handlePos(1), p1 + QPoint(100, 50));
    EXPECT_TRUE(tracker->handleItems().isEmpty());
}

// With both switches off a start call returns without a signal and leaves the current numbers at
// -1. The second half calls move and end in that idle state, which must be harmless since a caller
// may send them after a refused start.
TEST(TrackerItemTest, DisabledHandlesAndAnchorsRefuseSilently)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    TrackerItem* tracker = f.track(line);
    QSignalSpy started(tracker, &TrackerItem::si_trackHandleStart);
    QSignalSpy anchorStarted(tracker, &TrackerItem::si_trackAnchorStart);
    tracker->setHandlesEnabled(false);
    tracker->setAnchorsEnabled(false);
    tracker->startHandleDrag(1, tracker->handlePos(1));
    tracker->startAnchorDrag(0);
    EXPECT_EQ(tracker->currentHandle(), -1);
    EXPECT_EQ(tracker->currentAnchor(), -1);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(anchorStarted.count(), 0);
    // Moves and ends without a drag do nothing.
    QSignalSpy moved(tracker, &TrackerItem::si_trackHandleMove);
    QSignalSpy ended(tracker, &TrackerItem::si_trackHandleEnd);
    tracker->moveHandleDrag(QPointF(0, 0));
    tracker->endHandleDrag();
    tracker->endAnchorDrag();
    // Counts cannot be negative, so a sum of 0 proves that neither signal was sent.
    EXPECT_EQ(moved.count() + ended.count(), 0);
}

// Follows a cancelled drag from both sides, the tracker and the object. The object changes with
// each move signal, so the cancel has to restore the tracker first and then send one more move, or
// the object would keep the geometry of the last real move.
TEST(TrackerItemTest, EscapeRestoresThePressStateThroughAResetMoveThenEnds)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    auto* tracker = f.trackAs<LineTracker>(line);
    const QPoint p1 = tracker->p1(), p2 = tracker->p2();
    // Kept in the object's own drawing units, next to p1 and p2 in tracker units, so that the way
    // back into the object is checked separately.
    const QPoint stored1 = line->point1;
    QList<QList<QVariant>> events;
    QObject::connect(tracker, &TrackerItem::si_trackHandleMove, [&](int handle, bool reset) {
        events.append({QStringLiteral("move"), handle, reset});
        // The receiver takes the geometry into the object, as the editing does.
        line->ApplyTracker(tracker, f.impl());
    });
    QObject::connect(tracker, &TrackerItem::si_trackHandleEnd,
                     [&](int handle) { events.append({QStringLiteral("end"), handle, false}); });
    tracker->startHandleDrag(1, p1);
    tracker->moveHandleDrag(p1 + QPoint(300, 200));
    tracker->moveHandleDrag(p1 + QPoint(600, 400));
    // Proves that the moves did reach the object; without this the later comparison with stored1
    // would also hold if nothing had ever been applied.
    EXPECT_NE(line->point1, stored1);
    tracker->cancelTracking();
    EXPECT_EQ(tracker->p1(), p1);
    EXPECT_EQ(tracker->p2(), p2);
    EXPECT_EQ(line->point1, stored1);
    EXPECT_EQ(tracker->currentHandle(), -1);
    // Two real moves, the reset move and the end make four entries. The start is not logged, so
    // the reset move is at index 2 and the end at index 3.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events.at(2), (QList<QVariant>{QStringLiteral("move"), 1, true}));
    EXPECT_EQ(events.at(3), (QList<QVariant>{QStringLiteral("end"), 1, false}));
}

TEST(TrackerItemTest, RightAnchorOnlyWithAnEndNoteOutsideThePageObjects)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    // The range gives the line an end note, which the right anchor needs. The text on note 2 and
    // the line on the page holder are the two counterexamples.
    line->SetNoteRange(2);
    auto* text = f.attach<CSimpleTextObj>(f.note(2), L"p");
    auto* onPage = f.attach<CLineObj>(f.pageHolder());
    f.show();
    TrackerItem* withEnd = f.track(line);
    ASSERT_NE(withEnd->anchorItem(1), nullptr);
    // The right anchor's placement mirrors the left one's in x, -0.5 against 0.5, so the two hang
    // on opposite sides of their points.
    EXPECT_EQ(withEnd->anchorItem(1)->anchor(), QPointF(-0.5, 0.5));
    EXPECT_EQ(withEnd->anchorItem(1)->statusInfo(), QStringLiteral("Rechter Anker des Grafikobjekts"));
    EXPECT_EQ(withEnd->anchorNote(1), line->EndNote());
    EXPECT_EQ(withEnd->anchorItem(0)->anchor(), QPointF(0.5, 0.5));
    EXPECT_EQ(withEnd->anchorItem(0)->pos(), QPointF(line->AnchorPointForNote(f.note(1))));

    TrackerItem* textTracker = f.track(text);
    EXPECT_NE(textTracker->anchorItem(0), nullptr);
    EXPECT_EQ(textTracker->anchorItem(1), nullptr);

    // A page object's left anchor sits below and right of its point, and it has no right anchor.
    TrackerItem* pageTracker = f.track(onPage);
    EXPECT_EQ(pageTracker->anchorItem(0)->anchor(), QPointF(0, 0));
    EXPECT_EQ(pageTracker->anchorItem(1), nullptr);
}

// Takes one anchor through a refused start, two proposals and a cancel. Each step reads the
// proposals list, which grows by one per move signal, so the index in a check tells which move it
// belongs to.
TEST(TrackerItemTest, AnchorDragProposesNotesAndThePageAnchor)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    TrackerItem* tracker = f.track(line);
    QList<NoteObj*> proposals;
    QList<bool> resets;
    // The note comes as a reference to a pointer, so a receiver could replace the proposal. This
    // one just records it, and the tracker then takes its own proposal unchanged.
    QObject::connect(tracker, &TrackerItem::si_trackAnchorMove, [&](int anchor, NoteObj*& note, bool reset) {
        EXPECT_EQ(anchor, 0);
        proposals.append(note);
        resets.append(reset);
    });
    // A receiver can refuse the start.
    auto refuse = QObject::connect(tracker, &TrackerItem::si_trackAnchorStart,
                                   [](int, bool& cancel) { cancel = true; });
    tracker->startAnchorDrag(0);
    EXPECT_EQ(tracker->currentAnchor(), -1);
    // Without this the refusing receiver would cancel the second start as well.
    QObject::disconnect(refuse);

    tracker->startAnchorDrag(0);
    ASSERT_EQ(tracker->currentAnchor(), 0);
    // Over the third note's item: that note is proposed and taken.
    QGraphicsItem* third = f.note(3)->items.value(f.impl(), nullptr);
    ASSERT_NE(third, nullptr);
    // moveAnchorDrag() takes tracker coordinates, so the centre of the note's item has to be
    // mapped from the scene first.
    const QPointF over = tracker->mapFromScene(third->sceneBoundingRect().center());
    tracker->moveAnchorDrag(over);
    ASSERT_EQ(proposals.size(), 1);
    // The expected note comes from the score's own hit test at the same point, so the tracker must
    // agree with the score and not merely with the item that was aimed at.
    EXPECT_EQ(proposals.at(0), f.score->NoteObjAtPoint(0, (over).toPoint()));
    EXPECT_EQ(tracker->anchorNote(0), proposals.at(0));
    EXPECT_EQ(tracker->anchorItem(0)->pos(), QPointF(line->AnchorPointForNote(proposals.at(0))));
    // Over the page's anchor marker: the page-objects anchor.
    const QRectF marker = f.page()->anchorRect();
    ASSERT_TRUE(marker.isValid());
    // The marker's rectangle belongs to the page and is passed unmapped. This works because the
    // tracker's origin lies on the page's origin.
    tracker->moveAnchorDrag(marker.center());
    ASSERT_EQ(proposals.size(), 2);
    EXPECT_EQ(proposals.at(1), f.score->PageBackground());
    EXPECT_EQ(tracker->anchorNote(0), f.score->PageBackground());
    // Escape proposes the start note again with the reset flag, then ends.
    QSignalSpy ended(tracker, &TrackerItem::si_trackAnchorEnd);
    // The spy is created just before this call, so the count of 1 below belongs to the cancel
    // alone.
    tracker->cancelTracking();
    ASSERT_EQ(proposals.size(), 3);
    EXPECT_EQ(proposals.at(2), f.note(1));
    EXPECT_TRUE(resets.at(2));
    EXPECT_EQ(tracker->anchorNote(0), f.note(1));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(tracker->currentAnchor(), -1);
}

TEST(TrackerItemTest, FlaggedOutlinesAndTheStorageGrid)
{
    TrackerFixture f;
    auto* slur = f.attach<CSlurObj>(f.note(1));
    slur->SetNoteRange(1);
    f.show();
    TrackerItem* tracker = f.track(slur);
    // An object without an item on this page (hidden there) is flagged.
    if (!slur->ItemAt(f.impl(), 0))
        EXPECT_EQ(tracker->paintMode(), 2);
    // Mode 2 is the flagged outline and 1 the one during a drag. Whether the slur has an item here
    // decides if the idle mode is 0 or 2, and the check for mode 1 below is made just for an idle
    // mode of 0.
    const int idle = tracker->paintMode();
    EXPECT_NE(idle, 1);
    tracker->startHandleDrag(0, tracker->handlePos(1));
    if (idle == 0)
        EXPECT_EQ(tracker->paintMode(), 1);
    // Dragged off its page, it is flagged.
    tracker->moveHandleDrag(tracker->handlePos(1) + QPoint(40000, 0));
    EXPECT_EQ(tracker->paintMode(), 2);
    tracker->cancelTracking();

    // Points reach the object's grid: one drawing unit is ScaleValue(1) page units.
    const QPoint on = slur->ScaleToStave(QPoint(200, 400));
    // Measured over 32 units to spread the rounding of a scaled value. If one unit were 3.3 page
    // units, 32 of them would round to 106 and give 3.3125, where a single unit would round to 3.
    const double step = slur->ScaleValue(32) / 32.0;
    ASSERT_GT(step, 1.0);
    // Both offsets, 0.4 and -0.3 of a step, are less than half a step, so the nearest grid point
    // is still the one started from.
    const QPoint grid = tracker->gridPoint(QPointF(on) + QPointF(0.4 * step, -0.3 * step));
    EXPECT_EQ(grid, on);
    // A grid point must survive the way into drawing units and back, or an object would shift each
    // time its geometry was stored.
    EXPECT_EQ(slur->ScaleToStave(slur->UnscaleFromStave(grid)), grid);
}

TEST(TrackerItemTest, DestroyingATrackerRemovesItFromItsList)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    QList<TrackerItem*> list;
    TrackerItem* tracker = line->CreateTracker();
    // The tracker keeps the address of the list and takes itself out in its destructor, so the
    // list has to outlive it. Nothing here removes the entry by hand.
    tracker->setTrackerList(&list);
    list.append(tracker);
    delete tracker;
    EXPECT_TRUE(list.isEmpty());
}

// A mouse move with the left button held, as the window system sends it.
static void moveHeld(QWidget* widget, const QPoint& pos)
{
    // A move is not caused by a button, so Qt expects NoButton as the button and the held one in
    // the buttons state. Graphics items read that state to tell a drag from hovering.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Driven with the mouse in the view: the signals of a handle drag, a body
// drag and an anchor drag; the ends arrive after the event loop ran.
TEST(TrackerItemTest, MouseDragsInTheViewEmitTheSignals)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    line->point2 = QPoint(200, -128);
    f.show();
    ZoreduvView* view = f.view.view.get();
    view->show();
    auto* tracker = f.trackAs<LineTracker>(line);
    QStringList log;
    QObject::connect(tracker, &TrackerItem::si_trackHandleStart, [&](int h) { log << QStringLiteral("start %1").arg(h); });
    QObject::connect(tracker, &TrackerItem::si_trackHandleMove, [&](int h, bool r) {
        // Consecutive moves become one entry, so the log does not depend on how many signals a
        // drag sends. Two moves of handle 2 give a single "move 2 0", where the 0 is the reset
        // flag as a number.
        if (log.isEmpty() || !log.last().startsWith(QStringLiteral("move")))
            log << QStringLiteral("move %1 %2").arg(h).arg(r);
    });
    // A queued connection needs the receiver object given here, and its slot runs when the event
    // loop next turns. This is why the log after the release still lacks the end entry until
    // processEvents() is called.
    QObject::connect(tracker, &TrackerItem::si_trackHandleEnd, tracker,
                     [&](int h) { log << QStringLiteral("end %1").arg(h); }, Qt::QueuedConnection);
    QObject::connect(tracker, &TrackerItem::si_trackAnchorStart, [&](int a, bool&) { log << QStringLiteral("anchor start %1").arg(a); });
    QObject::connect(tracker, &TrackerItem::si_trackAnchorMove, [&](int a, NoteObj*&, bool) {
        if (log.isEmpty() || !log.last().startsWith(QStringLiteral("anchor move")))
            log << QStringLiteral("anchor move %1").arg(a);
    });
    QObject::connect(tracker, &TrackerItem::si_trackAnchorEnd, tracker,
                     [&](int a) { log << QStringLiteral("anchor end %1").arg(a); }, Qt::QueuedConnection);

    QWidget* viewport = view->viewport();
    // Gives the centre of an item in viewport pixels, the coordinates in which the mouse events
    // are sent.
    auto at = [&](QGraphicsItem* item) { return view->mapFromScene(item->sceneBoundingRect().center()); };
    // Brings handle 2 into the visible part of the view, so that the press below can hit it.
    view->centerOn(tracker->handleItems().at(1));

    // Handle 2.
    const QPoint p2 = tracker->p2();
    QPoint from = at(tracker->handleItems().at(1));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(tracker->currentHandle(), 2);
    moveHeld(viewport, from + QPoint(30, 0));
    moveHeld(viewport, from + QPoint(60, 0));
    // Just the direction is checked, as the distance in page units for 60 pixels depends on the
    // view's scale.
    EXPECT_GT(tracker->p2().x(), p2.x());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 0));
    EXPECT_EQ(log, (QStringList{QStringLiteral("start 2"), QStringLiteral("move 2 0")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QStringLiteral("end 2"));

    // The body, between the ends.
    log.clear();
    // Computed afresh because the first drag moved p2. The sum is turned into a QPointF before the
    // division, so half units are kept.
    from = view->mapFromScene(tracker->mapToScene(QPointF(tracker->p1() + tracker->p2()) / 2));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(tracker->currentHandle(), 0);
    moveHeld(viewport, from + QPoint(0, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (QStringList{QStringLiteral("start 0"), QStringLiteral("move 0 0"), QStringLiteral("end 0")}));

    // The anchor, onto the next note.
    log.clear();
    QGraphicsItem* next = f.note(2)->items.value(f.impl(), nullptr);
    ASSERT_NE(next, nullptr);
    from = at(tracker->anchorItem(0));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(tracker->currentAnchor(), 0);
    const QPoint to = view->mapFromScene(next->sceneBoundingRect().center());
    moveHeld(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(log, (QStringList{QStringLiteral("anchor start 0"), QStringLiteral("anchor move 0")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QStringLiteral("anchor end 0"));
    // The drop needs no further call on the tracker: it already took note 2 with the move, and the
    // release leaves that choice in place.
    EXPECT_EQ(tracker->anchorNote(0), f.note(2));
}

TEST(TrackerItemTest, ContextClickOnTheTrackerReportsTheGraphicObject)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    f.show();
    TrackerItem* tracker = f.track(line);
    QSignalSpy clicked(f.view.view.get(), &ZoreduvView::si_contextClicked);
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScreenPos(QPoint(10, 20));
    // QGraphicsScene::sendEvent() hands the event straight to the tracker without a hit test, so
    // the event needs no scene position. The spy listens on the view, which shows that the tracker
    // passes the click on.
    f.impl()->scene()->sendEvent(tracker, &event);
    EXPECT_TRUE(event.isAccepted());
    ASSERT_EQ(clicked.count(), 1);
    // Argument 0 is the kind of thing clicked and argument 2 the screen position, which must
    // arrive unchanged.
    EXPECT_EQ(clicked.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_EQ(clicked.at(0).at(2).toPoint(), QPoint(10, 20));
}
