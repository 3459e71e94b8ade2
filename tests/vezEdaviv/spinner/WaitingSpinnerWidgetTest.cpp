/*
 * Checks the life cycle and the picture of the waiting spinner: start shows it, centres it and
 * runs the step timer, stop hides it and resets the head. Steps are driven by emitting the timer's
 * signal by hand, which keeps the counter exact as long as no event loop runs. The last test
 * renders into an image and compares the opacity of single lines.
 */
#include "spinner/WaitingSpinnerWidget.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(toolkit_forms_WaitingSpinner, HiddenAndIdleBeforeStartCentredAfterIt)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    // The parent owns this spinner. The last argument decides whether start disables the parent.
    auto* spinner = new VezEdaviv::WaitingSpinnerWidget(&parent, true, false);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_EQ(spinner->size(), QSize(40, 40));
    EXPECT_EQ(spinner->stepTimer()->interval(), 31);

    spinner->start();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isSpinning());
    // Centred for a size of 40: (300 - 40) / 2 = 130 and (200 - 40) / 2 = 80.
    EXPECT_EQ(spinner->pos(), QPoint(130, 80));
    EXPECT_TRUE(parent.isEnabled());

    // A resized parent: the next paint centres again.
    parent.resize(500, 101);
    // Grabbing forces a paint without waiting for the event loop. The height gives (101 - 40) / 2
    // = 30.5, cut to 30.
    spinner->grab();
    EXPECT_EQ(spinner->pos(), QPoint(230, 30));

    spinner->stop();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isSpinning());
}

TEST(toolkit_forms_WaitingSpinner, StartTwiceKeepsTheHeadStopStartResets)
{
    QWidget parent;
    parent.resize(100, 100);
    parent.show();
    // Declared after the parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    VezEdaviv::WaitingSpinnerWidget spinner(&parent, true, false);
    spinner.start();
    // Drive the timer by hand: three steps.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(spinner.stepTimer(), "timeout");
    EXPECT_EQ(spinner.counter(), 3);
    spinner.start();
    // A second start while spinning must not make the head jump back.
    EXPECT_EQ(spinner.counter(), 3);
    spinner.stop();
    EXPECT_EQ(spinner.counter(), 0);
    // A tick arriving after stop must not show in the next run, which begins at 0.
    QMetaObject::invokeMethod(spinner.stepTimer(), "timeout");
    spinner.start();
    EXPECT_EQ(spinner.counter(), 0);
    // The head wraps after lineCount steps.
    for (int i = 0; i < spinner.lineCount(); ++i)
        QMetaObject::invokeMethod(spinner.stepTimer(), "timeout");
    EXPECT_EQ(spinner.counter(), 0);
    // And the real timer moves it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner.counter() > 0; }, 20000));
}

TEST(toolkit_forms_WaitingSpinner, DisablesTheParentOnlyWhenAsked)
{
    for (bool disable : {false, true}) {
        SCOPED_TRACE(disable);
        QWidget parent;
        parent.resize(100, 100);
        VezEdaviv::WaitingSpinnerWidget spinner(&parent, true, disable);
        // The parent is never shown here; isEnabled does not depend on that.
        spinner.start();
        EXPECT_EQ(parent.isEnabled(), !disable);
        spinner.stop();
        EXPECT_TRUE(parent.isEnabled());
    }
}

TEST(toolkit_forms_WaitingSpinner, PaintsAnOpaqueHeadAndAFadingTrail)
{
    QWidget parent;
    parent.resize(100, 100);
    VezEdaviv::WaitingSpinnerWidget spinner(&parent, false, false);
    spinner.start();
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the DrawWindowBackground flag the image stays transparent between the lines, so the
    // alpha values read below come from the lines alone.
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Around the centre (20, 20), 15 pixels out: line 0 (the head) points
    // right, line 10 (ten behind, inside the trail) left, line 2 (18 behind,
    // beyond the trail) 36 degrees below the right.
    const int head = qAlpha(image.pixel(35, 20));
    const int trail = qAlpha(image.pixel(5, 20));
    // 36 degrees at 15 pixels: 15 * cos = 12.1 and 15 * sin = 8.8, which gives (32, 29).
    const int beyond = qAlpha(image.pixel(32, 29));
    EXPECT_GT(head, 200);
    EXPECT_LT(trail, head - 50);
    EXPECT_GT(trail, beyond);
    EXPECT_LT(beyond, 30);
}
