/*
 * Tests two sliders through their values, signals and painted pixels. One adds a logarithmic
 * mapping, a third value with its own signal, click modes and coloured ticks; the other paints a
 * wedge split into areas. The signal cases count reports with a spy, since one user action has to
 * give one report even though press, move and release all pass through the slider. The painting
 * cases grab the widget into an image without showing it and look for colours there.
 */
#include "slider/QSliderX.h"
#include "slider/VolumeSlider.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using VezEdaviv::QSliderX;
using VezEdaviv::VolumeSlider;

TEST(QSliderX, LogarithmicMappingTable)
{
    QSliderX slider;
    slider.setRange(0, 1000);
    slider.setLogRange(0.1, 10.0);
    // With base 10 logarithms a position is 1000 * log(x / 0.1) / log(10 / 0.1). For 1.0 that is
    // 1000 * 1 / 2 = 500, for the root of 10 it is 1000 * 1.5 / 2 = 750. Values outside end at the
    // nearer limit; 0 and -3, which have no logarithm, go to the lower one.
    const struct
    {
        double x;
        int pos;
    } toPos[] = { { 1.0, 500 }, { 0.1, 0 }, { 10.0, 1000 }, { 100.0, 1000 }, { 0.01, 0 }, { 0.0, 0 }, { -3.0, 0 },
                  { std::sqrt(10.0), 750 } };
    for (const auto& c : toPos)
        EXPECT_EQ(slider.logValueToPos(c.x), c.pos) << c.x;
    // The inverse, 0.1 * 100^(pos / 1000): position 250 gives 0.1 * 100^0.25, about 0.316, the
    // geometric mean of 0.1 and 1.0.
    const struct
    {
        int pos;
        double x;
    } toValue[] = { { 500, 1.0 }, { 0, 0.1 }, { 1000, 10.0 }, { 250, std::sqrt(0.1 * 1.0) } };
    for (const auto& c : toValue)
        EXPECT_NEAR(slider.posToLogValue(c.pos), c.x, 1e-12) << c.pos;
    EXPECT_DOUBLE_EQ(slider.posToLogValue(2000), 10.0); // clamped

    // A range of zero width leaves nothing to scale by. Both directions then give a fixed 0, which
    // is neither the only position, 5, nor a value inside the logarithmic range.
    slider.setRange(5, 5);
    EXPECT_EQ(slider.logValueToPos(1.0), 0);
    EXPECT_EQ(slider.posToLogValue(5), 0.0);
}

TEST(QSliderX, ThirdValueAndItsSignal)
{
    QSliderX slider;
    slider.setRange(10, 100);
    slider.setValue(50);
    QSignalSpy spy(&slider, &QSliderX::si_value3Changed);
    // value3 keeps what it was given even where the range cannot hold it, while value moves from
    // 50 to 10. Both change, yet one signal is expected, carrying INT_MIN and not 10.
    slider.setValue3(INT_MIN);
    EXPECT_EQ(slider.value3(), INT_MIN);
    EXPECT_EQ(slider.value(), 10); // position 0 clamped into the range
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), INT_MIN);
    slider.setValue3(INT_MIN); // unchanged: nothing
    EXPECT_EQ(spy.count(), 1);
    // A drag step leaves the third value and reports plain positions.
    slider.setSliderPosition(30);
    EXPECT_EQ(slider.value3(), 30);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 30);
    slider.setValue3(70);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 70);
    slider.setValue3(70);
    EXPECT_EQ(spy.count(), 3);
}

TEST(QSliderX, ClickModesJumpOrPageWithOneSignal)
{
    QSliderX slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setPageStep(10);
    slider.resize(220, 30);
    slider.show();
    QSignalSpy spy(&slider, &QSliderX::si_value3Changed);
    slider.setClickMode(1);
    QTest::mousePress(&slider, Qt::RightButton, Qt::NoModifier, QPoint(165, 15));
    QTest::mouseRelease(&slider, Qt::RightButton, Qt::NoModifier, QPoint(165, 15));
    // 165 of 220 pixels is three quarters, so a jump lands near 75; the bound of 60 leaves room
    // for the handle, whose size depends on the style.
    EXPECT_GT(slider.value(), 60);
    EXPECT_EQ(spy.count(), 1);

    // The reset comes before clear, so that its own report is thrown away.
    slider.setValue(0);
    spy.clear();
    slider.setClickMode(2);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(165, 15));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(165, 15));
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(spy.count(), 1);
}

namespace {

// Counts the columns with at least one pixel of exactly this colour, so a tick 3 wide gives 3
// whatever its height. Blended edge pixels do not count.
int sliderTestCountColumns(const QImage& img, const QColor& color)
{
    int columns = 0;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (img.pixelColor(x, y) == color) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

TEST(QSliderX, OwnTicksAreDrawnOnlyForHorizontalSlidersWithTicksOnOneSide)
{
    QSliderX slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setRange(0, 100);
    slider.resize(200, 40);
    QSliderXTick inRange;
    inRange.nValue = 50;
    inRange.nWidth = 3;
    inRange.color = QColor(255, 0, 0);
    QSliderXTick outside = inRange;
    outside.nValue = 150;
    outside.color = QColor(0, 0, 255);
    slider.setTicks({ inRange, outside });
    EXPECT_TRUE(slider.ownTicks());
    const QImage img = slider.grab().toImage();
    EXPECT_EQ(sliderTestCountColumns(img, QColor(255, 0, 0)), 3);
    EXPECT_EQ(sliderTestCountColumns(img, QColor(0, 0, 255)), 0);

    slider.setTickPosition(QSlider::TicksBothSides);
    // The same ticks are handed over again after each change of tick position or orientation and
    // before ownTicks is read, so the test does not claim that the change alone updates it.
    slider.setTicks(slider.ticks());
    EXPECT_FALSE(slider.ownTicks());
    EXPECT_EQ(sliderTestCountColumns(slider.grab().toImage(), QColor(255, 0, 0)), 0);
    slider.setTickPosition(QSlider::TicksAbove);
    slider.setOrientation(Qt::Vertical);
    slider.setTicks(slider.ticks());
    EXPECT_FALSE(slider.ownTicks());

    // min = max: groove and handle, no ticks.
    slider.setOrientation(Qt::Horizontal);
    slider.setTicks(slider.ticks());
    // The tick value 50 lies inside the range 50 to 50 and ticks are otherwise allowed here, so it
    // is the zero width of the range that keeps them from being drawn.
    slider.setRange(50, 50);
    EXPECT_EQ(sliderTestCountColumns(slider.grab().toImage(), QColor(255, 0, 0)), 0);
}

TEST(VolumeSlider, SizeHintsAndOneSignalPerClick)
{
    VolumeSlider slider;
    slider.setRange(0, 100);
    EXPECT_EQ(slider.sizeHint().width(), 70);
    EXPECT_GE(slider.sizeHint().height(), 16);
    EXPECT_EQ(slider.minimumSizeHint().width(), 50);
    slider.resize(200, 24);
    slider.show();
    QSignalSpy spy(&slider, &VolumeSlider::si_valueChanged);
    int expected = 0;
    for (Qt::MouseButton b : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        // On 200 pixels the three spots stand for values of about 75, 20 and 50, so each click
        // moves the handle and has something to report. The last one, 100, is where the handle
        // rests for the repeated click below.
        const int x = b == Qt::LeftButton ? 150 : b == Qt::RightButton ? 40 : 100;
        QTest::mousePress(&slider, b, Qt::NoModifier, QPoint(x, 12));
        QTest::mouseRelease(&slider, b, Qt::NoModifier, QPoint(x, 12));
        EXPECT_EQ(spy.count(), ++expected) << int(b);
    }
    // A click on the handle's current position emits nothing.
    const int before = slider.value();
    QTest::mousePress(&slider, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 12));
    QTest::mouseRelease(&slider, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 12));
    EXPECT_EQ(slider.value(), before);
    EXPECT_EQ(spy.count(), expected);
    slider.setValue(10); // programmatic and keyboard changes report every step
    EXPECT_EQ(spy.count(), expected + 1);
}

namespace {

// Separators in the wedge: short runs of other pixels between wedge pixels
// along a row near the bottom.
int volumeTestSeparators(const QImage& img, const QColor& wedge, int y)
{
    auto isWedge = [&](int x) {
        const QColor c = img.pixelColor(x, y);
        return std::abs(c.red() - wedge.red()) < 30 && std::abs(c.green() - wedge.green()) < 30
            && std::abs(c.blue() - wedge.blue()) < 30;
    };
    int count = 0;
    int x = 0;
    while (x < img.width() && !isWedge(x))
        ++x;
    // Each pass measures the gap before the next wedge pixel and then steps over that pixel. Gaps
    // of 1 or 2 count; a gap of 3 does not, nor does one that runs to the image edge, because no
    // wedge pixel follows it.
    while (x < img.width()) {
        int run = 0;
        while (x < img.width() && !isWedge(x)) {
            ++x;
            ++run;
        }
        if (x < img.width() && run > 0 && run <= 2)
            ++count;
        ++x;
    }
    return count;
}

} // namespace

TEST(VolumeSlider, WedgeAreasSymmetryAndDisabledLook)
{
    VolumeSlider slider;
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.resize(240, 40);
    const QColor wedge = slider.colorTriangle();
    const int row = 40 - 5;
    // Without symmetry there is one separator fewer than areas, 6 giving 5. With symmetry 4 areas
    // give 2, while 5 give 4.
    const struct
    {
        int areas;
        bool symmetric;
        int separators;
    } cases[] = { { 1, false, 0 }, { 6, false, 5 }, { 4, true, 2 }, { 5, true, 4 } };
    for (const auto& c : cases) {
        slider.setNumAreas(c.areas);
        slider.setSymmetric(c.symmetric);
        const QImage img = slider.grab().toImage();
        EXPECT_EQ(volumeTestSeparators(img, wedge, row), c.separators) << c.areas << " " << c.symmetric;
    }
    slider.setSymmetric(false);
    slider.setNumAreas(1);
    slider.setEnabled(false);
    const QColor c = slider.grab().toImage().pixelColor(230, row);
    // The disabled wedge is nine parts grey to one part its own colour: a channel of 100 would
    // give 180 * 0.9 + 100 * 0.1 = 172, checked to within 3.
    const QColor grey(180, 180, 180);
    EXPECT_NEAR(c.red(), grey.red() * 0.9 + wedge.red() * 0.1, 3);
    EXPECT_NEAR(c.green(), grey.green() * 0.9 + wedge.green() * 0.1, 3);
    EXPECT_NEAR(c.blue(), grey.blue() * 0.9 + wedge.blue() * 0.1, 3);
}
