/*
 * Tests three container widgets inside real windows: a dock that can refuse to close, a stack that
 * can take its size from the current page, and a stack that slides between pages. The dock and
 * sliding tests work on visible windows and read both signals and state. A slide ends
 * asynchronously, so its tests wait for animationFinished before they read the new current page.
 */
#include "containers/QDockWidgetX.h"
#include "containers/QStackedWidgetX.h"
#include "containers/SlidingStackedWidget.h"

#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(QDockWidgetX, ACloseVetoKeepsTheDockOpen)
{
    QMainWindow window;
    auto* dock = new VezEdaviv::QDockWidgetX(&window);
    dock->setWidget(new QLabel(QStringLiteral("content")));
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool veto = true;
    // The slot answers through the reference argument, so it must run during the emit; a
    // connection to a lambda without a context object is direct. Capturing veto by reference lets
    // the later assignment change the answer.
    QObject::connect(dock, &VezEdaviv::QDockWidgetX::si_close, [&veto](bool& bDontClose) { bDontClose = veto; });
    dock->close();
    EXPECT_TRUE(dock->isVisible());
    veto = false;
    dock->close();
    EXPECT_FALSE(dock->isVisible());
}

TEST(QDockWidgetX, EscapeIsReportedAndKeysStayInTheDock)
{
    QMainWindow window;
    auto* dock = new VezEdaviv::QDockWidgetX(&window);
    auto* edit = new QLineEdit;
    dock->setWidget(edit);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy esc(dock, &VezEdaviv::QDockWidgetX::si_escPressed);
    QTest::keyClick(dock, Qt::Key_Escape);
    EXPECT_EQ(esc.count(), 1);
    // Sent directly so that the accepted state can be read afterwards. An ignored key would travel
    // on to the main window.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(dock, &other);
    EXPECT_TRUE(other.isAccepted());
    EXPECT_EQ(esc.count(), 1);

    dock->setSizePolicyHFixed();
    // The policy is set on the widget inside the dock, not on the dock itself.
    EXPECT_EQ(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    dock->setSizePolicyHIgnored();
    EXPECT_EQ(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
}

namespace {

// A page with a fixed size hint and half of it as minimum, so the expected sizes are known: a hint
// of 20 x 10 gives a minimum of 10 x 5.
class StackedTestPage : public QWidget
{
public:
    explicit StackedTestPage(QSize hint)
        : m_hint(hint)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint / 2; }

private:
    QSize m_hint;
};

} // namespace

TEST(QStackedWidgetX, SizeFollowsTheCurrentPageWhenAsked)
{
    VezEdaviv::QStackedWidgetX stack;
    auto* big = new StackedTestPage(QSize(300, 200));
    auto* small = new StackedTestPage(QSize(20, 10));
    small->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    stack.addWidget(big);
    stack.addWidget(small);
    stack.setCurrentIndex(1);
    // The small page is current, yet the hint is that of the big one, because QStackedWidget takes
    // the largest hint of its pages.
    EXPECT_EQ(stack.sizeHint(), QSize(300, 200)); // flag cleared: like QStackedWidget
    EXPECT_EQ(stack.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    stack.setSizeFromCurrent(true);
    EXPECT_EQ(stack.sizeHint(), QSize(20, 10));
    EXPECT_EQ(stack.minimumSizeHint(), QSize(10, 5));
    // Leaving the page and coming back makes the stack take over the page's size policy before it
    // is checked.
    stack.setCurrentIndex(0);
    stack.setCurrentIndex(1);
    EXPECT_EQ(stack.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(stack.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // Page -1 (no page left) leaves the policy alone.
    stack.removeWidget(big);
    stack.removeWidget(small);
    EXPECT_EQ(stack.currentIndex(), -1);
    EXPECT_EQ(stack.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // removeWidget() does not delete a page. Deleting it here also takes it out of its parent's
    // children, so the stack does not delete it a second time.
    delete small;
    delete big;
}

namespace {

// Three labels in a visible parent, with page 0 current at the start. The parent owns the stack
// and deletes it with the fixture.
struct SlidingFixture
{
    SlidingFixture()
    {
        stack = new VezEdaviv::SlidingStackedWidget(&parent);
        for (int i = 0; i < 3; ++i)
            stack->addWidget(new QLabel(QString::number(i)));
        stack->setSpeed(200);
        parent.resize(200, 100);
        stack->resize(200, 100);
        parent.show();
    }
    QWidget parent;
    VezEdaviv::SlidingStackedWidget* stack;
};

} // namespace

TEST(SlidingStackedWidget, SlidesWrapAndReverse)
{
    SlidingFixture f;
    QSignalSpy finished(f.stack, &VezEdaviv::SlidingStackedWidget::animationFinished);
    f.stack->slideInIdx(0);
    f.stack->slideInIdx(3); // 3 modulo 3 is the current page
    EXPECT_FALSE(f.stack->isSliding());
    // Page 1 becomes current only when the slide ends, so currentIndex() must not be used to find
    // the page that is coming in.
    f.stack->slideInNext();
    EXPECT_TRUE(f.stack->isSliding());
    EXPECT_EQ(f.stack->currentIndex(), 0); // the outgoing page stays current while sliding
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(f.stack->currentIndex(), 1);

    // Back to the leaving page: the running slide turns round, one end signal.
    f.stack->slideInIdx(2);
    // Called while page 1 is still leaving. The short wait after the signal gives a wrong second
    // one time to arrive.
    f.stack->slideInIdx(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(f.stack->currentIndex(), 1);

    // -1 slides to the last page entering from the left.
    f.stack->slideInIdx(-1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 3; }));
    EXPECT_EQ(f.stack->currentIndex(), 2);
    f.stack->slideInNext(); // last page without wrap: nothing
    EXPECT_FALSE(f.stack->isSliding());
    f.stack->setWrap(true);
    f.stack->slideInNext();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 4; }));
    EXPECT_EQ(f.stack->currentIndex(), 0);
}

TEST(SlidingStackedWidget, AThirdPageFinishesTheRunningSlide)
{
    SlidingFixture f;
    QSignalSpy finished(f.stack, &VezEdaviv::SlidingStackedWidget::animationFinished);
    f.stack->slideInIdx(1);
    // Page 2 is neither the leaving nor the entering page, so the slide to page 1 is completed
    // inside this call: its signal has already been sent and page 1 is current when the new slide
    // starts.
    f.stack->slideInIdx(2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.stack->currentIndex(), 1);
    EXPECT_TRUE(f.stack->isSliding());
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(f.stack->currentIndex(), 2);
}

TEST(SlidingStackedWidget, AnEmptyStackDoesNothing)
{
    QWidget parent;
    VezEdaviv::SlidingStackedWidget stack(&parent);
    // With no pages there is no count to take the index modulo of, so the calls must return before
    // that step.
    stack.slideInIdx(5);
    stack.slideInIdx(-2);
    stack.slideInNext();
    EXPECT_FALSE(stack.isSliding());
}
