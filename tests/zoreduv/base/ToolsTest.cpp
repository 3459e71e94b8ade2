// Library tools: fatal reporter, step functions, geometry, widgets.
#include "base/CStepFunction.h"
#include "base/ZoreduvTools.h"
#include "view/OpaqueWidget.h"
#include "view/QScrollBarEx.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

// There is one breakpoint more than there are intervals, so this loop runs up to and including
// count, while the one for the values stops before it.
std::vector<double> breakpoints(const CStepFunction& f)
{
    std::vector<double> v;
    for (int i = 0; i <= f.count(); ++i)
        v.push_back(f.x(i));
    return v;
}

// Takes one value per interval; value i holds between breakpoints i and i + 1.
std::vector<double> values(const CStepFunction& f)
{
    std::vector<double> v;
    for (int i = 0; i < f.count(); ++i)
        v.push_back(f.value(i));
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Fatal reporter

TEST(ZoreduvToolsDeathTest, StepFunctionResetWithAnEmptyRangeIsFatal)
{
    // EXPECT_EXIT runs the block in a child process, then checks the exit code and searches stderr
    // for the pattern. The dialog helper comes first because the reporter's modal box would
    // otherwise keep the child waiting.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            CStepFunction f;
            f.reset(1.0, 1.0, 0.0);
        },
        ::testing::ExitedWithCode(1), "CStepFunction::reset - Invalid x range");
    // A reversed range is refused like an empty one. The pattern here also covers the prefix ERR:
    // that the reporter puts before the message.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            CStepFunction f;
            f.reset(2.0, 1.0, 0.0);
        },
        ::testing::ExitedWithCode(1), "ERR: CStepFunction::reset - Invalid x range");
}

// Brackets and bars are escaped in the pattern; a bare bar would mean alternatives, and any one
// part of the text would then be enough to pass.
TEST(ZoreduvToolsDeathTest, ReporterShowsTheWarningBoxOnTheGuiThread)
{
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            Zoreduv_Tools_ERR(QStringLiteral("Probe::run - broken"));
        },
        ::testing::ExitedWithCode(1),
        "BOX\\[Schwerer Fehler\\|2\\|Bei der Ausführung des Programms ist ein Fehler aufgetreten.  "
        "Probe::run - broken  Das Programm wird beendet.\\|VezEdaviv_fatalReportBox\\]");
}

TEST(ZoreduvToolsDeathTest, ReportFromAWorkerThreadShowsTheBoxOnTheGuiThread)
{
    // The worker is detached and the GUI thread waits on a condition that never comes true, so the
    // process can end with code 1 only through the reporter. If that fails, the wait runs out
    // after 20 seconds and code 3 makes the test fail.
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            std::thread worker([] { Zoreduv_Tools_ERR(QStringLiteral("Worker::run - broken")); });
            worker.detach();
            // The GUI thread keeps its event loop running; the box comes to it.
            testsupport::waitUntil([] { return false; }, 20000);
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "ERR: Worker::run - broken(.|\n)*BOX\\[Schwerer Fehler");
}

// join blocks the event loop, so a box handed to this thread would never appear. Code 3 is reached
// only if the report returns to the worker.
TEST(ZoreduvToolsDeathTest, WorkerEndsTheProcessWhenTheGuiThreadNeverTakesTheBox)
{
    // The GUI thread blocks on the worker; the worker must not wait forever.
    EXPECT_EXIT(
        {
            std::thread worker([] { Zoreduv_Tools_ERR(QStringLiteral("Worker::run - stuck")); });
            worker.join();
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "ERR: Worker::run - stuck");
}

// The timer is set before the first report and fires inside the event loop of its box. Both
// messages must reach stderr in this order, which shows that the second report was not lost.
TEST(ZoreduvToolsDeathTest, SecondReportWhileTheBoxIsUpEndsTheProcess)
{
    // The box runs an event loop; a report from there must not block it.
    EXPECT_EXIT(
        {
            QTimer::singleShot(50, [] { Zoreduv_Tools_ERR(QStringLiteral("Second::call - nested")); });
            Zoreduv_Tools_ERR(QStringLiteral("First::call - broken"));
        },
        ::testing::ExitedWithCode(1), "ERR: First::call - broken(.|\n)*ERR: Second::call - nested");
}

// The destructor is called directly, not through delete, because main still owns the storage of
// the application object.
TEST(ZoreduvToolsDeathTest, WithoutAnApplicationNoBoxIsShown)
{
    // A box without an application would abort the process instead of
    // ending it with code 1. The child's application object is destroyed in
    // place; the process ends inside the reporter, before main unwinds.
    EXPECT_EXIT(
        {
            QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
            app->~QApplication();
            Zoreduv_Tools_ERR(QStringLiteral("Probe::run - headless"));
        },
        ::testing::ExitedWithCode(1), "ERR: Probe::run - headless");
}

// ---------------------------------------------------------------------------
// CStepFunction

TEST(CStepFunctionTest, NewAndResetFunctions)
{
    // A new function is usable at once: one interval from 0 to 1 with the value 0.
    CStepFunction f;
    EXPECT_EQ((std::vector<double>{ 0, 1 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 0 }), values(f));
    f.reset(-2, 3, 7);
    EXPECT_EQ((std::vector<double>{ -2, 3 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 7 }), values(f));
    // value returns a reference, so an interval can be changed in place.
    f.value(0) = 5;
    EXPECT_EQ(5, f.value(0));
}

TEST(CStepFunctionTest, Split)
{
    CStepFunction f;
    f.reset(0, 10, 1);
    // Returns the index of the breakpoint at the given x. Inside the domain the second argument is
    // not used: both halves keep the old value 1, not 99.
    EXPECT_EQ(1, f.split(4, 99));
    EXPECT_EQ((std::vector<double>{ 0, 4, 10 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 1, 1 }), values(f));

    // An existing breakpoint changes nothing.
    EXPECT_EQ(1, f.split(4, 99));
    EXPECT_EQ(0, f.split(0, 99));
    EXPECT_EQ(2, f.split(10, 99));
    EXPECT_EQ((std::vector<double>{ 0, 4, 10 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 1, 1 }), values(f));

    // Left of the domain the function grows, and here the second argument becomes the value of the
    // new interval from -3 to 0. The new breakpoint gets index 0, so indexes obtained earlier are
    // shifted by one.
    EXPECT_EQ(0, f.split(-3, 5));
    EXPECT_EQ((std::vector<double>{ -3, 0, 4, 10 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 5, 1, 1 }), values(f));

    EXPECT_EQ(4, f.split(12, 6));
    EXPECT_EQ((std::vector<double>{ -3, 0, 4, 10, 12 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 5, 1, 1, 6 }), values(f));
}

TEST(CStepFunctionTest, MinAndMaxOnARange)
{
    CStepFunction f;
    f.reset(0, 5, 10);
    // The ends of the range become breakpoints first, then each interval between them takes the
    // smaller value: min(10, 4) = 4 from 2 to 3.
    f.minWith(2, 3, 4);
    EXPECT_EQ((std::vector<double>{ 0, 2, 3, 5 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 10, 4, 10 }), values(f));

    // Overlapping ranges only lower where they reach.
    f.minWith(2.5, 4, 6);
    // From 2.5 to 3 the lower 4 stays, and from 3 to 4 the 10 drops to 6. The breakpoint at 2.5
    // remains although both sides hold 4, since only simplify merges.
    EXPECT_EQ((std::vector<double>{ 0, 2, 2.5, 3, 4, 5 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 10, 4, 4, 6, 10 }), values(f));

    // Outside the domain on one side, empty and reversed ranges: no change.
    CStepFunction g;
    g.reset(0, 5, 1);
    g.maxWith(-4, -1, 9);
    g.maxWith(6, 8, 9);
    g.maxWith(2, 2, 9);
    g.maxWith(3, 1, 9);
    EXPECT_EQ((std::vector<double>{ 0, 5 }), breakpoints(g));
    EXPECT_EQ((std::vector<double>{ 1 }), values(g));

    // Reaching over both ends affects every interval and adds no breakpoints.
    g.split(2, 0);
    // The two intervals now hold 1 and 3, so raising to 2 changes the first and leaves the second.
    g.value(1) = 3;
    g.maxWith(-1, 9, 2);
    EXPECT_EQ((std::vector<double>{ 0, 2, 5 }), breakpoints(g));
    EXPECT_EQ((std::vector<double>{ 2, 3 }), values(g));
}

TEST(CStepFunctionTest, SimplifyMergesEqualNeighbours)
{
    CStepFunction f;
    f.reset(0, 3, 1);
    f.split(1, 0);
    f.split(2, 0);
    f.value(2) = 2;
    f.simplify();
    // The intervals held 1, 1 and 2, so the breakpoint at 1 disappears while the one at 2 stays.
    EXPECT_EQ((std::vector<double>{ 0, 2, 3 }), breakpoints(f));
    EXPECT_EQ((std::vector<double>{ 1, 2 }), values(f));

    // A run of equal values collapses into one interval.
    CStepFunction g;
    g.reset(0, 4, 5);
    g.split(1, 0);
    g.split(2, 0);
    g.split(3, 0);
    g.value(1) = 7;
    // Back to the old value: merging looks at the present values, not at whether an interval was
    // changed in between.
    g.value(1) = 5;
    g.simplify();
    EXPECT_EQ((std::vector<double>{ 0, 4 }), breakpoints(g));

    // Outline of three items: the top profile after lowering and merging.
    CStepFunction top;
    // Starts at 100, above every item, so each minWith takes effect. The profile becomes 20, 20, 5
    // and the first two intervals merge.
    top.reset(0, 30, 100);
    top.minWith(0, 10, 20);
    top.minWith(10, 20, 20);
    top.minWith(20, 30, 5);
    top.simplify();
    EXPECT_EQ((std::vector<double>{ 0, 20, 30 }), breakpoints(top));
    EXPECT_EQ((std::vector<double>{ 20, 5 }), values(top));
}

// ---------------------------------------------------------------------------
// Geometry

TEST(ZoreduvToolsTest, ScalePointAndRect)
{
    // Halves round away from zero, so 1.5 becomes 2 and -1.5 becomes -2.
    EXPECT_EQ(QPoint(2, -2), scalePoint(QPoint(1, -1), 1.5, 1.5));
    EXPECT_EQ(QPoint(3, 0), scalePoint(QPoint(2, 1), 1.25, 0.4));
    // The edges are rounded, not the size: 1.5 goes to 2 and 3.0 stays 3, which leaves a width of
    // 1. Rounding the width itself would give 2.
    EXPECT_EQ(QRect(2, 2, 1, 1), scaleRect(QRect(1, 1, 1, 1), 1.5, 1.5));
    // Adjacent rectangles stay adjacent.
    const QRect a = scaleRect(QRect(0, 0, 3, 3), 1.5, 1.5);
    const QRect b = scaleRect(QRect(3, 0, 3, 3), 1.5, 1.5);
    // Both edges come from 4.5 and round to 5. left + width is used because QRect::right lies one
    // below that edge.
    EXPECT_EQ(a.left() + a.width(), b.left());
}

TEST(ZoreduvToolsTest, MoveRectInside)
{
    const QRectF area(0, 0, 100, 100);
    EXPECT_EQ(QPointF(0, 0), moveRectInside(QRectF(10, 10, 20, 20), area, 5, 5));
    // The result is the shift to apply, not the new position. The right edge at 110 has to go back
    // to 100 - 5 = 95, hence -15.
    EXPECT_EQ(QPointF(-15, 0), moveRectInside(QRectF(90, 10, 20, 20), area, 5, 5));
    EXPECT_EQ(QPointF(3, -10), moveRectInside(QRectF(2, 90, 20, 20), area, 5, 0));
    // Larger than the area: left and top edges win.
    EXPECT_EQ(QPointF(15, 15), moveRectInside(QRectF(-10, -10, 200, 200), area, 5, 5));
}

TEST(ZoreduvToolsTest, Separation)
{
    double middle = -1;
    // The gap must be at least the factor times the extent of the rectangles, which is 10 in each
    // case here; a gap of exactly 10 is enough for 1.0. middle receives the centre of the gap.
    EXPECT_TRUE(separatedHorizontally(QRectF(0, 0, 10, 5), QRectF(20, 0, 10, 5), 1.0, &middle));
    EXPECT_DOUBLE_EQ(15, middle);
    EXPECT_TRUE(separatedHorizontally(QRectF(30, 0, 10, 5), QRectF(0, 0, 10, 5), 2.0, &middle));
    EXPECT_DOUBLE_EQ(20, middle);
    middle = -1;
    EXPECT_FALSE(separatedHorizontally(QRectF(0, 0, 10, 5), QRectF(15, 0, 10, 5), 1.0, &middle));
    // On failure middle keeps what it held before, so callers must look at the return value first.
    EXPECT_DOUBLE_EQ(-1, middle);
    EXPECT_TRUE(separatedVertically(QRectF(0, 0, 5, 10), QRectF(0, 25, 5, 10), 1.5, &middle));
    EXPECT_DOUBLE_EQ(17.5, middle);
    // The gap of 15 passes for 1.5 but not for 1.6, which would need 16. The pointer for the
    // middle can be left out.
    EXPECT_FALSE(separatedVertically(QRectF(0, 0, 5, 10), QRectF(0, 25, 5, 10), 1.6));
}

TEST(ZoreduvToolsTest, DominantDirection)
{
    struct Case {
        double x, y;
        int dx, dy;
    };
    // With equal amounts the x direction wins, as for (2, -2). Zero, also negative zero, gives no
    // direction.
    const Case cases[] = { { 2, -2, 1, 0 }, { 0, -0.5, 0, -1 }, { 0, 0, 0, 0 },
                           { -3, 1, -1, 0 }, { 1, 4, 0, 1 }, { -0.0, 0.0, 0, 0 } };
    for (const Case& c : cases) {
        int dx = 9, dy = 9;
        dominantDirection(c.x, c.y, dx, dy);
        EXPECT_EQ(c.dx, dx) << c.x << "," << c.y;
        EXPECT_EQ(c.dy, dy) << c.x << "," << c.y;
    }
}

TEST(ZoreduvToolsTest, ThickLinePath)
{
    // The width counts to each side and also lengthens both ends, so a line from 0 to 10 with
    // width 2 covers -2 to 12.
    const QPainterPath p = thickLinePath(QPointF(0, 0), QPointF(10, 0), 2);
    ASSERT_GE(p.elementCount(), 4);
    EXPECT_EQ(QPointF(-2, 2), QPointF(p.elementAt(0)));
    EXPECT_EQ(QPointF(12, 2), QPointF(p.elementAt(1)));
    EXPECT_EQ(QPointF(12, -2), QPointF(p.elementAt(2)));
    EXPECT_EQ(QPointF(-2, -2), QPointF(p.elementAt(3)));

    // The fourth argument replaces the width sideways only: 3 to each side, while the ends still
    // extend by 1.
    const QPainterPath q = thickLinePath(QPointF(0, 0), QPointF(0, 10), 1, 3);
    EXPECT_EQ(QPointF(-3, -1), QPointF(q.elementAt(0)));
    EXPECT_EQ(QPointF(-3, 11), QPointF(q.elementAt(1)));
    EXPECT_EQ(QRectF(-3, -1, 6, 12), q.boundingRect());

    // Coincident points take the direction (1, 0).
    const QPainterPath r = thickLinePath(QPointF(5, 5), QPointF(5, 5), 1);
    EXPECT_EQ(QRectF(4, 4, 2, 2), r.boundingRect());
}

// ---------------------------------------------------------------------------
// Strings and files

TEST(ZoreduvToolsTest, IndexOfAnyChar)
{
    // The earliest position in the text counts, not the order of the characters searched for: the
    // slash at 3 is found although the backslash is listed first.
    EXPECT_EQ(3, indexOfAnyChar(QStringLiteral("abc/d\\e"), QStringLiteral("\\/")));
    EXPECT_EQ(-1, indexOfAnyChar(QStringLiteral("abc"), QStringLiteral("xyz")));
    EXPECT_EQ(-1, indexOfAnyChar(QStringLiteral("abc"), QString()));
    EXPECT_EQ(-1, indexOfAnyChar(QStringLiteral("abC"), QStringLiteral("c")));
    EXPECT_EQ(2, indexOfAnyChar(QStringLiteral("abC"), QStringLiteral("c"), Qt::CaseInsensitive));
}

TEST(ZoreduvToolsTest, UniqueFilePath)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    EXPECT_EQ(dir.filePath("temp0.tmp"), uniqueFilePath(dir, "temp", ".tmp"));
    for (const char* name : { "temp0.tmp", "temp1.tmp", "temp3.tmp" }) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The lowest free number is taken, so the gap at 2 is filled although 3 exists.
    EXPECT_EQ(dir.filePath("temp2.tmp"), uniqueFilePath(dir, "temp", ".tmp"));
    // Only a name is returned and no file is created; until the caller creates it, a second call
    // can return the same path.
    EXPECT_FALSE(QFile::exists(dir.filePath("temp2.tmp")));
}

// ---------------------------------------------------------------------------
// Views, items and widgets

TEST(ZoreduvToolsTest, ViewAndSceneSizes)
{
    QGraphicsScene scene(0, 0, 2000, 2000);
    QGraphicsView view(&scene);
    view.resize(300, 200);
    view.scale(2, 2);
    // At a zoom of 2, 100 by 50 view pixels cover half as many scene units in each direction.
    EXPECT_EQ(QSizeF(50, 25), viewSizeToScene(&view, QSize(100, 50)));
    EXPECT_EQ(QSizeF(100, 50), sceneSizeToView(&view, QSizeF(50, 25)));
    const QRectF r = viewRectToScene(&view, QRect(0, 0, 100, 50));
    EXPECT_DOUBLE_EQ(50, r.width());
    EXPECT_DOUBLE_EQ(25, r.height());

    // The scene point comes to lie under the viewport point.
    view.show();
    // The scene measures 4000 pixels at this zoom, far more than the view, so there is room to
    // scroll to this point. The tolerance allows for scroll bars that move in whole pixels.
    centerViewOn(&view, QPoint(40, 30), QPointF(500, 600));
    const QPointF under = view.mapToScene(QPoint(40, 30));
    EXPECT_NEAR(500, under.x(), 1.0);
    EXPECT_NEAR(600, under.y(), 1.0);
}

TEST(ZoreduvToolsTest, ItemAncestryOutermostFirst)
{
    QGraphicsRectItem outer;
    // Owned by the outer item, which deletes its children when it goes out of scope; the same
    // holds for the inner item below.
    auto* middle = new QGraphicsRectItem(&outer);
    auto* inner = new QGraphicsRectItem(middle);
    const QList<QGraphicsItem*> list = itemAncestry(inner);
    ASSERT_EQ(3, list.size());
    EXPECT_EQ(&outer, list[0]);
    EXPECT_EQ(middle, list[1]);
    EXPECT_EQ(inner, list[2]);
    EXPECT_EQ(1, itemAncestry(&outer).size());
}

TEST(ZoreduvToolsTest, ScrollHelpers)
{
    QScrollArea area;
    auto* content = new QWidget;
    // Wider than the area but lower than it, so that only the horizontal bar gets a range.
    content->setFixedSize(1000, 150);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    // The scroll ranges are worked out during layout, so pending events have to run before they
    // are checked.
    QApplication::processEvents();
    EXPECT_TRUE(hasHorizontalScrollRange(&area));
    EXPECT_FALSE(hasVerticalScrollRange(&area));
    EXPECT_TRUE(hasScrollRange(&area));

    // Far right of the range and above its top, so both ends of the clamping are tested in one
    // call.
    QPoint p(5000, -20);
    clampScrollPos(&area, p);
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), p.x());
    EXPECT_EQ(0, p.y());
    setScrollPos(&area, QPoint(120, 0));
    EXPECT_EQ(QPoint(120, 0), scrollPos(&area));
}

TEST(ZoreduvToolsTest, WidgetBackgroundUsesTheArgbName)
{
    QWidget w;
    // The name starts with the alpha value: 128 is 80 in hexadecimal, followed by ff, 00 and 10
    // for the colours.
    setWidgetBackground(&w, QColor(255, 0, 16, 128));
    EXPECT_EQ(QStringLiteral("background: #80ff0010;"), w.styleSheet());
}

TEST(ZoreduvToolsTest, ScrollBarReportsPageClicks)
{
    QScrollBarEx bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(10);
    // In the middle of the range there is a page area on both sides of the slider to click on.
    bar.setValue(50);
    bar.resize(20, 300);
    bar.show();
    QApplication::processEvents();

    // Filled by hand from the bar, because initStyleOption is not public. The style needs the same
    // values as the bar to report where its parts lie, so the click points fit any style.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    const QPoint below =
        bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, &bar).center();
    const QPoint above =
        bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubPage, &bar).center();
    const QPoint slider =
        bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).center();

    // Has to exist before the clicks, as a spy records only signals sent after its creation.
    QSignalSpy spy(&bar, &QScrollBarEx::si_page);
    bar.setPageSignals(true);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, below);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, below);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, above);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, above);
    ASSERT_EQ(2, spy.count());
    EXPECT_EQ(1, spy.at(0).at(0).toInt());
    EXPECT_EQ(-1, spy.at(1).at(0).toInt());
    // With page signals on, a page click is reported as 1 or -1 and the bar itself does not move.
    EXPECT_EQ(50, bar.value());

    // The slider still drags.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, slider);
    // Built by hand so that the event carries the left button as held, which a drag requires.
    QMouseEvent move(QEvent::MouseMove, slider + QPoint(0, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, slider + QPoint(0, 60));
    EXPECT_GT(bar.value(), 50);
    EXPECT_EQ(2, spy.count());

    // Without page signals a page click pages.
    bar.setPageSignals(false);
    // The drag has moved the slider, while the click point below was computed for the value 50, so
    // the bar must go back there first.
    bar.setValue(50);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, below);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(2, spy.count());
    EXPECT_NE(50, bar.value());
}

TEST(ZoreduvToolsTest, OpaqueWidgetShowsAFadedImageOfItsContent)
{
    auto* content = new QLabel;
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::red);
    content->setPalette(pal);
    content->setFixedSize(40, 30);
    // Turns null when the label is deleted, which makes the deletion visible after the block.
    QPointer<QLabel> guard(content);
    {
        OpaqueWidget w(content);
        EXPECT_EQ(&w, content->parentWidget());
        // The content stays hidden all the time, so the red seen further down has to come from the
        // widget's own painting.
        EXPECT_TRUE(content->isHidden());
        EXPECT_EQ(content->sizeHint(), w.sizeHint());
        EXPECT_DOUBLE_EQ(1.0, w.opacity());
        w.resize(40, 30);
        // Keeps the widget's own background out of the grabbed image, so that at opacity 0 nothing
        // covers for the missing content.
        w.setAttribute(Qt::WA_TranslucentBackground);

        QImage opaque = w.grab().toImage();
        // The centre of the 40 by 30 widget; the label has no text, so its background colour shows
        // there.
        EXPECT_EQ(QColor(Qt::red), opaque.pixelColor(20, 15));

        w.setOpacity(0.0);
        EXPECT_DOUBLE_EQ(0.0, w.opacity());
        QImage clear = w.grab().toImage();
        EXPECT_NE(QColor(Qt::red), clear.pixelColor(20, 15));
        EXPECT_TRUE(content->isHidden());
    }
    EXPECT_TRUE(guard.isNull()); // owned through the parent
}
