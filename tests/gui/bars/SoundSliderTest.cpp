// The sound bar's time slider and time label: the 10 ms units of the slider,
// position signals only on change, the user's clicks, keys and presses, the
// markers on the groove, and the time texts and the label's steady width.

#include "bars/SoundSlider.h"
#include "bars/SoundTimeLabel.h"

#include "Wait.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace soundslidertest {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

std::unique_ptr<SoundSlider> shownSlider()
{
    auto slider = std::make_unique<SoundSlider>();
    slider->resize(400, 30);
    slider->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(slider.get()));
    return slider;
}

QRect grooveRect(SoundSlider* s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
}

} // namespace soundslidertest

TEST(SoundSlider, RangeAndValueInTenMillisecondUnits)
{
    struct Case
    {
        double length;
        double position;
        int maximum;
        int value;
    };
    const Case cases[] = {
        { 12.345, 0.0, 1235, 0 },  // 1234.5 rounds away from zero
        { 0.0, 3.0, 1, 0 },        // no length: a groove of one unit, value 0
        { 0.004, 0.0, 1, 0 },      // below one unit: still at least 1
        { 10.0, 2.5, 1000, 250 },
        { 10.0, 10.0, 1000, 1000 },
        { 3.0, 1.0, 300, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " position " << c.position);
        SoundSlider slider;
        QSignalSpy values(&slider, &QSlider::valueChanged);
        slider.setLength(c.length);
        slider.setPosition(c.position);
        EXPECT_EQ(slider.minimum(), 0);
        EXPECT_EQ(slider.maximum(), c.maximum);
        EXPECT_EQ(slider.value(), c.value);
        EXPECT_EQ(slider.singleStep(), 100);
        EXPECT_EQ(slider.pageStep(), 100);
        EXPECT_EQ(values.count(), 0); // set by the owner: the slider's own signals stay quiet
    }
}

TEST(SoundSlider, PositionSignalOnlyOnChange)
{
    SoundSlider slider;
    slider.setLength(60.0);
    QSignalSpy times(&slider, &SoundSlider::si_timeChanged);
    slider.setPosition(12.5);
    slider.setPosition(12.5);
    ASSERT_EQ(times.count(), 1);
    EXPECT_DOUBLE_EQ(times.at(0).at(0).toDouble(), 12.5);
    EXPECT_EQ(slider.value(), 1250);
    // A new length keeps the position and moves the handle.
    slider.setLength(25.0);
    EXPECT_EQ(times.count(), 1);
    EXPECT_DOUBLE_EQ(slider.position(), 12.5);
    EXPECT_EQ(slider.value(), 1250);
    EXPECT_EQ(slider.maximum(), 2500);
}

TEST(SoundSlider, UserClicksKeysAndPresses)
{
    auto slider = soundslidertest::shownSlider();
    slider->setLength(100.0);
    slider->setPosition(50.0);
    QSignalSpy times(slider.get(), &SoundSlider::si_timeChanged);
    QSignalSpy presses(slider.get(), &SoundSlider::si_pressed);

    // The keys move the other way round: right goes back by one second.
    slider->setFocus();
    QTest::keyClick(slider.get(), Qt::Key_Right);
    ASSERT_EQ(times.count(), 1);
    EXPECT_DOUBLE_EQ(times.last().at(0).toDouble(), 49.0);
    QTest::keyClick(slider.get(), Qt::Key_Left);
    QTest::keyClick(slider.get(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(slider->position(), 51.0);

    // A click near the start of the groove jumps there directly, and the
    // press and release are announced.
    times.clear();
    const QRect groove = soundslidertest::grooveRect(slider.get());
    const QPoint nearStart(slider->markerX(10.0), groove.center().y());
    QTest::mousePress(slider.get(), Qt::LeftButton, Qt::NoModifier, nearStart);
    ASSERT_EQ(presses.count(), 1);
    EXPECT_TRUE(presses.at(0).at(0).toBool());
    QTest::mouseRelease(slider.get(), Qt::LeftButton, Qt::NoModifier, nearStart);
    ASSERT_EQ(presses.count(), 2);
    EXPECT_FALSE(presses.at(1).at(0).toBool());
    ASSERT_GE(times.count(), 1);
    EXPECT_NEAR(slider->position(), 10.0, 2.0);
    EXPECT_DOUBLE_EQ(times.last().at(0).toDouble(), slider->position());
    EXPECT_DOUBLE_EQ(slider->position(), slider->value() / 100.0);
}

TEST(SoundSlider, MarkersOnTheGroove)
{
    auto slider = soundslidertest::shownSlider();
    slider->setLength(10.0);
    QApplication::processEvents();

    // The marker range runs over the groove less half a handle at each end.
    const int x0 = slider->markerX(0.0);
    const int x1 = slider->markerX(10.0);
    EXPECT_GT(x1, x0);
    EXPECT_NEAR(slider->markerX(5.0), (x0 + x1) / 2.0, 1.0);

    const QImage plain = slider->grab().toImage();
    soundslidertest::PaintCounter paints(slider.get());
    const QVector<SoundSliderMarker> markers = { { 5.0, 2 }, { 2.5, 0 }, { 7.5, 1 } };
    slider->setMarkers(markers);
    ONDIVO_ASSERT_WAIT_TRUE(paints.count > 0, 10000);
    EXPECT_EQ(slider->markers(), markers);

    // The same list again paints nothing.
    paints.count = 0;
    slider->setMarkers(QVector<SoundSliderMarker>(markers));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    // A different kind at the same time is a different list.
    slider->setMarkers({ { 5.0, 0 }, { 2.5, 0 }, { 7.5, 1 } });
    ONDIVO_ASSERT_WAIT_TRUE(paints.count > 0, 10000);

    // The dashed full-height marker of kind 2 changes the picture in its
    // column, but not far away from any marker.
    slider->setMarkers(markers);
    const QImage marked = slider->grab().toImage();
    ASSERT_EQ(marked.size(), plain.size());
    const int xm = slider->markerX(5.0) * marked.width() / slider->width();
    int changedInColumn = 0;
    for (int y = 0; y < marked.height(); ++y)
        changedInColumn += marked.pixel(xm, y) != plain.pixel(xm, y);
    EXPECT_GT(changedInColumn, 0);
    const int xFar = slider->markerX(6.25) * marked.width() / slider->width();
    for (int y = 0; y < marked.height(); y += 3)
        EXPECT_EQ(marked.pixel(xFar, y), plain.pixel(xFar, y)) << "row " << y;

    // Without a length every marker sits at the start of the range.
    slider->setLength(0.0);
    EXPECT_EQ(slider->markerX(5.0), slider->markerX(0.0));
    EXPECT_EQ(slider->value(), 0);
    slider->grab(); // paints without dividing by zero
}

TEST(SoundTimeLabel, TextsAndSteadyWidth)
{
    struct Case
    {
        double position;
        double length;
        const char* text;
    };
    const Case cases[] = {
        { 0.0, 0.0, "0:00 / 0:00" },
        { 75.9, 100.0, "1:15 / 1:40" },          // the fraction of a second is dropped
        { 3725.0, 4000.0, "1:02:05 / 1:06:40" }, // with an hour
        { 59.999, 600.0, "0:59 / 10:00" },
    };
    for (const Case& c : cases) {
        SoundTimeLabel label;
        label.setLength(c.length);
        label.setPosition(c.position);
        EXPECT_EQ(label.text(), QLatin1String(c.text));
    }

    SoundTimeLabel label;
    label.setLength(100.0);
    const int width = label.sizeHint().width();
    EXPECT_GT(width, 0);
    // The position running (and growing in digits) leaves the width alone.
    label.setPosition(5.0);
    EXPECT_EQ(label.sizeHint().width(), width);
    label.setPosition(99.0);
    EXPECT_EQ(label.sizeHint().width(), width);
    EXPECT_EQ(label.text(), QStringLiteral("1:39 / 1:40"));
    // A length of the same template keeps it; a length above one hour
    // widens it to the template with hours.
    label.setLength(200.0);
    EXPECT_EQ(label.sizeHint().width(), width);
    label.setLength(3725.0);
    EXPECT_GT(label.sizeHint().width(), width);
    EXPECT_EQ(label.text(), QStringLiteral("1:39 / 1:02:05"));
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}
