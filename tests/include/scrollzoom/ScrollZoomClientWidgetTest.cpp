#include "HandClock.h"
#include "scrollzoom/ScrollZoomBackgrWidget.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "scrollzoom/ScrollZoomWidget.h"

#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct ScrZCall {
    bool scroll;
    int dx;
    int dy;
};

// Records the updates it gets from its axes.
class RecordingClient : public ScrollZoomClientWidget
{
public:
    using ScrollZoomClientWidget::ScrollZoomClientWidget;
    void doScrZUpdate(bool bScroll, int dx, int dy) override
    {
        calls.push_back({ bScroll, dx, dy });
        ScrollZoomClientWidget::doScrZUpdate(bScroll, dx, dy);
    }
    std::vector<ScrZCall> calls;
};

// Records the rectangles of background it has to paint.
class RecordingBackgr : public ScrollZoomBackgrWidget
{
public:
    using ScrollZoomBackgrWidget::ScrollZoomBackgrWidget;
    std::vector<QRect> backgr;
    int foregrCalls = 0;

protected:
    void paintBackgr(QPainter* p, const QRect& r) override
    {
        backgr.push_back(r);
        // Content that moves with the scroll position: a stripe per 10 content pixels.
        for (int x = r.left(); x <= r.right(); ++x) {
            const int content = x + scrollPos().x();
            p->fillRect(QRect(x, r.top(), 1, r.height()), (content / 10) % 2 ? Qt::black : Qt::white);
        }
    }
    void paintForegr(QPainter*, const QRect&) override { ++foregrCalls; }
};

// Waits until the view painted background, then lets the paint settle.
bool scrZWaitForBackgr(RecordingBackgr& view)
{
    const bool painted = testsupport::waitUntil([&] { return !view.backgr.empty(); });
    testsupport::waitUntil([] { return false; }, 50);
    return painted;
}

// Records the mouse moves it gets.
class MoveTarget : public QWidget
{
public:
    int moves = 0;
    Qt::MouseButtons lastButtons;

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        ++moves;
        lastButtons = e->buttons();
    }
};

void scrZSendWheel(QWidget* w, QPoint angle, QPoint pixel = QPoint(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent e(QPointF(10, 10), QPointF(w->mapToGlobal(QPoint(10, 10))), pixel, angle, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Presses the left button over the widget (seen by the clients' event filters).
void scrZPressLeft(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void scrZReleaseLeft(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Outside the anonymous namespace: the test classes derive from it.
class ScrollZoomClientTest : public ::testing::Test
{
protected:
    ScrollZoomClientTest()
    {
        x.setTotalX(0.0, 1000.0, 0);
        y.setOrientation(Qt::Vertical);
        y.setTotalX(127.0, 0.0, 0);
    }
    // Shows a 200 x 100 client with x at 100..300 and y at 100..50.
    void showWithBothAxes(QWidget& client)
    {
        client.resize(200, 100);
        client.show();
        x.setX1AndZoomF(100.0, 1.0);
        y.setX1AndZoomF(100.0, 2.0);
    }

    ScrollZoomWidget x;
    ScrollZoomWidget y;
};

TEST_F(ScrollZoomClientTest, TwoViewsShareOneAxis)
{
    RecordingClient a(&x, nullptr);
    RecordingClient b(&x, nullptr);
    a.resize(200, 50);
    a.show();
    b.resize(200, 50);
    b.show();
    EXPECT_EQ(200, x.clientPixels());
    x.setX1AndZoomF(100.0, 1.0);
    EXPECT_EQ(QPoint(100, 0), a.scrollPos());
    EXPECT_EQ(QPoint(100, 0), b.scrollPos());
    EXPECT_EQ(1000, a.xTotal());
    a.calls.clear();
    b.calls.clear();

    x.setX1(107.0); // 7 content pixels at an unchanged zoom
    for (RecordingClient* c : { &a, &b }) {
        ASSERT_EQ(1u, c->calls.size());
        EXPECT_TRUE(c->calls[0].scroll);
        EXPECT_EQ(7, c->calls[0].dx);
        EXPECT_EQ(0, c->calls[0].dy);
        EXPECT_EQ(QPoint(107, 0), c->scrollPos());
    }

    x.setZoomF(2.0); // a zoom repaints everything
    for (RecordingClient* c : { &a, &b }) {
        ASSERT_EQ(2u, c->calls.size());
        EXPECT_FALSE(c->calls[1].scroll);
    }
    EXPECT_EQ(2000, a.xTotal());
}

TEST_F(ScrollZoomClientTest, ClientRectWithoutAxesAndBeforeTheTotal)
{
    RecordingClient none(nullptr, nullptr);
    none.resize(120, 80);
    none.show();
    EXPECT_EQ(QRect(0, 0, 120, 80), none.clientRect());
    EXPECT_FALSE(none.zoomSteps(1.0));
    EXPECT_FALSE(none.zoomFactor(2.0));
    EXPECT_EQ(nullptr, none.scrollZoomWidget());
    EXPECT_EQ(nullptr, none.xScrollZoomWidget());

    RecordingClient c(&x, &y);
    c.resize(200, 100);
    c.show();
    EXPECT_EQ(&x, c.xScrollZoomWidget());
    EXPECT_EQ(&y, c.scrollZoomWidget());
    x.setOverZoomAlign(3);
    x.setZoomF(0.1); // 2000 units visible, the total of 1000 centred
    EXPECT_LT(c.xStart(), 0);
    EXPECT_EQ(-50, c.xStart());
    EXPECT_EQ(50, c.clientRect().left());
    EXPECT_EQ(100, c.clientRect().width());
    EXPECT_EQ(QPoint(-50, c.yStart()), scrollPosOf(&c));

    QAbstractScrollArea area;
    area.horizontalScrollBar()->setRange(-20, 100);
    area.horizontalScrollBar()->setValue(5);
    area.verticalScrollBar()->setRange(0, 100);
    area.verticalScrollBar()->setValue(9);
    EXPECT_EQ(QPoint(25, 9), scrollPosOf(&area));
    QObject plain;
    EXPECT_EQ(QPoint(0, 0), scrollPosOf(&plain));
}

TEST_F(ScrollZoomClientTest, ResizeKeepsTheStartOfXAndTheCentreOfY)
{
    RecordingClient c(&x, &y);
    c.resize(200, 100);
    c.show();
    x.setX1AndZoomF(100.0, 2.0);
    y.setX1AndZoomF(100.0, 2.0); // 100..50
    c.resize(300, 140);
    c.show();
    EXPECT_DOUBLE_EQ(100.0, x.x1());
    EXPECT_DOUBLE_EQ(2.0, x.zoomF());
    EXPECT_DOUBLE_EQ(250.0, x.x2());
    EXPECT_DOUBLE_EQ(2.0, y.zoomF());
    EXPECT_DOUBLE_EQ(75.0, (y.x1() + y.x2()) / 2);
    EXPECT_DOUBLE_EQ(110.0, y.x1());
    EXPECT_EQ(300, x.clientPixels());
    EXPECT_EQ(140, y.clientPixels());
    EXPECT_EQ(200, c.xStart());
    EXPECT_EQ(500, c.xEnd());
}

TEST_F(ScrollZoomClientTest, WheelScrollsAndZoomsTheAxes)
{
    testsupport::HandClock clock;
    RecordingClient c(&x, &y);
    showWithBothAxes(c);
    scrZSendWheel(&c, QPoint(0, 120)); // no axis scrolls by wheel yet
    EXPECT_DOUBLE_EQ(100.0, x.x1());

    x.setWheelScrollFactor(0.1);
    scrZSendWheel(&c, QPoint(0, 120)); // only x takes part: the larger component moves it
    EXPECT_DOUBLE_EQ(80.0, x.x1());
    scrZSendWheel(&c, QPoint(0, 0), QPoint(-30, 0)); // pixel delta
    EXPECT_DOUBLE_EQ(110.0, x.x1());

    y.setWheelScrollFactor(0.1);
    scrZSendWheel(&c, QPoint(0, -120)); // both: vertical wheel moves y
    EXPECT_DOUBLE_EQ(110.0, x.x1());
    EXPECT_DOUBLE_EQ(95.0, y.x1()); // 100 + 0.1 * (50 - 100)
    const double yMoved = y.lastInteractionTime();
    clock.advanceMs(400);
    scrZSendWheel(&c, QPoint(0, -120), QPoint(), Qt::ShiftModifier); // Shift swaps: x moves
    EXPECT_DOUBLE_EQ(130.0, x.x1());
    EXPECT_DOUBLE_EQ(95.0, y.x1());
    // The wheel counts as the user's interaction with the axis it moved, at
    // the clock's time.
    EXPECT_DOUBLE_EQ(x.lastInteractionTime(), clock.ms() / 1000.0);
    EXPECT_DOUBLE_EQ(y.lastInteractionTime(), yMoved);

    x.setWheelZoomBase(2.0);
    y.setWheelZoomBase(4.0);
    scrZSendWheel(&c, QPoint(0, 120), QPoint(), Qt::ControlModifier); // mean base 3
    EXPECT_DOUBLE_EQ(3.0, x.zoomF());
    EXPECT_DOUBLE_EQ(6.0, y.zoomF());
}

TEST_F(ScrollZoomClientTest, PinchZoomsTheZoomableAxes)
{
    RecordingClient c(&x, &y);
    showWithBothAxes(c);
    QPinchGesture gesture;
    gesture.setScaleFactor(1.5);
    {
        QGestureEvent e(QList<QGesture*>{ &gesture });
        QApplication::sendEvent(&c, &e);
        EXPECT_FALSE(e.isAccepted(&gesture)); // nothing zoomable
    }
    x.setZoomable(true);
    {
        QGestureEvent e(QList<QGesture*>{ &gesture });
        QApplication::sendEvent(&c, &e);
        EXPECT_TRUE(e.isAccepted(&gesture));
    }
    EXPECT_DOUBLE_EQ(1.5, x.zoomF());
    EXPECT_DOUBLE_EQ(2.0, y.zoomF());
    // The factor is limited by the axis: zooming out stops at the whole total.
    EXPECT_TRUE(c.zoomFactor(0.01));
    EXPECT_DOUBLE_EQ(0.2, x.zoomF());
}

TEST_F(ScrollZoomClientTest, AutoScrollSpeedAtTheEdges)
{
    RecordingClient c(&x, nullptr);
    c.resize(200, 100);
    c.show();
    x.setX1AndZoomF(500.0, 1.0);
    c.setAutoScrollMode(Qt::LeftButton);
    c.setAutoScrollParams(10, 0.5);
    MoveTarget target;
    c.setMouseEventTarget(&target);

    QCursor::setPos(c.mapToGlobal(QPoint(100, 50))); // the middle: nothing moves
    scrZPressLeft(&c, QPoint(100, 50));
    EXPECT_TRUE(c.isAutoScrollRunning());
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_DOUBLE_EQ(500.0, x.x1());

    QCursor::setPos(c.mapToGlobal(QPoint(4, 50))); // 6 px into the margin: 3 px per tick
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.x1() < 500.0; }, 20000));
    const double moved = 500.0 - x.x1();
    EXPECT_DOUBLE_EQ(0.0, std::fmod(moved, 3.0)) << moved;
    EXPECT_GT(target.moves, 0);
    EXPECT_EQ(Qt::MouseButtons(Qt::LeftButton), target.lastButtons);

    QCursor::setPos(c.mapToGlobal(QPoint(197, 50))); // right margin: d = 197 + 10 - 200 + 1 = 8: 4 px
    const double before = x.x1();
    ASSERT_TRUE(testsupport::waitUntil([&] { return x.x1() > before; }, 20000));
    EXPECT_DOUBLE_EQ(0.0, std::fmod(x.x1() - before, 4.0));

    scrZReleaseLeft(&c, QPoint(197, 50));
    EXPECT_FALSE(c.isAutoScrollRunning());
    const double stopped = x.x1();
    testsupport::waitUntil([] { return false; }, 150);
    EXPECT_EQ(stopped, x.x1());

    // Forced automatic scrolling runs without a button.
    c.startAutoScroll();
    EXPECT_TRUE(c.isAutoScrollRunning());
    c.stopAutoScroll();
    EXPECT_FALSE(c.isAutoScrollRunning());
}

TEST_F(ScrollZoomClientTest, AutoScrollNeedsMoreThanThreeMargins)
{
    for (int width : { 30, 31 }) {
        RecordingClient c(&x, nullptr);
        c.resize(width, 50);
        c.show();
        x.setX1AndZoomF(500.0, 1.0);
        c.setAutoScrollMode(Qt::LeftButton);
        QCursor::setPos(c.mapToGlobal(QPoint(2, 20)));
        scrZPressLeft(&c, QPoint(2, 20));
        // Scrolling is waited for generously; that none comes, for a while.
        const bool moved = testsupport::waitUntil([&] { return x.x1() != 500.0; }, width == 31 ? 20000 : 300);
        EXPECT_EQ(width == 31, moved) << width;
        scrZReleaseLeft(&c, QPoint(2, 20));
    }
}

TEST_F(ScrollZoomClientTest, BackgroundViewRepaintsOnlyTheUncoveredStrip)
{
    RecordingBackgr view(&x, nullptr);
    view.resize(200, 60);
    view.show();
    x.setX1AndZoomF(100.0, 1.0);
    ASSERT_TRUE(scrZWaitForBackgr(view));
    view.backgr.clear();

    x.setX1(107.0);
    ASSERT_TRUE(scrZWaitForBackgr(view));
    ASSERT_EQ(1u, view.backgr.size());
    EXPECT_EQ(QRect(193, 0, 7, 60), view.backgr[0]);

    // The scrolled pixels are still right: the stripes follow the content.
    const QImage image = view.grab().toImage();
    for (int px : { 0, 50, 120, 192, 193, 199 }) {
        const bool black = ((px + 107) / 10) % 2;
        EXPECT_EQ(black ? qRgb(0, 0, 0) : qRgb(255, 255, 255), image.pixel(px, 30)) << px;
    }

    // A zoom repaints the whole background once.
    view.backgr.clear();
    x.setZoomF(2.0);
    ASSERT_TRUE(scrZWaitForBackgr(view));
    ASSERT_EQ(1u, view.backgr.size());
    EXPECT_EQ(QRect(0, 0, 200, 60), view.backgr[0]);
}

namespace {

// A background view whose device-pixel ratio the test chooses.
class RatioBackgr : public RecordingBackgr
{
public:
    using RecordingBackgr::RecordingBackgr;
    double ratio = 1.0;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        if (m == PdmDevicePixelRatio)
            return int(ratio);
        if (m == PdmDevicePixelRatioScaled)
            return int(ratio * devicePixelRatioFScale());
        return RecordingBackgr::metric(m);
    }
};

} // namespace

TEST_F(ScrollZoomClientTest, BackgroundFollowsTheDevicePixelRatio)
{
    RatioBackgr view(&x, nullptr);
    view.resize(200, 60);
    view.show();
    x.setX1AndZoomF(100.0, 1.0);
    ASSERT_TRUE(scrZWaitForBackgr(view));

    // A new ratio recreates the pixmap and repaints the whole background once.
    view.backgr.clear();
    view.ratio = 2.0;
    view.update();
    ASSERT_TRUE(scrZWaitForBackgr(view));
    ASSERT_EQ(1u, view.backgr.size());
    EXPECT_EQ(QRect(0, 0, 200, 60), view.backgr[0]);

    // A scroll at ratio 2 repaints the same logical strip.
    view.backgr.clear();
    x.setX1(107.0);
    ASSERT_TRUE(scrZWaitForBackgr(view));
    ASSERT_EQ(1u, view.backgr.size());
    EXPECT_EQ(QRect(193, 0, 7, 60), view.backgr[0]);
}
