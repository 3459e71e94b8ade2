/*
 * Exercises the voice selector, the split handle and the title bar on their own, with no document
 * or view behind them. The tests build their widgets on the stack, drive them through setters or
 * synthetic mouse events, and read back child state, values and signal counts. Signal spies are
 * attached before the action they count, so the totals start at zero. The tests share no state and
 * can run in any order.
 */
#include "bars/HelpField.h"
#include "bars/SplitWidget.h"
#include "bars/TitleWidget.h"
#include "bars/VoiceSelWidget.h"

#include "buttons/Switch.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(VoiceSelWidget, ThreeVoices)
{
    VoiceSelWidget widget;
    widget.setVoices({QStringLiteral("Sopran"), QStringLiteral("Alt"), QStringLiteral("Bass")},
                     {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)});
    // isHidden() reads a switch's own hide flag, so this works although the selector is not shown;
    // isVisible() would be false for all of them.
    for (int i = 0; i < VoiceSelWidget::maxSwitches; ++i)
        EXPECT_EQ(!widget.voiceSwitch(i)->isHidden(), i < 3) << i;
    EXPECT_EQ(widget.voiceSwitch(1)->text(), QStringLiteral("Alt"));
    // The style sheet carries the colour with the alpha byte first, so opaque blue reads
    // #ff0000ff.
    EXPECT_TRUE(widget.voiceSwitch(2)->styleSheet().contains(QStringLiteral("#ff0000ff")));

    QSignalSpy spy(&widget, &VoiceSelWidget::si_selChanged);
    VoiceSel all(VoiceSel::Custom, {true, true, true});
    widget.setVoiceSel(all);
    EXPECT_EQ(spy.count(), 1);
    widget.setVoiceSel(all);
    EXPECT_EQ(spy.count(), 1); // unchanged: silent
    EXPECT_TRUE(widget.voiceSwitch(2)->isChecked());

    widget.voiceSwitch(2)->setChecked(false);
    // Trailing false flags are cut off: {true, true, false} comes back as {true, true}, and with
    // the other two cleared as well the list is empty.
    EXPECT_EQ(widget.voiceSel().voices, QVector<bool>({true, true}));
    EXPECT_EQ(widget.voiceSel().mode, VoiceSel::Custom); // the mode is left alone
    widget.voiceSwitch(0)->setChecked(false);
    widget.voiceSwitch(1)->setChecked(false);
    EXPECT_TRUE(widget.voiceSel().voices.isEmpty());
}

TEST(VoiceSelWidget, VoicesBeyondTheSwitchesStaySelected)
{
    VoiceSelWidget widget;
    QStringList names;
    QVector<QColor> colours;
    for (int i = 0; i < 35; ++i) {
        names << QStringLiteral("Stimme %1").arg(i + 1);
        colours << QColor(Qt::black);
    }
    widget.setVoices(names, colours);
    widget.setVoiceSel(VoiceSel(VoiceSel::Custom, QVector<bool>(35, true)));
    widget.voiceSwitch(4)->setChecked(false);
    const QVector<bool> flags = widget.voiceSel().voices;
    // The last voice is still selected, so the list must keep its full length; ASSERT stops here
    // if not, because at() below would be out of range.
    ASSERT_EQ(flags.size(), 35);
    EXPECT_FALSE(flags.at(4));
    for (int i = 30; i < 35; ++i)
        EXPECT_TRUE(flags.at(i)) << i;
}

TEST(SplitWidgets, DragsReportTheDistanceAndOnlyTheLeftButtonStarts)
{
    SplitWidget handle;
    handle.resize(100, 5);
    QSignalSpy start(&handle, &SplitWidget::si_splitStart);
    QSignalSpy move(&handle, &SplitWidget::si_splitMove);
    QSignalSpy end(&handle, &SplitWidget::si_splitEnd);
    QTest::mousePress(&handle, Qt::RightButton, Qt::NoModifier, QPoint(10, 2));
    EXPECT_EQ(start.count(), 0);
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 2));
    // A move has no button of its own, so the left one is passed as held. Going from y = 2 to y =
    // 22 gives the reported distance of 20.
    QMouseEvent moveEvent(QEvent::MouseMove, QPoint(10, 22), handle.mapToGlobal(QPoint(10, 22)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&handle, &moveEvent);
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 22));
    EXPECT_EQ(start.count(), 1);
    ASSERT_EQ(move.count(), 1);
    EXPECT_EQ(move.first().first().toInt(), 20);
    EXPECT_EQ(end.count(), 1);

    TitleWidget title;
    title.resize(200, 30);
    QSignalSpy titleStart(&title, &TitleWidget::si_splitStart);
    QTest::mousePress(&title, Qt::LeftButton, Qt::NoModifier, QPoint(50, 2));
    EXPECT_EQ(titleStart.count(), 0); // split zone off by default
    title.setSplitEnabled(true);
    QTest::mousePress(&title, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_EQ(titleStart.count(), 0); // below the zone
    QTest::mousePress(&title, Qt::LeftButton, Qt::NoModifier, QPoint(50, 2));
    EXPECT_EQ(titleStart.count(), 1);

    QAction action(QStringLiteral("A"), nullptr);
    EXPECT_NE(title.addAction(&action, true), nullptr);
    title.setHelpText(QStringLiteral("Hilfe"));
    EXPECT_FALSE(title.helpField()->isHidden());
    title.setHelpText(QString());
    EXPECT_TRUE(title.helpField()->isHidden());
}
