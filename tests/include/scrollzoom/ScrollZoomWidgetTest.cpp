#include "scrollzoom/ScrollZoomWidget.h"

#include "HandClock.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGestureEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPixmap>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

// A horizontal axis of 300 pixels over the total 0..300 with a 100-pixel client.
class ScrollZoomWidgetTest : public ::testing::Test
{
protected:
    ScrollZoomWidgetTest()
    {
        axis.resize(300, 31);
        axis.show();
    }

    void mouse(QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint pos(x, 15);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, axis.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      mods);
        QApplication::sendEvent(&axis, &e);
    }

    void drag(int from, int to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, from, Qt::NoButton, mods);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
    }

    void wheel(QPoint angle, QPoint pixel = QPoint(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWheelEvent e(QPointF(10, 10), QPointF(axis.mapToGlobal(QPoint(10, 10))), pixel, angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&axis, &e);
    }

    // A pinch gesture with the given scale factor; true when it was accepted.
    bool pinch(double scale)
    {
        QPinchGesture gesture;
        gesture.setScaleFactor(scale);
        QGestureEvent e(QList<QGesture*>{ &gesture });
        e.setAccepted(false);
        e.setAccepted(&gesture, false);
        QApplication::sendEvent(&axis, &e);
        return e.isAccepted(&gesture);
    }

    ScrollZoomWidget axis;
};

TEST_F(ScrollZoomWidgetTest, NormalisesAProposedRange)
{
    EXPECT_EQ(0.0, axis.x1());
    EXPECT_EQ(300.0, axis.x2());
    EXPECT_EQ(100, axis.clientPixels());

    // 10..10.01 grows to the span clientPixels / maxZoomF, keeping its start.
    axis.setX1AndZoomF(10.0, 10000.0);
    EXPECT_DOUBLE_EQ(10.0, axis.x1());
    EXPECT_NEAR(10.1, axis.x2(), 1e-12);

    // Zooming out beyond the total gives exactly the total.
    axis.setZoomF(0.01);
    EXPECT_EQ(0.0, axis.x1());
    EXPECT_EQ(300.0, axis.x2());

    // A span that sticks out is shifted into the total.
    axis.setX1AndZoomF(250.0, 1.0);
    EXPECT_DOUBLE_EQ(200.0, axis.x1());
    EXPECT_DOUBLE_EQ(300.0, axis.x2());
    axis.setX1(-40.0);
    EXPECT_DOUBLE_EQ(0.0, axis.x1());
    EXPECT_DOUBLE_EQ(100.0, axis.x2());
    EXPECT_DOUBLE_EQ(1.0, axis.zoomF());
}

TEST_F(ScrollZoomWidgetTest, OverZoomAlignPlacesTheTotalInsideALargerView)
{
    QSignalSpy updates(&axis, &ScrollZoomWidget::si_update);
    axis.setOverZoomAlign(3);
    EXPECT_EQ(1, updates.count());
    axis.setZoomF(100.0 / 600.0);
    EXPECT_DOUBLE_EQ(-150.0, axis.x1());
    EXPECT_DOUBLE_EQ(450.0, axis.x2());
    EXPECT_TRUE(axis.isOutOfTotal());
    EXPECT_FALSE(axis.canScroll());
    // The bar fills the widget while the view extends past the total.
    EXPECT_EQ(0, axis.barStart());
    EXPECT_EQ(299, axis.barEnd());

    axis.setOverZoomAlign(1);
    axis.setZoomF(100.0 / 600.0);
    EXPECT_DOUBLE_EQ(0.0, axis.x1());
    EXPECT_DOUBLE_EQ(600.0, axis.x2());

    // A click beside the bar does not scroll while the view extends past the total.
    axis.setOverZoomAlign(0);
    axis.setX1AndZoomF(0.0, 1.0);
    axis.setOverZoomAlign(2);
    axis.setZoomF(100.0 / 400.0);
    ASSERT_TRUE(axis.isOutOfTotal());
    const double before = axis.x1();
    axis.setOverZoomAlign(2);
    mouse(QEvent::MouseButtonPress, 299);
    mouse(QEvent::MouseButtonRelease, 299);
    EXPECT_FALSE(axis.isAnimating());
    EXPECT_EQ(before, axis.x1());
}

TEST_F(ScrollZoomWidgetTest, DraggingTheBarStopsAtTheEndOfTheTotal)
{
    // The last interaction is kept on the program's clock, which the test moves.
    testsupport::HandClock clock;
    const auto now = [&clock] { return clock.ms() / 1000.0; };
    axis.setX1AndZoomF(0.0, 1.0); // 0..100, bar over pixels 0..100
    EXPECT_FALSE(axis.dragging());
    mouse(QEvent::MouseMove, 50, Qt::NoButton);
    EXPECT_EQ(ScrollZoomWidget::HoverBar, axis.hoverPart());
    mouse(QEvent::MouseButtonPress, 50);
    EXPECT_TRUE(axis.dragging());
    EXPECT_DOUBLE_EQ(axis.lastInteractionTime(), now());
    clock.advanceMs(300);
    mouse(QEvent::MouseMove, 80);
    EXPECT_DOUBLE_EQ(30.0, axis.x1());
    EXPECT_DOUBLE_EQ(130.0, axis.x2());
    mouse(QEvent::MouseMove, 290);
    EXPECT_DOUBLE_EQ(200.0, axis.x1());
    EXPECT_DOUBLE_EQ(300.0, axis.x2());
    // While dragging, the last interaction is now.
    EXPECT_DOUBLE_EQ(axis.lastInteractionTime(), now());
    const double released = now();
    mouse(QEvent::MouseButtonRelease, 290);
    EXPECT_FALSE(axis.dragging());
    // Released, it stays at the end of the drag.
    clock.advanceMs(5000);
    EXPECT_DOUBLE_EQ(axis.lastInteractionTime(), released);
}

TEST_F(ScrollZoomWidgetTest, DraggingAnEdgeZoomsAroundTheMiddleOrMovesOneEdge)
{
    // Pixels 0..299 show 0..300: 100..200 lies over pixels 100..199; a drag
    // moves by length / 300 = 1 unit per pixel.
    axis.setX1AndZoomF(100.0, 1.0);
    ASSERT_EQ(100, axis.barStart());
    ASSERT_EQ(199, axis.barEnd());
    drag(199, 219); // end edge: symmetric zoom out by 20 on both sides
    EXPECT_DOUBLE_EQ(80.0, axis.x1());
    EXPECT_DOUBLE_EQ(220.0, axis.x2());

    drag(80, 130, Qt::ControlModifier); // start edge with Control: only the start moves
    EXPECT_DOUBLE_EQ(130.0, axis.x1());
    EXPECT_DOUBLE_EQ(220.0, axis.x2());

    drag(219, 249, Qt::ShiftModifier); // end edge with Shift
    EXPECT_DOUBLE_EQ(130.0, axis.x1());
    EXPECT_DOUBLE_EQ(250.0, axis.x2());

    // The start edge dragged past the middle stops at the smallest span.
    drag(130, 290);
    EXPECT_NEAR(190.0 - 0.05, axis.x1(), 1e-9);
    EXPECT_NEAR(190.0 + 0.05, axis.x2(), 1e-9);
}

TEST_F(ScrollZoomWidgetTest, ClickBesideTheBarScrollsAPageAnimated)
{
    axis.setX1AndZoomF(0.0, 1.0);
    mouse(QEvent::MouseButtonPress, 250);
    mouse(QEvent::MouseButtonRelease, 250);
    EXPECT_TRUE(axis.isAnimating());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !axis.isAnimating(); }, 20000));
    EXPECT_DOUBLE_EQ(90.0, axis.x1());
    EXPECT_DOUBLE_EQ(190.0, axis.x2());

    // A move of at most one pixel happens at once.
    axis.scrollToAnimated(90.5, 1.0);
    EXPECT_FALSE(axis.isAnimating());
    EXPECT_DOUBLE_EQ(90.5, axis.x1());
    axis.scrollToAnimated(1000.0, 1.0); // limited to the total
    axis.stopAnimation();
    EXPECT_FALSE(axis.isAnimating());
    axis.scrollToAnimated(1000.0, 0.05);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !axis.isAnimating(); }, 20000));
    EXPECT_DOUBLE_EQ(200.0, axis.x1());
}

TEST_F(ScrollZoomWidgetTest, WheelScrollsAndZooms)
{
    axis.setX1AndZoomF(100.0, 1.0);
    wheel(QPoint(0, 120)); // the wheel does not scroll by default
    EXPECT_DOUBLE_EQ(100.0, axis.x1());

    axis.setWheelScrollFactor(0.1);
    axis.setWheelZoomBase(2.0);
    wheel(QPoint(0, 120)); // one step back by a tenth of the span
    EXPECT_DOUBLE_EQ(90.0, axis.x1());
    wheel(QPoint(-240, 60)); // the larger component counts: two steps forward
    EXPECT_DOUBLE_EQ(110.0, axis.x1());
    wheel(QPoint(0, 120), QPoint(0, -30)); // a pixel delta wins
    EXPECT_DOUBLE_EQ(140.0, axis.x1());

    wheel(QPoint(0, 120), QPoint(), Qt::ControlModifier); // zoom in by 2 around the centre
    EXPECT_DOUBLE_EQ(2.0, axis.zoomF());
    EXPECT_DOUBLE_EQ(165.0, axis.x1());
    EXPECT_DOUBLE_EQ(215.0, axis.x2());

    axis.setWheelScrollFactor(-1.0);
    EXPECT_EQ(0.0, axis.wheelScrollFactor());
    axis.setWheelZoomBase(0.5);
    EXPECT_EQ(1.0, axis.wheelZoomBase());
}

TEST_F(ScrollZoomWidgetTest, PinchZoomsOnlyAZoomableAxis)
{
    axis.setX1AndZoomF(100.0, 1.0);
    EXPECT_FALSE(pinch(2.0));
    EXPECT_DOUBLE_EQ(1.0, axis.zoomF());
    axis.setZoomable(true);
    EXPECT_TRUE(pinch(2.0));
    EXPECT_DOUBLE_EQ(2.0, axis.zoomF());
    EXPECT_DOUBLE_EQ(125.0, axis.x1());
    EXPECT_TRUE(pinch(1.0)); // accepted, nothing changes
    EXPECT_DOUBLE_EQ(2.0, axis.zoomF());
}

TEST_F(ScrollZoomWidgetTest, DescendingTotalKeepsItsDirection)
{
    axis.setTotalX(127.0, 0.0, 0);
    EXPECT_EQ(127.0, axis.x1());
    EXPECT_EQ(0.0, axis.x2());
    axis.setZoomF(2.0);
    EXPECT_GT(axis.x1(), axis.x2());
    EXPECT_DOUBLE_EQ(50.0, std::abs(axis.x1() - axis.x2()));
    axis.setX1(200.0);
    EXPECT_DOUBLE_EQ(127.0, axis.x1());
    EXPECT_DOUBLE_EQ(77.0, axis.x2());
    axis.setX1AndZoomF(40.0, 4.0);
    EXPECT_DOUBLE_EQ(40.0, axis.x1());
    EXPECT_DOUBLE_EQ(15.0, axis.x2());
    axis.setX1AndZoomF(10.0, 1.0); // 10..-90 is shifted to 100..0
    EXPECT_DOUBLE_EQ(100.0, axis.x1());
    EXPECT_DOUBLE_EQ(0.0, axis.x2());
    EXPECT_LT(axis.barStart(), axis.barEnd());

    axis.setX1AndZoomF(100.0, 4.0);
    drag(axis.barStart() + 3, axis.barStart() + 30); // drag the bar towards the low pitches
    EXPECT_GT(axis.x1(), axis.x2());
    EXPECT_LT(axis.x1(), 100.0);
    EXPECT_DOUBLE_EQ(25.0, axis.x1() - axis.x2());
}

TEST_F(ScrollZoomWidgetTest, BarIsNeverShorterThanFifteenPixels)
{
    axis.setX1AndZoomF(150.0, 100.0); // span 1 of 300: one pixel
    EXPECT_EQ(15, axis.barEnd() - axis.barStart() + 1);
    EXPECT_NEAR(150, (axis.barStart() + axis.barEnd()) / 2, 1);
    axis.setX1AndZoomF(0.0, 100.0);
    EXPECT_EQ(0, axis.barStart());
    EXPECT_EQ(14, axis.barEnd());
    axis.setX1AndZoomF(299.0, 100.0);
    EXPECT_EQ(299, axis.barEnd());
    EXPECT_EQ(285, axis.barStart());
}

TEST_F(ScrollZoomWidgetTest, EnsureVisible)
{
    axis.setX1AndZoomF(100.0, 1.0); // view 100..200
    double x = -1;
    EXPECT_FALSE(axis.ensureVisible(120.0, 150.0, x, false, 0)); // already inside
    EXPECT_EQ(100.0, x);
    EXPECT_FALSE(axis.ensureVisible(50.0, 250.0, x, false, 0)); // view inside the target
    EXPECT_TRUE(axis.ensureVisible(180.0, 230.0, x, false, 0));
    EXPECT_DOUBLE_EQ(130.0, x);
    EXPECT_TRUE(axis.ensureVisible(180.0, 230.0, x, false, 10)); // 10 px = 10 units margin
    EXPECT_DOUBLE_EQ(140.0, x);
    EXPECT_TRUE(axis.ensureVisible(60.0, 90.0, x, false, 5));
    EXPECT_DOUBLE_EQ(55.0, x);
    EXPECT_TRUE(axis.ensureVisible(290.0, 320.0, x, false, 50)); // target limited to the total
    EXPECT_DOUBLE_EQ(200.0, x);
    x = 20.0; // proposed start 20..120
    EXPECT_TRUE(axis.ensureVisible(150.0, 160.0, x, true, 0));
    EXPECT_DOUBLE_EQ(60.0, x);
    EXPECT_FALSE(axis.ensureVisible(400.0, 500.0, x, false, 0)); // empty target
    EXPECT_EQ(100.0, axis.x1()); // nothing applied
}

TEST_F(ScrollZoomWidgetTest, ZoomLimitsAndClientPixels)
{
    axis.setX1AndZoomF(100.0, 1.0);
    EXPECT_DOUBLE_EQ(1000.0, axis.limitZoomF(5000.0));
    EXPECT_DOUBLE_EQ(100.0 / 300.0, axis.limitZoomF(0.01));
    EXPECT_DOUBLE_EQ(0.5, axis.limitZoomFactor(0.5));
    EXPECT_DOUBLE_EQ(1.0 / 3.0, axis.limitZoomFactor(0.001));
    axis.setOverZoomAlign(3);
    EXPECT_DOUBLE_EQ(1e-6, axis.limitZoomF(0.0));

    axis.setOverZoomAlign(0);
    axis.setX1AndZoomF(100.0, 1.0);
    int start, end, total;
    axis.clientPixelValues(start, end, total);
    EXPECT_EQ(100, start);
    EXPECT_EQ(200, end);
    EXPECT_EQ(300, total);
    int from, to;
    axis.clientPixelRange(from, to);
    EXPECT_EQ(0, from);
    EXPECT_EQ(100, to);

    axis.setOverZoomAlign(3);
    axis.setZoomF(100.0 / 600.0); // -150..450
    axis.clientPixelValues(start, end, total);
    EXPECT_EQ(-25, start);
    EXPECT_EQ(75, end);
    EXPECT_EQ(50, total);
    axis.clientPixelRange(from, to);
    EXPECT_EQ(25, from);
    EXPECT_EQ(75, to);

    QSignalSpy updates(&axis, &ScrollZoomWidget::si_update);
    axis.setMaxZoomF(1000.0, 0); // unchanged: nothing
    axis.setTotalX(0.0, 300.0, 0);
    EXPECT_EQ(0, updates.count());
}

TEST_F(ScrollZoomWidgetTest, BackgroundIsFetchedOnlyForANewLengthOrOverhang)
{
    int requests = 0;
    QObject::connect(&axis, &ScrollZoomWidget::si_getBackgrPixmap, [&](int length, QPixmap*& pixmap) {
        ++requests;
        pixmap = new QPixmap(length, 12);
        pixmap->fill(Qt::green);
    });
    axis.forceNewBackground();
    EXPECT_EQ(1, requests);
    EXPECT_EQ(12, axis.thickness());
    EXPECT_EQ(QSize(0, 12 + 2 * 3), axis.sizeHint());
    axis.setX1AndZoomF(10.0, 1.0);
    axis.setX1(50.0);
    EXPECT_EQ(1, requests); // scrolling inside the total fetches nothing
    axis.resize(200, 31);
    EXPECT_EQ(2, requests); // once for the new length
    const int afterResize = requests;
    axis.setOverZoomAlign(3);
    axis.setZoomF(100.0 / 600.0);
    EXPECT_GT(requests, afterResize); // new overhang
    ASSERT_TRUE(axis.background());
    EXPECT_EQ(200, axis.background()->width());
}

TEST_F(ScrollZoomWidgetTest, BarIsPaintedInTheStyleSheetColours)
{
    axis.setStyleSheet(QStringLiteral(
        "ScrollZoomWidget { qproperty-backgrCol: #ffffff; qproperty-barNormalCol: #00ff00;"
        " qproperty-barUnderZoomCol: #0000ff; qproperty-areaBorderCol: transparent;"
        " qproperty-areaNormalCol: #ff0000; qproperty-areaHoverCol: #ff00ff; }"));
    axis.ensurePolished();
    EXPECT_EQ(QColor(255, 0, 0), axis.areaNormalCol());
    EXPECT_EQ(QColor(0, 255, 0), axis.barNormalCol());

    axis.setX1AndZoomF(100.0, 1.0); // bar over pixels 100..199
    QImage image = axis.grab().toImage();
    const int y = 2; // outside the band: only the bar and the background
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(99, y));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(100, y));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(199, y));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(200, y));
    EXPECT_EQ(qRgb(0, 255, 0), image.pixel(50, 15)); // the band inside the total

    // A narrow bar is painted 15 pixels wide.
    axis.setX1AndZoomF(150.0, 1000.0);
    image = axis.grab().toImage();
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(15, red);
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(axis.barStart(), y));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(axis.barEnd(), y));

    // Outside the total the band has the under-zoom colour; hover paints the hover fill.
    axis.setOverZoomAlign(3);
    axis.setZoomF(100.0 / 600.0); // total over pixels 75..225
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&axis, &enter);
    image = axis.grab().toImage();
    EXPECT_EQ(qRgb(255, 0, 255), image.pixel(30, y));
}

TEST(ScrollZoomWidgetDeathTest, InvalidArgumentsAreFatal)
{
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            ScrollZoomWidget().setTotalX(3.0, 3.0, 0);
        },
        ::testing::ExitedWithCode(1), "ScrollZoomWidget::setTotalX - Invalid range");
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            ScrollZoomWidget().setMaxZoomF(0.0, 0);
        },
        ::testing::ExitedWithCode(1), "ScrollZoomWidget::setMaxZoomF - Invalid value");
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            ScrollZoomWidget w;
            QObject::connect(&w, &ScrollZoomWidget::si_getBackgrPixmap,
                             [](int length, QPixmap*& p) { p = new QPixmap(length + 1, 5); });
            w.forceNewBackground();
        },
        ::testing::ExitedWithCode(1), "ScrollZoomWidget::forceNewBackground - Pixmap has invalid width");
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            ScrollZoomWidget w;
            w.setOrientation(Qt::Vertical);
            QObject::connect(&w, &ScrollZoomWidget::si_getBackgrPixmap,
                             [](int length, QPixmap*& p) { p = new QPixmap(5, length + 1); });
            w.forceNewBackground();
        },
        ::testing::ExitedWithCode(1), "ScrollZoomWidget::forceNewBackground - Pixmap has invalid height");
}

TEST_F(ScrollZoomWidgetTest, HoverArrowsStatusTipAndSizeHints)
{
    EXPECT_EQ(QStringLiteral("Scrollen: Balken ziehen.  Zoom: Ränder des Balkens ziehen (auch mit Ctrl)."),
              axis.statusTip());
    EXPECT_EQ(QSize(0, 25 + 6), axis.sizeHint());
    EXPECT_EQ(QSize(10, 25 + 6), axis.minimumSizeHint());
    axis.setBarMargin(5);
    axis.setBarThickness(20);
    EXPECT_EQ(QSize(0, 30), axis.sizeHint());

    axis.setStyleSheet(QStringLiteral("ScrollZoomWidget { qproperty-backgrCol: #ffffff; qproperty-barNormalCol: "
                                      "#ffffff; qproperty-areaBorderCol: transparent; qproperty-areaNormalCol: "
                                      "#ffffff; qproperty-areaHoverCol: #ffffff; qproperty-arrowCol: #000000; }"));
    axis.ensurePolished();
    axis.setX1AndZoomF(100.0, 1.0); // bar 100..199: wide enough for the middle arrows
    const int centre = 5 + 20 / 2; // across: barMargin + thickness div 2
    QImage image = axis.grab().toImage();
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(150, centre)); // no arrows without hover
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&axis, &enter);
    image = axis.grab().toImage();
    const int m = (100 + 199) / 2; // middle pair: bases at m - 1 and m + 1
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(m - 3, centre));
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(m + 3, centre));
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(100 - 4, centre)); // outward at the start edge
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(199 + 4, centre)); // outward at the end edge
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(m, centre + 8)); // beyond the 10-pixel base
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&axis, &leave);
    image = axis.grab().toImage();
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(m - 3, centre));
}

TEST(ScrollZoomWidgetVerticalTest, VerticalAxisLaysOutAlongItsHeight)
{
    testsupport::HandClock clock;
    ScrollZoomWidget axis;
    axis.setOrientation(Qt::Vertical);
    EXPECT_EQ(QSizePolicy::Fixed, axis.sizePolicy().horizontalPolicy());
    EXPECT_EQ(QSizePolicy::Expanding, axis.sizePolicy().verticalPolicy());
    EXPECT_EQ(QSize(31, 0), axis.sizeHint());
    axis.resize(31, 300);
    axis.show();
    axis.setTotalX(127.0, 0.0, 0);
    axis.setX1AndZoomF(100.0, 4.0); // 100..75 of 127..0
    EXPECT_EQ(qRound(27 * 299 / 127.0), axis.barStart());
    EXPECT_EQ(qRound(52 * 299 / 127.0), axis.barEnd());

    axis.setStyleSheet(QStringLiteral("ScrollZoomWidget { qproperty-backgrCol: #ffffff; qproperty-areaBorderCol: "
                                      "transparent; qproperty-areaNormalCol: #ff0000; }"));
    axis.ensurePolished();
    const QImage image = axis.grab().toImage();
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(1, axis.barStart()));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(1, axis.barEnd()));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(1, axis.barEnd() + 1));

    // A drag downwards moves towards the low end of the descending total.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(15, axis.barStart() + 10),
                      axis.mapToGlobal(QPoint(15, axis.barStart() + 10)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&axis, &press);
    EXPECT_TRUE(axis.dragging());
    clock.advanceMs(700);
    EXPECT_DOUBLE_EQ(axis.lastInteractionTime(), clock.ms() / 1000.0); // the current time while dragging
    QMouseEvent move(QEvent::MouseMove, QPoint(15, axis.barStart() + 110),
                     axis.mapToGlobal(QPoint(15, axis.barStart() + 110)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&axis, &move);
    EXPECT_NEAR(100.0 - 100.0 * 127.0 / 300.0, axis.x1(), 1e-9);
    EXPECT_DOUBLE_EQ(25.0, axis.x1() - axis.x2());
}
