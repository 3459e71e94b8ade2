// The overlay framework: hover by hit testing, cursor and status text,
// presses, drags with the process-wide tracking state, Escape, tool tips.

#include "views/ManagedObj.h"
#include "views/ObjManager.h"
#include "views/ObjManagerInst.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// An overlay whose hits, answers and calls the test sets and reads.
class TestObj : public ManagedObj
{
public:
    // Handed back for every position, so a test changes what is hovered by changing this list and
    // then sending another move. Left empty, the object is not hit at all.
    QVector<ObjHoverInfo> hits;
    int pressResult = PressIgnored;
    // Passed out through mousePress. In the drag test the pointer jumps by this amount, and the
    // drag distances count from the point it lands on.
    QPoint pressOffset;
    bool cancellable = true;
    bool inContent = true;
    QString tip;
    QString status;
    Qt::CursorShape shape = Qt::ArrowCursor;
    bool setsCursor = false;
    bool consumesDouble = true;

    int hoverChanges = 0;
    int presses = 0;
    int doubleClicks = 0;
    int contextMenus = 0;
    // Moves and ends keep the distances in the order they came, so a test can check a whole drag
    // as well as its last step.
    QVector<QPoint> moves;
    QVector<QPoint> ends;

    void hoverChanged() override { ++hoverChanges; }
    QVector<ObjHoverInfo> hitTest(const QPoint&) override { return hits; }
    bool cursor(const ObjHoverInfo&, QCursor& c) override
    {
        // The cursor is written only together with a true answer; on false the caller's cursor
        // stays as it was passed in.
        if (setsCursor)
            c = QCursor(shape);
        return setsCursor;
    }
    QString toolTip(const ObjHoverInfo&) override { return tip; }
    QString statusText(const ObjHoverInfo&) override { return status; }
    int mousePress(QMouseEvent*, QPoint& offset) override
    {
        ++presses;
        // Filled in before the result is known to the manager, and also when the press is ignored.
        offset = pressOffset;
        return pressResult;
    }
    void trackMove(int dx, int dy) override { moves.append(QPoint(dx, dy)); }
    void trackEnd(int dx, int dy) override { ends.append(QPoint(dx, dy)); }
    bool trackInContentCoords() override { return inContent; }
    bool canCancelTracking() override { return cancellable; }
    bool mouseDoubleClick(QMouseEvent*) override
    {
        ++doubleClicks;
        return consumesDouble;
    }
    bool contextMenu(QContextMenuEvent*) override
    {
        ++contextMenus;
        return true;
    }
};

// A host that wires its manager as the view's widgets do.
class Host : public QWidget
{
public:
    Host()
    {
        resize(200, 100);
        // Qt drops mouse moves without a held button for a widget that has no mouse tracking, sent
        // ones included. Without this line the plain moves of the tests would not reach the
        // manager and nothing would become hovered.
        setMouseTracking(true);
        manager = new ObjManager(this);
    }
    ObjManager* manager;
    // Counts the presses the manager answered with false. A press swallowed because something is
    // being tracked does not count here, although no object saw it either.
    int ownPresses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!manager->mousePressEvent(e, Qt::RightButton))
            ++ownPresses;
    }
    void mouseMoveEvent(QMouseEvent* e) override { manager->mouseMoveEvent(e); }
    void mouseReleaseEvent(QMouseEvent*) override { manager->mouseReleaseEvent(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { manager->mouseDoubleClickEvent(e); }
    // Passed on during a drag as well; it is the manager that has to keep the drag running then.
    void leaveEvent(QEvent*) override { manager->leave(); }
};

// The tag ends up in the data of the hit, where a test reads it back to tell which of several hits
// won.
ObjHoverInfo info(int distance, int tag = 0)
{
    return ObjHoverInfo(distance, tag);
}

// The event is delivered before the call returns, so the effects can be checked on the next line.
// The real pointer does not move with it; a test that checks QCursor::pos() has to place the
// pointer itself.
void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void move(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    send(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
// A left press acts on what the mouse hovers, so the mouse arrives first.
void press(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    move(w, pos);
    send(w, QEvent::MouseButtonPress, pos, b, b);
}
void release(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    // The last argument is the state after the event, so the released button is no longer among
    // the held ones.
    send(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}

// The order of the calls matters: at equal distance the object added later wins the hit test.
TestObj* addObj(Host& host)
{
    auto* o = new TestObj;
    host.manager->addObj(o);
    return o;
}

// The tracking state belongs to the process and would outlive a test that a failed ASSERT leaves
// early, so that later tests had their presses swallowed. The tests declare this object first:
// locals are destroyed in reverse order, so it clears the state after the hosts are gone.
struct TrackingReset
{
    ~TrackingReset()
    {
        ObjManagerInst::setKeyTracking(false);
        ObjManagerInst::setTrackingManager(nullptr);
    }
};

} // namespace

TEST(ObjManager, HitTestTieRules)
{
    struct Case {
        const char* name;
        QVector<ObjHoverInfo> first;
        QVector<ObjHoverInfo> second;
        int winner; // 0, 1 or -1 for none
        int tag;
    };
    // The INT_MAX rows catch a search that starts with INT_MAX as the best distance and accepts
    // only smaller ones: it would find nothing in the fourth row. In the fifth row 1000000 has to
    // win although the INT_MAX hit comes later.
    const Case cases[] = {
        { "equal distance: the later object", { info(5, 1) }, { info(5, 2) }, 1, 2 },
        { "equal distance in one object: the later hit", { info(5, 1), info(5, 3) }, {}, 0, 3 },
        { "smaller distance wins", { info(4, 1) }, { info(5, 2) }, 0, 1 },
        { "INT_MAX wins over nothing", { info(INT_MAX, 7) }, {}, 0, 7 },
        { "INT_MAX loses to any other hit", { info(1000000, 8) }, { info(INT_MAX, 9) }, 0, 8 },
        { "no hits", {}, {}, -1, 0 },
    };
    for (const Case& c : cases) {
        // A new host for each case, so that no hover is left over from the one before.
        Host host;
        TestObj* a = addObj(host);
        TestObj* b = addObj(host);
        a->hits = c.first;
        b->hits = c.second;
        host.manager->updateHover(QPoint(10, 10));
        ManagedObj* expected = c.winner == 0 ? a : c.winner == 1 ? b : nullptr;
        EXPECT_EQ(host.manager->hoveredObj(), expected) << c.name;
        if (expected) {
            EXPECT_EQ(host.manager->hover().data.toInt(), c.tag) << c.name;
            EXPECT_TRUE(expected->hovered) << c.name;
        }
    }
}

TEST(ObjManager, HoverChangesOncePerHoverCursorAndStatusEveryMove)
{
    Host host;
    QStatusBar status;
    host.manager->setStatusBar(&status);
    host.setStatusTip(QStringLiteral("host tip"));
    TestObj* a = addObj(host);
    TestObj* b = addObj(host);
    a->hits = { info(3, 1) };
    a->setsCursor = true;
    a->shape = Qt::SizeHorCursor;
    a->status = QStringLiteral("over a");

    // Four moves from x = 10 to 13 meet the same hit, distance 3 and tag 1, so the hover changes
    // on the first one alone.
    for (int x = 0; x < 4; ++x)
        move(&host, QPoint(10 + x, 10));
    EXPECT_EQ(a->hoverChanges, 1);
    EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(status.currentMessage(), QStringLiteral("over a"));

    // The status bar and cursor are set again on every move.
    status.showMessage(QStringLiteral("other"));
    host.setCursor(Qt::WaitCursor);
    move(&host, QPoint(20, 10));
    EXPECT_EQ(status.currentMessage(), QStringLiteral("over a"));
    EXPECT_EQ(host.cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(a->hoverChanges, 1);

    // Another hit of the same object changes its hover once.
    a->hits = { info(3, 2) };
    // The distance stays 3 and the tag goes from 1 to 2, so a difference in the data is enough for
    // a new hover. The second move finds the same hit and adds nothing.
    move(&host, QPoint(21, 10));
    move(&host, QPoint(22, 10));
    EXPECT_EQ(a->hoverChanges, 2);

    // To b: a's hover ends, b's starts; b has no text: the host's tip shows.
    a->hits = {};
    b->hits = { info(1, 5) };
    move(&host, QPoint(23, 10));
    // The third change of a: its first hit, its second hit, and now the end of its hover.
    EXPECT_EQ(a->hoverChanges, 3);
    EXPECT_FALSE(a->hovered);
    EXPECT_EQ(a->hover, ObjHoverInfo());
    EXPECT_EQ(b->hoverChanges, 1);
    EXPECT_EQ(status.currentMessage(), QStringLiteral("host tip"));
    // The cursor a had set does not stay behind: b sets none, so the host is back at the arrow.
    EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);

    // Nothing hit: the hover ends.
    b->hits = {};
    move(&host, QPoint(24, 10));
    EXPECT_EQ(host.manager->hoveredObj(), nullptr);
    EXPECT_EQ(b->hoverChanges, 2);

    // An idle setHover(null) leaves cursor and status text alone.
    status.showMessage(QStringLiteral("kept"));
    host.setCursor(Qt::CrossCursor);
    host.manager->setHover(nullptr, ObjHoverInfo());
    EXPECT_EQ(status.currentMessage(), QStringLiteral("kept"));
    EXPECT_EQ(host.cursor().shape(), Qt::CrossCursor);
    // An object not in the list counts as none.
    TestObj stranger;
    host.manager->setHover(&stranger, info(1));
    EXPECT_EQ(status.currentMessage(), QStringLiteral("kept"));
    EXPECT_EQ(stranger.hoverChanges, 0);
}

TEST(ObjManager, DragWithCursorOffset)
{
    TrackingReset reset;
    Host host;
    host.show();
    TestObj* a = addObj(host);
    a->hits = { info(1) };
    a->pressResult = ManagedObj::PressTrack;
    a->pressOffset = QPoint(3, 0);
    // Set up before the first press, so the counts below cover the whole test: two signals for the
    // click, two more for the drag.
    QSignalSpy spy(ObjManagerInst::instance(), &ObjManagerInst::si_mouseOrKeyTrackingChanged);

    // A click without a drag: the pointer jumps 3 pixels right and back.
    QCursor::setPos(host.mapToGlobal(QPoint(50, 50)));
    // Read back from the system, so the checks compare with the place the pointer really took.
    const QPoint start = QCursor::pos();
    press(&host, QPoint(50, 50));
    EXPECT_TRUE(host.manager->isTracking());
    EXPECT_EQ(ObjManagerInst::trackingManager(), host.manager);
    EXPECT_EQ(QCursor::pos(), start + QPoint(3, 0));
    // x = 53 is the press at 50 plus the offset of 3. Seen from the shifted point the mouse has
    // not moved, so the end reports (0, 0) and the pointer returns to its start.
    release(&host, QPoint(53, 50));
    EXPECT_EQ(QCursor::pos(), start);
    EXPECT_EQ(a->ends, QVector<QPoint>{ QPoint(0, 0) });
    EXPECT_FALSE(ObjManagerInst::isTracking());
    // ASSERT, because the next lines index into the recorded signals.
    ASSERT_EQ(spy.count(), 2); // one signal per change
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());

    // A real drag: offsets from the snapped press point; the pointer stays.
    QCursor::setPos(host.mapToGlobal(QPoint(50, 50)));
    press(&host, QPoint(50, 50));
    move(&host, QPoint(60, 55), Qt::LeftButton);
    // Leaving the widget during the drag keeps it running.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&host, &leave);
    EXPECT_TRUE(host.manager->isTracking());
    move(&host, QPoint(70, 52), Qt::LeftButton);
    const QPoint before = QCursor::pos();
    release(&host, QPoint(70, 52));
    // Counted from (53, 50): the move to (60, 55) gives (7, 5) and the one to (70, 52) gives (17,
    // 2). Leaving the widget in between adds no entry.
    EXPECT_EQ(a->moves, (QVector<QPoint>{ QPoint(7, 5), QPoint(17, 2) }));
    EXPECT_EQ(a->ends.last(), QPoint(17, 2));
    EXPECT_EQ(QCursor::pos(), before);
    EXPECT_EQ(spy.count(), 4);
}

TEST(ObjManager, PressesSwallowedWhileAnythingTracks)
{
    TrackingReset reset;
    Host one;
    Host two;
    TestObj* a = addObj(one);
    TestObj* b = addObj(two);
    a->hits = { info(1) };
    a->pressResult = ManagedObj::PressTrack;
    b->hits = { info(1) };
    // This object would take a press if it got one, so a count of zero shows that the manager held
    // it back.
    b->pressResult = ManagedObj::PressHandled;
    press(&one, QPoint(5, 5));
    ASSERT_TRUE(one.manager->isTracking());

    // In the other widget: press, double click and context menu swallowed,
    // hover still follows the mouse.
    move(&two, QPoint(5, 5));
    EXPECT_EQ(two.manager->hoveredObj(), b);
    press(&two, QPoint(5, 5));
    EXPECT_EQ(b->presses, 0);
    EXPECT_EQ(two.ownPresses, 0);
    // Given to the manager directly, since the host's handler drops the return value that is
    // checked here.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(two.manager->mouseDoubleClickEvent(&dbl));
    EXPECT_EQ(b->doubleClicks, 0);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
    EXPECT_TRUE(two.manager->contextMenuEvent(&menu));
    EXPECT_EQ(b->contextMenus, 0);
    // Ends the drag, so that key tracking alone is the reason for the next swallowed press.
    release(&one, QPoint(5, 5));

    // Key tracking swallows presses too.
    ObjManagerInst::setKeyTracking(true);
    press(&two, QPoint(5, 5));
    EXPECT_EQ(b->presses, 0);
    ObjManagerInst::setKeyTracking(false);
    // The same press as before with nothing tracked any more: now it reaches b, so the tracking
    // was what stopped it.
    press(&two, QPoint(5, 5));
    EXPECT_EQ(b->presses, 1);

    // With nothing hovered the host handles the press itself.
    b->hits = {};
    move(&two, QPoint(6, 5));
    press(&two, QPoint(6, 5), Qt::LeftButton);
    EXPECT_EQ(two.ownPresses, 1);
    // False in contrast to the same event above: nothing is tracked or hovered, so the double
    // click is left to the host.
    EXPECT_FALSE(two.manager->mouseDoubleClickEvent(&dbl));
}

TEST(ObjManager, EscapeCancelsOnlyWhereAllowed)
{
    TrackingReset reset;
    for (bool cancellable : { true, false }) {
        Host host;
        TestObj* a = addObj(host);
        a->hits = { info(1) };
        a->pressResult = ManagedObj::PressTrack;
        a->cancellable = cancellable;
        press(&host, QPoint(10, 10));
        move(&host, QPoint(30, 10), Qt::LeftButton);
        // Called directly; no key event is sent in this test.
        host.manager->cancelTracking();
        if (cancellable) {
            EXPECT_FALSE(host.manager->isTracking());
            // Cancelling first reports a move back to distance zero and then an end at zero, so an
            // object that follows the moves is at its start again.
            EXPECT_EQ(a->moves.last(), QPoint(0, 0));
            EXPECT_EQ(a->ends, QVector<QPoint>{ QPoint(0, 0) });
            EXPECT_FALSE(ObjManagerInst::isTracking());
        } else {
            EXPECT_TRUE(host.manager->isTracking());
            EXPECT_TRUE(a->ends.isEmpty());
            // The refused cancel leaves the drag intact: the release ends it with the full
            // distance, 30 - 10 = 20.
            release(&host, QPoint(30, 10));
            EXPECT_EQ(a->ends, QVector<QPoint>{ QPoint(20, 0) });
        }
    }
}

TEST(ObjManager, ToolTips)
{
    Host host;
    TestObj* a = addObj(host);
    a->hits = { info(1) };
    host.manager->updateHover(QPoint(1, 1));
    const auto tipEvent = [&host] {
        auto e = std::make_unique<QHelpEvent>(QEvent::ToolTip, QPoint(1, 1), host.mapToGlobal(QPoint(1, 1)));
        // Marked accepted beforehand, so the check further down can tell that the filter itself
        // cleared the flag. Each call makes a new event for the same reason.
        e->accept();
        return e;
    };
    // A tip is shown and the event consumed.
    a->tip = QStringLiteral("tone");
    auto e1 = tipEvent();
    EXPECT_TRUE(host.manager->eventFilter(&host, e1.get()));
    // An empty tip passes the event on, ignored, to the widget.
    a->tip.clear();
    auto e2 = tipEvent();
    EXPECT_FALSE(host.manager->eventFilter(&host, e2.get()));
    EXPECT_FALSE(e2->isAccepted());
    // Nothing hovered: passed on as well.
    host.manager->leave();
    EXPECT_FALSE(a->hovered);
    auto e3 = tipEvent();
    EXPECT_FALSE(host.manager->eventFilter(&host, e3.get()));
    // Other events and other widgets are not the filter's business.
    QWidget other;
    auto e4 = tipEvent();
    // The tip event is the same kind as before; just the watched widget differs from the manager's
    // own.
    EXPECT_FALSE(host.manager->eventFilter(&other, e4.get()));
}

TEST(ObjManager, KeyTrackingSignalsOncePerChange)
{
    TrackingReset reset;
    QSignalSpy spy(ObjManagerInst::instance(), &ObjManagerInst::si_mouseOrKeyTrackingChanged);
    ObjManagerInst::setKeyTracking(true);
    // Repeats the value already set and must stay silent: four calls, two changes, two signals.
    ObjManagerInst::setKeyTracking(true);
    // The general query is true for key tracking too, with no mouse drag running.
    EXPECT_TRUE(ObjManagerInst::isTracking());
    EXPECT_TRUE(ObjManagerInst::isKeyTracking());
    ObjManagerInst::setKeyTracking(false);
    ObjManagerInst::setKeyTracking(false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}
