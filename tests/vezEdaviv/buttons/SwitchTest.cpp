/*
 * Checks the Switch widget in its two modes: as an animated switch with a track and a knob, and as
 * an ordinary check box, which is the default. In switch mode a click starts the knob's animation
 * at once, while a state set by code waits for the next paint. The tests therefore grab the widget
 * to force a paint, move the animation's clock by hand instead of waiting, and then compare
 * offsets and single pixels.
 */
#include "buttons/Switch.h"

#include <QCheckBox>
#include <QImage>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A switch in switch mode, shown, with a text.
struct ShownSwitch {
    // The mode is set before the size is taken, because sizeHint() depends on it.
    VezEdaviv::Switch sw;
    explicit ShownSwitch(const QString& text = QStringLiteral("Metronom"))
    {
        sw.setText(text);
        sw.setCheckbox(false);
        sw.resize(sw.sizeHint());
        sw.show();
    }
};

// Jumps to the end of a running animation, so that offset() holds the knob's final place. A state
// set by code needs a paint first, since no animation runs before it.
void finishAnimation(VezEdaviv::Switch& sw)
{
    QPropertyAnimation* animation = sw.animation();
    if (animation->state() == QAbstractAnimation::Running)
        animation->setCurrentTime(animation->duration());
}

// Grabbing paints the widget, so this call can itself start the animation of a state that is still
// waiting to be shown.
QColor pixel(QWidget& widget, int x, int y)
{
    return widget.grab().toImage().pixelColor(x, y);
}

} // namespace

TEST(toolkit_forms_Switch, AClickTogglesMovesTheKnobIn120MsAndEmitsClickedOnce)
{
    ShownSwitch s;
    VezEdaviv::Switch& sw = s.sw;
    // The knob's left edge travels from 0 to the track width less the knob: with a knob of 24 the
    // track is 41 wide and the way is 17.
    const int end = sw.trackWidth() - sw.knobSize();
    ASSERT_GT(end, 0);
    QSignalSpy clicked(&sw, &QAbstractButton::clicked);
    QSignalSpy toggled(&sw, &QAbstractButton::toggled);
    QSignalSpy pressed(&sw, &QAbstractButton::pressed);

    struct Step {
        bool checked;
        int knobAt;
    };
    const Step steps[] = {{true, end}, {false, 0}};
    int n = 0;
    for (const Step& step : steps) {
        ++n;
        QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, QPoint(sw.trackWidth() / 2, sw.height() / 2));
        EXPECT_EQ(sw.isChecked(), step.checked);
        // Stops the test here if the signal is missing, since last() needs at least one entry.
        ASSERT_EQ(clicked.count(), n);
        EXPECT_EQ(clicked.last().at(0).toBool(), step.checked);
        EXPECT_EQ(toggled.count(), n);
        EXPECT_EQ(sw.animation()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(sw.animation()->duration(), 120);
        EXPECT_EQ(sw.animation()->endValue().toInt(), step.knobAt);
        // Half of the 120 ms, set directly, so the check does not depend on how fast the machine
        // is.
        sw.animation()->setCurrentTime(60);
        EXPECT_NE(sw.offset(), step.knobAt); // still on its way
        sw.animation()->setCurrentTime(120);
        EXPECT_EQ(sw.offset(), step.knobAt);
        EXPECT_EQ(sw.animation()->state(), QAbstractAnimation::Stopped);
    }
    EXPECT_EQ(pressed.count(), 0); // switch mode emits no pressed signal

    // The right button does nothing.
    QTest::mouseClick(&sw, Qt::RightButton);
    EXPECT_FALSE(sw.isChecked());
    EXPECT_EQ(clicked.count(), 2);
}

TEST(toolkit_forms_Switch, AStateSetByCodeAnimatesAtTheNextPaint)
{
    ShownSwitch s;
    VezEdaviv::Switch& sw = s.sw;
    sw.setChecked(true);
    // isChecked() and shownState() may differ for a while: the second one follows only when the
    // widget is painted.
    EXPECT_EQ(sw.shownState(), Qt::Unchecked);
    EXPECT_NE(sw.animation()->state(), QAbstractAnimation::Running);
    sw.grab();
    EXPECT_EQ(sw.shownState(), Qt::Checked);
    EXPECT_EQ(sw.animation()->state(), QAbstractAnimation::Running);
    finishAnimation(sw);
    EXPECT_EQ(sw.offset(), sw.trackWidth() - sw.knobSize());
    // The knob's middle now shows the knob brush (white), the track's left
    // end the track brush.
    const int y = sw.height() / 2;
    EXPECT_EQ(pixel(sw, sw.offset() + sw.knobSize() / 2, y), QColor(Qt::white));
    EXPECT_EQ(pixel(sw, 3, y), QColor(QStringLiteral("#0058b0")));
}

TEST(toolkit_forms_Switch, TristateKnobInTheMiddleOrHidden)
{
    for (bool showKnob : {true, false}) {
        SCOPED_TRACE(showKnob);
        ShownSwitch s;
        VezEdaviv::Switch& sw = s.sw;
        sw.setTristate(true);
        sw.setShowingKnobInTristate(showKnob);
        // A track colour unlike the white knob makes the two cases distinguishable: the same
        // middle pixel is white with the knob and yellow without it.
        sw.setBrushOff(QColor(Qt::yellow));
        sw.setCheckState(Qt::PartiallyChecked);
        sw.grab();
        finishAnimation(sw);
        // Half of the knob's way, rounded down: (41 - 24) / 2 = 8 for a knob of 24.
        const int middle = (sw.trackWidth() - sw.knobSize()) / 2;
        EXPECT_EQ(sw.offset(), middle);
        const QColor centre = pixel(sw, middle + sw.knobSize() / 2, sw.height() / 2);
        EXPECT_EQ(centre, showKnob ? QColor(Qt::white) : QColor(Qt::yellow));
    }
}

TEST(toolkit_forms_Switch, DisabledLooksFaintWithAGrayKnob)
{
    ShownSwitch s;
    VezEdaviv::Switch& sw = s.sw;
    sw.setEnabled(false);
    const int y = sw.height() / 2;
    const QColor knob = pixel(sw, sw.knobSize() / 2, y);
    EXPECT_EQ(knob, QColor(QStringLiteral("#BDBDBD")));
    // The track's far end: black at 12 % over the background, light gray.
    const QColor track = pixel(sw, sw.trackWidth() - 3, y);
    // The limits leave room for different backgrounds: black at 12 % turns white (255) into about
    // 224. Above 245 the track would hardly show, below 150 it would no longer look faint.
    EXPECT_GT(track.lightness(), 150);
    EXPECT_LT(track.lightness(), 245);
    EXPECT_NE(track, sw.brushOff().color());
}

TEST(toolkit_forms_Switch, CheckBoxModeMeasuresAndReactsLikeACheckBox)
{
    // The sizes must match a real QCheckBox both without and with a text.
    for (const QString& text : {QString(), QStringLiteral("Akkorde zeigen")}) {
        VezEdaviv::Switch sw;
        QCheckBox box;
        sw.setText(text);
        box.setText(text);
        EXPECT_TRUE(sw.isCheckbox());
        EXPECT_EQ(sw.sizeHint(), box.sizeHint());
        EXPECT_EQ(sw.minimumSizeHint(), box.minimumSizeHint());
    }
    VezEdaviv::Switch sw;
    sw.setText(QStringLiteral("Akkorde zeigen"));
    sw.resize(sw.sizeHint());
    sw.show();
    QSignalSpy pressed(&sw, &QAbstractButton::pressed);
    QSignalSpy clicked(&sw, &QAbstractButton::clicked);
    QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, sw.rect().center());
    EXPECT_TRUE(sw.isChecked());
    // Here pressed is emitted as by any Qt button, unlike in switch mode.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(toolkit_forms_Switch, SizeHintInSwitchMode)
{
    VezEdaviv::Switch sw;
    sw.setCheckbox(false);
    EXPECT_LE(sw.knobSize(), 24);
    EXPECT_GT(sw.knobSize(), 0);
    // The track is 1.7 times the knob, rounded in whole numbers: a knob of 24 gives (408 + 5) / 10
    // = 41.
    EXPECT_EQ(sw.trackWidth(), (sw.knobSize() * 17 + 5) / 10);
    EXPECT_EQ(sw.sizeHint(), QSize(sw.trackWidth(), sw.knobSize() + 4));

    sw.setText(QStringLiteral("Noten"));
    // Measured through the style as a mnemonic text, so that the expected width follows the
    // platform's font and style.
    const int textWidth = sw.style()
                              ->itemTextRect(sw.fontMetrics(), QRect(), Qt::TextShowMnemonic, false, QStringLiteral("Noten"))
                              .width();
    ASSERT_GT(textWidth, 0);
    // The gap counts only when there is a text; without one the width was the track alone.
    EXPECT_EQ(sw.sizeHint().width(), textWidth + sw.gap() + sw.trackWidth());
    sw.setGap(10);
    EXPECT_EQ(sw.sizeHint().width(), textWidth + 10 + sw.trackWidth());
}

TEST(toolkit_forms_Switch, TheStyleSheetRuleTurnsCheckBoxModeOff)
{
    QWidget host;
    // In a style sheet the namespace's "::" is written as "--". The qproperty values are assigned
    // when the widget is polished, hence ensurePolished() before they are read.
    host.setStyleSheet(QStringLiteral("VezEdaviv--Switch { qproperty-checkbox: false; qproperty-brush: #ff0000;"
                                      " qproperty-brushOff: #dddddd; qproperty-knobBrush: white; }"));
    auto* sw = new VezEdaviv::Switch(&host);
    auto* box = new QCheckBox(&host);
    (new QVBoxLayout(&host))->addWidget(sw);
    host.layout()->addWidget(box);
    host.show();
    sw->ensurePolished();
    EXPECT_FALSE(sw->isCheckbox());
    EXPECT_EQ(sw->brush().color(), QColor(Qt::red));
    EXPECT_EQ(sw->brushOff().color(), QColor(0xdd, 0xdd, 0xdd));
    EXPECT_FALSE(sw->testAttribute(Qt::WA_MacShowFocusRect));
}
